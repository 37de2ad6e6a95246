/*
 * Lays out one of three sets of controls for the object supplied by the owner and turns each touch
 * into a change of that object's progress. The constructor fixes the frame first, because the
 * build methods place their children from the strip's width. Handlers then lead to the action
 * methods, which fetch the object afresh through runningObject, write to it and tell the owner,
 * and the host too when the change completes the run. Actions hold a shared reference to the
 * strip, since those calls may release it.
 */
#include "inspector/kivTimingControlView.h"

#include <cmath>
#include <cstdio>

#include "core/Vocabulary.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "inspector/kivTimingDelegate.h"
#include "objects/kivDecisionStep.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/Strings.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/views/Label.h"

using platform::Rect;
using platform::ui::Button;
using platform::ui::ButtonType;
using platform::ui::Control;
using platform::ui::ControlEventTouchUpInside;
using platform::ui::ControlEventValueChanged;
using platform::ui::Device;
using platform::ui::FlexibleHeight;
using platform::ui::FlexibleLeftMargin;
using platform::ui::FlexibleTopMargin;
using platform::ui::FlexibleWidth;
using platform::ui::Label;
using platform::ui::SegmentedControl;
using platform::ui::Slider;
using platform::ui::Switch;

namespace timing_control_view {

constexpr double kConfirmFontSize = 19;
constexpr double kDateFontSize = 14;

// Both tabletWidthFor and buildConfirm use this text, so the width is chosen for the same string
// that is laid out.
std::string confirmText() { return platform::localized("Confirm"); }

std::shared_ptr<Label> dateLabel(const Rect& frame, platform::gfx::TextAlignment alignment, unsigned mask) {
    auto l = std::make_shared<Label>(frame);
    l->setFont(platform::gfx::Font::systemFont(kDateFontSize));
    l->setBackgroundColor(platform::gfx::Color::clear());
    l->setTextAlignment(alignment);
    l->setAutoresizingMask(mask);
    // A date with its time is a little wider than the label in some locales and fonts.
    l->setAdjustsFontSizeToFitWidth(true);
    // The 14-point font may shrink to about 9.8 points before the text is cut.
    l->setMinimumScaleFactor(0.7);
    return l;
}

// An ended timing shows its date, or nothing when it has no date string; the percentage appears
// only while there is no end.
std::string endText(const kivTiming& t) {
    if (t.end()) return t.endDateString().value_or("");
    return kivTimingControlView::percentText(t.progress());
}

}  // namespace timing_control_view

kivTimingControlView::kivTimingControlView(const Rect& frame, std::weak_ptr<kivTimingDelegate> delegate,
                                           kivTimingControlDelegate* controlDelegate)
    : View(frame), kivDelegate_(std::move(delegate)), kivControlDelegate_(controlDelegate) {
    auto owner = kivDelegate();
    auto obj = owner ? owner->object() : nullptr;
    Rect r = frame;
    // The caller's height is always replaced, its width only on a tablet with an object. Both must
    // be final before a build method reads bounds().
    r.height = kHeight;
    if (obj && Device::isTablet()) r.width = tabletWidthFor(obj);
    setFrame(r);
    setBackgroundColor(platform::gfx::Color::clear());
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    if (!obj) return;
    const int32_t section = kivObject::kivTypeSection(obj->kivType());
    // The exact type is tested before the section, so a decision point gets its segments whatever
    // section it belongs to.
    if (obj->kivType() == ObjectTypeDecisionPoint) buildDecision(obj);
    else if (section == ObjectSectionProcess) buildProgress(obj);
    else if (section == ObjectSectionResource || section == ObjectSectionTrigger) buildConfirm(obj);
}

double kivTimingControlView::tabletWidthFor(const std::shared_ptr<kivObject>& obj) {
    // Triggers share the confirm switch but keep 320. A text of 7 UTF-16 units gives 270, one of
    // 10 already gives 320.
    if (obj && kivObject::kivTypeSection(obj->kivType()) == ObjectSectionResource &&
        platform::utf16Length(timing_control_view::confirmText()) < 10)
        return 270;
    return 320;
}

std::string kivTimingControlView::segmentTitle(const std::string& text, uint64_t count) {
    // More options mean narrower segments. Four options allow 9 units, three allow 11, and every
    // other count, larger ones included, allows 13. The count leaves out the extra "[None]"
    // segment. Longer text is cut without an ellipsis.
    const std::size_t limit = count == 4 ? 9 : count == 3 ? 11 : 13;
    if (platform::utf16Length(text) <= limit) return text;
    return platform::substringUTF16(text, 0, limit);
}

std::string kivTimingControlView::percentText(float progress) {
    char buf[32];
    // The cast drops the fraction, so 0.999 reads "99%" and not a rounded "100%".
    std::snprintf(buf, sizeof buf, "%ld%%", static_cast<long>(progress * 100.0f));
    return buf;
}

// ---- the variants ----

void kivTimingControlView::buildDecision(const std::shared_ptr<kivObject>& obj) {
    const double w = bounds().width;
    const uint64_t count = obj->altCount();
    auto* decision = dynamic_cast<kivDecisionStep*>(obj.get());
    std::vector<std::string> titles;
    // An object that is not a kivDecisionStep still gets one blank segment per option, which keeps
    // segment indexes equal to option indexes.
    for (uint64_t i = 0; i < count; ++i) titles.push_back(segmentTitle(decision ? decision->altText(i) : "", count));
    titles.push_back(platform::localized("[None]"));
    // At a width of 320 the segments run from 19 to 269 and the detail button starts at 270.
    auto segments = std::make_shared<SegmentedControl>(titles, Rect{19, 19, w - 70, 34});
    segments->setTag(kSegmentsTag);
    segments->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    auto t = obj->timing();
    // Only a finished run shows its option. With three options, an unfinished or absent timing
    // selects index 3, the "[None]" segment.
    const long chosen = t && t->progress() == 1.0f ? static_cast<long>(t->outPort()) : static_cast<long>(count);
    segments->setSelectedSegmentIndex(chosen);
    // The strip is still under construction here, so shared_from_this is not yet usable and the
    // handler captures the plain pointer; the action takes the shared reference itself.
    segments->addTarget(this, [this](Control& c) { selectionChanged(static_cast<SegmentedControl&>(c).selectedSegmentIndex()); },
                        ControlEventValueChanged);
    addSubview(segments);
    addDetailButton(11, FlexibleLeftMargin | FlexibleTopMargin);
}

void kivTimingControlView::buildProgress(const std::shared_ptr<kivObject>& obj) {
    const double w = bounds().width;
    auto slider = std::make_shared<Slider>(Rect{12, 29, w - 64, 30});
    slider->setTag(kSliderTag);
    slider->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    slider->setMinimumValue(0);
    slider->setMaximumValue(1);
    // The value is reported when the thumb is released. Continuous reports would write progress
    // throughout the drag and could close the strip while the finger is still down.
    slider->setContinuous(false);
    auto start = timing_control_view::dateLabel(Rect{15, 6, 120, 20}, platform::gfx::TextAlignment::Left, FlexibleTopMargin);
    // At a width of 320 this label spans 145 to 265, ten points clear of the start label, which
    // ends at 135.
    auto end = timing_control_view::dateLabel(Rect{w - 175, 6, 120, 20}, platform::gfx::TextAlignment::Right,
                              FlexibleLeftMargin | FlexibleTopMargin);
    end->setTag(kEndLabelTag);
    if (auto t = obj->timing()) {
        slider->setValue(t->progress());
        start->setText(t->startDateString().value_or(""));
        end->setText(timing_control_view::endText(*t));
    }
    slider->addTarget(this, [this](Control& c) { progressChanged(static_cast<float>(static_cast<Slider&>(c).value())); },
                      ControlEventValueChanged);
    addSubview(slider);
    addSubview(start);
    addSubview(end);
    addDetailButton(19, FlexibleLeftMargin | FlexibleTopMargin);
}

void kivTimingControlView::buildConfirm(const std::shared_ptr<kivObject>& obj) {
    const auto font = platform::gfx::Font::systemFont(timing_control_view::kConfirmFontSize);
    const std::string text = timing_control_view::confirmText();
    const double textWidth = platform::gfx::measureText(text, font).width;
    auto label = std::make_shared<Label>(Rect{15, 10, textWidth + 10, 52});
    label->setText(text);
    label->setFont(font);
    label->setBackgroundColor(platform::gfx::Color::clear());
    auto toggle = std::make_shared<Switch>();
    toggle->setTag(kSwitchTag);
    toggle->sizeToFit();
    const double h = toggle->bounds().height;
    // The switch starts five points after the label's right edge, which is textWidth + 25. The
    // division centres it vertically, so a height of 30 gives a y of 21.
    toggle->setFrame(Rect{textWidth + 30, (kHeight - h) / 2, toggle->bounds().width, h});
    auto t = obj->timing();
    toggle->setOn(t && t->progress() == 1.0f);
    toggle->addTarget(this, [this](Control& c) { confirmChanged(static_cast<Switch&>(c).isOn()); }, ControlEventValueChanged);
    addSubview(label);
    addSubview(toggle);
    addDetailButton(11, FlexibleLeftMargin);
}

void kivTimingControlView::addDetailButton(double y, unsigned mask) {
    // The y values line the button up with its neighbour: 11 centres it in the 72-point strip, and
    // 19 puts its centre at 44, level with the slider's.
    auto button = Button::create(ButtonType::DetailDisclosure, Rect{bounds().width - 50, y, 50, 50});
    button->setAutoresizingMask(mask);
    button->addTarget(this, [this](Control&) { showDetail(); }, ControlEventTouchUpInside);
    addSubview(button);
}

// ---- actions ----

std::shared_ptr<kivObject> kivTimingControlView::runningObject() const {
    auto owner = kivDelegate();
    auto obj = owner ? owner->object() : nullptr;
    // selectionChanged uses the timing without a null check of its own and relies on this test.
    if (!obj || !obj->timing()) return nullptr;
    return obj;
}

void kivTimingControlView::dismissAndClose() {
    if (auto owner = kivDelegate()) owner->dismissTiming();
    // The host pointer is read after the owner's call, so a host that cleared itself during the
    // dismissal is not called.
    if (kivControlDelegate_) kivControlDelegate_->close();
}

void kivTimingControlView::progressChanged(float value) {
    auto keep = shared_from_this();  // the host may let go of the strip while it closes
    auto obj = runningObject();
    if (!obj) return;
    // Progress is written before the label is refilled, because endText reads the timing's
    // resulting end and progress.
    obj->setProgress(value);
    if (auto* end = dynamic_cast<Label*>(viewWithTag(kEndLabelTag)))
        if (auto t = obj->timing()) end->setText(timing_control_view::endText(*t));
    if (auto owner = kivDelegate()) owner->updateTiming();
    if (value == 1.0f) dismissAndClose();
}

void kivTimingControlView::confirmChanged(bool on) {
    auto keep = shared_from_this();
    auto obj = runningObject();
    if (!obj) return;
    // Switching off writes zero, not the progress held before, and leaves the strip open.
    obj->setProgress(on ? 1.0f : 0.0f);
    if (auto owner = kivDelegate()) owner->updateTiming();
    if (on) dismissAndClose();
}

void kivTimingControlView::selectionChanged(long segment) {
    auto keep = shared_from_this();
    auto obj = runningObject();
    if (!obj) return;
    auto t = obj->timing();
    const long count = static_cast<long>(obj->altCount());
    if (segment == count) {
        // "[None]" rewinds only a finished run; a run at 0.4 keeps its progress.
        if (t->progress() == 1.0f) obj->setProgress(0.0f);
    } else if (segment >= 0 && segment < count) {
        t->setOutPort(segment);
        obj->setProgress(1.0f);
        dismissAndClose();
    }
    // Reached for every segment, even one out of range that changed nothing. After a completion
    // only `keep` may still be holding the strip whose delegate is read here.
    if (auto owner = kivDelegate()) owner->updateTiming();
}

void kivTimingControlView::showDetail() {
    auto keep = shared_from_this();
    // The strip closes before the card opens. Unlike the other actions, this one needs no current
    // timing.
    if (kivControlDelegate_) kivControlDelegate_->close();
    if (auto owner = kivDelegate()) owner->showTimingDetail();
}
