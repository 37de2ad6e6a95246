/*
 * Shows and edits the timing of the host's current object on one page, with a table of progress,
 * dates and the other timing above a date picker. A change goes from its control into the object,
 * then the host is told, and the rows and the picker are filled again from what the object now
 * holds. The object is fetched from the weakly held host on each use, so the methods cope with its
 * absence. trackDate_ ties the picker to the start or the end row and has to be kTrackNone while
 * code sets the picker's date. Steps that complete or reopen the object go through setPickerFocus,
 * which lays out the page, reloads the rows and chooses the date to edit.
 */
#include "inspector/legacy/kivCardTiming6Controller.h"

#include <algorithm>
#include <cmath>

#include "core/Vocabulary.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "inspector/TimingCardArtwork.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivGeneralPageDelegate.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/views/Label.h"

using platform::Rect;
using platform::ui::AccessoryType;
using platform::ui::CellSelectionStyle;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::Orientation;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace card_timing6 {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLandscapePicker = 180, kPortraitPicker = 216;
constexpr double kPickerOverhang = 34;  // the picker is wider than the page: its wheels sit right
// These are the table's section numbers; the row counts, cells, heights and selection methods must
// all agree on them.
constexpr long kSectionProgress = 0, kSectionDates = 1, kSectionPair = 2;
constexpr long kRowStart = 0, kRowEnd = 1;
constexpr const char* kDecisionCell = "CellIdentifierTC0D";
constexpr const char* kConfirmCell = "CellIdentifierTC0R";
constexpr const char* kProgressCell = "CellIdentifierTC0P";
constexpr const char* kDateCell = "CellIdentifierTC10";
constexpr const char* kPairCell = "CellIdentifierTC20";

bool isLandscape(Orientation o) { return o == Orientation::LandscapeLeft || o == Orientation::LandscapeRight; }
platform::gfx::Color lightGray() { return platform::gfx::Color::white(2.0 / 3.0); }
platform::gfx::Color gray() { return platform::gfx::Color::white(0.5); }

bool confirms(const kivObject& obj) {
    // Resources and triggers are either confirmed or not, so they get a switch instead of a slider
    // and their summary reads as a status instead of a percentage.
    const int32_t section = kivObject::kivTypeSection(obj.kivType());
    return section == ObjectSectionResource || section == ObjectSectionTrigger;
}

// A trigger's end is the user's only when it is fired by hand.
bool endIsEditable(kivObject& obj) { return obj.kivType() != ObjectTypeTrigger || obj.altCount() == TriggerTypeManual; }

}  // namespace card_timing6

namespace ct6 = card_timing6;

kivCardTiming6Controller::kivCardTiming6Controller(std::weak_ptr<kivCardDelegate> host) : kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized(kivObject::timingMode() == kivTiming::kPlan ? "Planned timing" : "Timing"));
    // Until a date row is focused or tapped the picker belongs to no date, and dateChanged ignores
    // it.
    trackDate_ = kTrackNone;
}

kivCardTiming6Controller::~kivCardTiming6Controller() = default;

std::pair<std::string, std::string> kivCardTiming6Controller::timingSummary(kivObject& obj, const kivTiming& timing) {
    auto L = [](const char* key) { return platform::localized(key); };
    // The exact comparison works because the switch and the decision rows write 1.0f itself and
    // the slider's maximum is 1.
    const bool done = timing.progress() == 1.0f;
    if (obj.kivType() == ObjectTypeDecisionPoint) {
        const auto texts = kivGeneralPageDelegate::optionTexts(obj);
        const int64_t port = timing.outPort();
        // An unfinished decision has no result, even if a port is stored. The port must also have
        // a text: with three texts, port 2 gives the third and port 3 gives "[No decision]".
        if (!done || port < 0 || port >= static_cast<int64_t>(texts.size())) return {L("Decision"), L("[No decision]")};
        return {L("Decision"), texts[static_cast<std::size_t>(port)]};
    }
    if (ct6::confirms(obj)) return {L("Status"), L(done ? "Confirmed" : "Unconfirmed")};
    // The text is rounded, so 0.256 reads "26%" and 0.996 reads "100%" although the object is not
    // yet complete.
    const float percent = timing.progress() * 100.0f;  // single precision, as the run stores it
    return {L("Progress"), platform::format("%.0f%%", static_cast<double>(percent))};
}

std::shared_ptr<kivObject> kivCardTiming6Controller::object() const {
    auto h = kivDelegate();
    return h ? h->object() : nullptr;
}

std::shared_ptr<kivTiming> kivCardTiming6Controller::pairTiming() const {
    auto obj = object();
    if (!obj) return nullptr;
    // This is the timing the page does not edit: the real one in plan mode, the planned one
    // otherwise. If it is missing, the pair section has no row.
    return kivObject::timingMode() == kivTiming::kPlan ? obj->realTiming() : obj->planTiming();
}

void kivCardTiming6Controller::addDismissButton() {
    std::weak_ptr<kivCardDelegate> host = kivDelegate_;
    navigationItem().setRightBarButtonItem(
        platform::ui::BarButtonItem::system(platform::ui::SystemItem::Stop, [host](platform::ui::BarButtonItem&) {
            // The host is held weakly, so a tap after it has gone does nothing.
            if (auto h = host.lock()) h->dismissCard();
        }));
}

platform::ui::SegmentedControl* kivCardTiming6Controller::modeControl() const {
    // Before loadView there is no picker and so no mode control; later it is found by its tag
    // inside the picker.
    if (!datePicker_) return nullptr;
    return dynamic_cast<platform::ui::SegmentedControl*>(datePicker_->viewWithTag(kModeTag));
}

// ---- views ----

void kivCardTiming6Controller::loadView() {
    // The frame is only a starting size, equal to the preferred content size. layout() sets the
    // parts from the real bounds.
    auto root = std::make_shared<platform::ui::View>(Rect{0, 0, 400, 460});
    root->setBackgroundColor(platform::gfx::Color::black());
    root->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    setView(root);
    // shared_from_this needs the controller to be owned by a shared pointer already, so the table
    // is connected here and not in the constructor.
    auto self = shared_from_this();
    topView_ = std::make_shared<TableView>(root->bounds(), platform::ui::TableViewStyle::Grouped);
    topView_->setDataSource(std::dynamic_pointer_cast<platform::ui::TableViewDataSource>(self));
    topView_->setTableDelegate(std::dynamic_pointer_cast<platform::ui::TableViewDelegate>(self));
    root->addSubview(topView_);
    datePicker_ = std::make_shared<platform::ui::DatePicker>();
    // Sizing the picker first gives it a height from which the mode control is measured; if the
    // height is still zero, the portrait height is used.
    datePicker_->sizeToFit();
    // The wheels are drawn on a light face of their own, over the page's black ground.
    datePicker_->setBackgroundColor(platform::gfx::Color::white(0.97));
    datePicker_->setDatePickerMode(platform::ui::DatePickerMode::DateAndTime);
    datePicker_->addTarget(this, [this](platform::ui::Control&) { dateChanged(); }, platform::ui::ControlEventValueChanged);
    root->addSubview(datePicker_);
    const double h = datePicker_->frame().height > 0 ? datePicker_->frame().height : ct6::kPortraitPicker;
    auto mode = std::make_shared<platform::ui::SegmentedControl>();
    // The order of the images must match the numbers dateModeAction tests: 0 for time, 1 for date,
    // 2 for both.
    for (const char* name : {"dateModeTime.png", "dateModeDate.png", "dateModeDateTime.png"})
        if (auto image = timingCardArtwork(name)) mode->insertSegment(*image, mode->numberOfSegments());
    mode->setTag(kModeTag);
    // The bounds are given as before the rotation, so the width becomes the height on screen. For
    // a picker 216 high the control is 206 tall and 35 wide, centred at x = 22.
    mode->setBounds(Rect{0, 0, h - 10, 35});
    mode->setCenter({22, h / 2});
    mode->setTransform(platform::AffineTransform::rotation(-ct6::kPi / 2));
    mode->setTintColor(platform::gfx::Color::rgba(0.2, 0.2, 0.5));
    // The last segment matches the date and time mode the picker was given above.
    mode->setSelectedSegmentIndex(2);
    mode->addTarget(
        this,
        [this](platform::ui::Control& c) { dateModeAction(static_cast<platform::ui::SegmentedControl&>(c).selectedSegmentIndex()); },
        platform::ui::ControlEventValueChanged);
    datePicker_->addSubview(mode);
}

void kivCardTiming6Controller::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Focusing before the page is shown lets it open with a date row selected and the picker
    // already set to that date.
    setPickerFocus();
}

void kivCardTiming6Controller::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (platform::ui::Device::isTablet()) layout(Orientation::Portrait);
}

void kivCardTiming6Controller::willAnimateRotationToInterfaceOrientation(Orientation to, double) { layout(to); }

void kivCardTiming6Controller::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    // A tablet always uses the portrait layout, whatever way it is held; elsewhere the device's
    // orientation decides.
    layout(platform::ui::Device::isTablet() ? Orientation::Portrait : platform::ui::Device::orientation());
}

bool kivCardTiming6Controller::isPickerNeeded() {
    auto obj = object();
    auto timing = obj ? obj->timing() : nullptr;
    // The picker is of use only if there is an end date or a start that may be changed; otherwise
    // layout() hides it and the table takes its room.
    return timing && (timing->end() || obj->canChangeStartDate());
}

void kivCardTiming6Controller::layout(Orientation orientation) {
    // This is called on appearance, rotation, layout and each new focus, so it works everything
    // out from the current bounds and can be repeated freely.
    if (!isViewLoaded()) return;
    const Rect bounds = view()->bounds();
    const double h = platform::ui::Device::isTablet() || !ct6::isLandscape(orientation) ? ct6::kPortraitPicker
                                                                                         : ct6::kLandscapePicker;
    // The picker sits at the bottom edge. In bounds of 400 by 460 with a height of 216 it starts
    // at y = 244 and is 434 wide.
    datePicker_->setFrame(Rect{0, bounds.height - h, bounds.width + ct6::kPickerOverhang, h});
    if (auto* mode = modeControl()) {
        // The control is rotated, so it is placed by bounds and centre; a frame is not reliable on
        // a transformed view.
        mode->setBounds(Rect{0, 0, h - 20, 30});
        mode->setCenter({22, h / 2});
    }
    const bool needed = isPickerNeeded();
    datePicker_->setHidden(!needed);
    // The table starts under the navigation bar, which lies over the page's top.
    const double top = std::min(topLayoutGuideLength(), bounds.height);
    const double bottom = needed ? datePicker_->frame().y : bounds.height;
    topView_->setFrame(Rect{0, top, bounds.width, std::max(0.0, bottom - top)});
}

// Selects a date row at the bottom of the table and puts its date in the picker; trackDate
// stays 0 while the picker's values are set, so dateChanged does not take them for a pick.
void kivCardTiming6Controller::focusRow(long row, bool animated) {
    auto obj = object();
    auto timing = obj ? obj->timing() : nullptr;
    if (!timing) return;
    topView_->selectRow(IndexPath{ct6::kSectionDates, row}, animated, platform::ui::TableScrollPosition::Bottom);
    trackDate_ = kTrackNone;
    if (row == ct6::kRowEnd) {
        if (timing->end()) datePicker_->setDate(*timing->end());
        // The end can't be picked before the start.
        datePicker_->setMinimumDate(timing->start());
        trackDate_ = kTrackEnd;
    } else {
        if (timing->start()) datePicker_->setDate(*timing->start());
        auto d = obj->diagramm();
        // The earliest start comes from the diagram; without one there is no lower limit.
        datePicker_->setMinimumDate(d ? d->minStartDateForObject(obj) : std::nullopt);
        // No upper limit applies to a start date.
        datePicker_->setMaximumDate(std::nullopt);
        trackDate_ = kTrackStart;
    }
}

void kivCardTiming6Controller::setPickerFocus() {
    if (!isViewLoaded()) return;
    // The layout comes first, because a change of progress can decide whether the picker is
    // needed, and focusRow scrolls its row to the bottom of the table's new frame.
    layout(platform::ui::Device::orientation());
    // Reloading drops the selection of a date row, so this must come before focusRow selects one.
    topView_->reloadSections({ct6::kSectionDates, ct6::kSectionPair}, platform::ui::RowAnimation::None);
    auto obj = object();
    auto timing = obj ? obj->timing() : nullptr;
    if (!timing) return;
    // The end is preferred when there is one the user may set. For a trigger not fired by hand the
    // choice falls to the start, if that can be changed.
    if (timing->end() && ct6::endIsEditable(*obj)) focusRow(ct6::kRowEnd, true);
    else if (obj->canChangeStartDate()) focusRow(ct6::kRowStart, true);
}

// ---- actions ----

void kivCardTiming6Controller::dateModeAction(long segment) {
    if (!datePicker_) return;
    if (segment == 0) {
        datePicker_->setDatePickerMode(platform::ui::DatePickerMode::Time);
    } else if (segment == 1) {
        // The date is read before the switch and set again after it, so the picker keeps the same
        // moment whatever the change of mode does to it.
        const double date = datePicker_->date();
        datePicker_->setDatePickerMode(platform::ui::DatePickerMode::Date);
        datePicker_->setDate(date);
    } else if (segment == 2) {
        datePicker_->setDatePickerMode(platform::ui::DatePickerMode::DateAndTime);
    }
}

void kivCardTiming6Controller::dateChanged() {
    auto obj = object();
    if (trackDate_ == kTrackNone || !obj) return;
    const int64_t track = trackDate_;
    // Tracking is off while the picker is set below, so the value written back is not taken for
    // another pick. The local copy restores it afterwards.
    trackDate_ = kTrackNone;
    if (track == kTrackEnd) {
        obj->setEndDate(datePicker_->date());
        // The object may hold a different date from the one it was given, so the picker is set to
        // what the object now says.
        if (auto t = obj->timing(); t && t->end()) datePicker_->setDate(*t->end());
    } else {
        obj->setStartDate(datePicker_->date());
        if (auto t = obj->timing(); t && t->start()) datePicker_->setDate(*t->start());
    }
    trackDate_ = track;
    topView_->reloadSections({ct6::kSectionDates}, platform::ui::RowAnimation::None);
    const long row = track == kTrackEnd ? ct6::kRowEnd : ct6::kRowStart;
    // The reload has cleared the selection, so the edited row is selected again. The count is
    // checked first, because row 1 exists only while there is an end date.
    if (row < topView_->numberOfRows(ct6::kSectionDates))
        topView_->selectRow(IndexPath{ct6::kSectionDates, row}, false, platform::ui::TableScrollPosition::Bottom);
    if (auto h = kivDelegate()) h->objectChanged();
}

void kivCardTiming6Controller::progressChanged(float value) {
    auto obj = object();
    auto timing = obj ? obj->timing() : nullptr;
    if (!timing) return;
    // The old value must be read before setProgress, as the test below compares both sides of the
    // change.
    const float before = timing->progress();
    obj->setProgress(value);
    if (auto h = kivDelegate()) h->objectChanged();
    auto after = obj->timing();
    // The dates are set up again only when completion is reached or left: 0.6 to 1 and 1 to 0.5 do
    // so, 0.3 to 0.6 does not.
    if (before == 1.0f || (after && after->progress() == 1.0f)) setPickerFocus();
}

void kivCardTiming6Controller::confirmChanged(bool on) {
    auto obj = object();
    if (!obj || !obj->timing()) return;
    // The switch knows only the two end values, so each change completes or reopens the object and
    // the focus is always set anew.
    obj->setProgress(on ? 1.0f : 0.0f);
    if (auto h = kivDelegate()) h->objectChanged();
    setPickerFocus();
}

// The decision rows: A to D, then "[No decision]". The check mark moves by hand (section 0 is
// never reloaded); the option is written before the completion, so the completion sees it.
void kivCardTiming6Controller::pickDecision(long row) {
    auto obj = object();
    if (!obj) return;
    auto timing = obj->timing();
    const long options = static_cast<long>(obj->altCount());
    // This is the row that has the check mark now, worked out before anything is written. With
    // three options an open decision has it on row 3, and one completed with port 1 has it on row
    // 1.
    const long checked = timing && timing->progress() == 1.0f ? static_cast<long>(timing->outPort()) : options;
    if (row == options) {
        // The stored port is left as it is; decisionCell looks at it only when the progress is 1.
        obj->setProgress(0.0f);
    } else if (row >= 0 && row < options) {
        if (timing) timing->setOutPort(row);
        obj->setProgress(1.0f);
    } else {
        return;
    }
    // The old mark is cleared before the new one is set, so tapping the checked row again leaves
    // it checked. A row out of view has no cell here and gets its mark from decisionCell when it
    // is built.
    if (auto cell = topView_->cellForRow({ct6::kSectionProgress, checked})) cell->setAccessoryType(AccessoryType::None);
    if (auto cell = topView_->cellForRow({ct6::kSectionProgress, row})) cell->setAccessoryType(AccessoryType::Checkmark);
    if (auto h = kivDelegate()) h->objectChanged();
    setPickerFocus();
}

// ---- the table ----

long kivCardTiming6Controller::numberOfRows(TableView&, long section) {
    auto obj = object();
    auto timing = obj ? obj->timing() : nullptr;
    switch (section) {
        case ct6::kSectionProgress:
            // A decision has one row more than its options, for "[No decision]"; other types have
            // a single row.
            return obj && obj->kivType() == ObjectTypeDecisionPoint ? static_cast<long>(obj->altCount()) + 1 : 1;
        case ct6::kSectionDates:
            if (!timing) return 0;
            // The end row exists only while the timing has an end date.
            return timing->end() ? 2 : 1;
        case ct6::kSectionPair: return pairTiming() ? 1 : 0;
        default: return 0;
    }
}

std::optional<std::string> kivCardTiming6Controller::titleForHeader(TableView&, long section) {
    if (section != ct6::kSectionProgress) return std::nullopt;
    auto obj = object();
    if (obj && obj->kivType() == ObjectTypeDecisionPoint) return platform::localized("Make decision");
    // A resource needs no heading, as its row carries its own caption; a trigger uses the same
    // kind of row but keeps the heading.
    if (obj && kivObject::kivTypeSection(obj->kivType()) == ObjectSectionResource) return std::nullopt;
    return platform::localized("Set progress");
}

std::optional<double> kivCardTiming6Controller::heightForRow(TableView&, const IndexPath& indexPath) {
    return indexPath.section == ct6::kSectionPair ? kPairRowHeight : kRowHeight;
}

std::shared_ptr<TableViewCell> kivCardTiming6Controller::cellForRow(TableView& t, const IndexPath& indexPath) {
    auto obj = object();
    if (indexPath.section == ct6::kSectionProgress) {
        // The order matters: a decision is tested first, then the types with a switch, and
        // everything else gets the slider.
        if (obj && obj->kivType() == ObjectTypeDecisionPoint) return decisionCell(t, indexPath.row);
        if (obj && ct6::confirms(*obj)) return confirmCell(t);
        return progressCell(t);
    }
    if (indexPath.section == ct6::kSectionDates) return dateCell(t, indexPath.row);
    return pairCell(t);
}

std::shared_ptr<TableViewCell> kivCardTiming6Controller::decisionCell(TableView& t, long row) {
    auto cell = t.dequeueReusableCell(ct6::kDecisionCell);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, ct6::kDecisionCell);
    cell->setSelectionStyle(CellSelectionStyle::None);
    // cellForRow comes here only after finding a decision object, so the object is used without a
    // test.
    auto obj = object();
    auto timing = obj->timing();
    const long options = static_cast<long>(obj->altCount());
    const bool done = timing && timing->progress() == 1.0f;
    bool checked = false;
    if (row < options) {
        const auto texts = kivGeneralPageDelegate::optionTexts(*obj);
        // An option counted by the object but without a text shows an empty row.
        cell->textLabel().setText(row < static_cast<long>(texts.size()) ? texts[static_cast<std::size_t>(row)] : "");
        // While the decision is complete the mark is on the chosen port's row, otherwise on the
        // last row, so the two branches never both set it.
        checked = done && timing->outPort() == row;
    } else {
        cell->textLabel().setText(platform::localized("[No decision]"));
        checked = !done;
    }
    cell->setAccessoryType(checked ? AccessoryType::Checkmark : AccessoryType::None);
    return cell;
}

std::shared_ptr<TableViewCell> kivCardTiming6Controller::confirmCell(TableView& t) {
    auto cell = t.dequeueReusableCell(ct6::kConfirmCell);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, ct6::kConfirmCell);
        // A new cell may have no width yet, so 320 stands in, and the autoresizing mask adjusts
        // the switch later.
        const double w = cell->bounds().width > 0 ? cell->bounds().width : 320;
        auto sw = std::make_shared<platform::ui::Switch>(Rect{w - 103, 8, 100, 40});
        sw->sizeToFit();
        // The switch ends 5 points from the right edge: in a cell 320 wide a switch of width 50
        // starts at x = 265. The flexible left margin keeps it at that edge when the cell widens.
        sw->setFrame(Rect{w - sw->frame().width - 5, 8, sw->frame().width, 40});
        sw->setAutoresizingMask(platform::ui::FlexibleLeftMargin);
        sw->setTag(kSwitchTag);
        cell->contentView().addSubview(sw);
    }
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->textLabel().setText(platform::localized("Confirm resource"));
    cell->textLabel().setFont(platform::gfx::Font::boldSystemFont(17));
    cell->textLabel().setAdjustsFontSizeToFitWidth(false);
    auto obj = object();
    auto timing = obj ? obj->timing() : nullptr;
    if (auto* sw = dynamic_cast<platform::ui::Switch*>(cell->contentView().viewWithTag(kSwitchTag))) {
        sw->setEnabled(true);
        // A reused cell still carries the handler from its last use. Removing it first avoids a
        // second call for each tap and keeps setOn from being taken for the user's choice.
        sw->removeTarget(this, platform::ui::ControlEventValueChanged);
        // A trigger can be switched by the user only when it is fired by hand; a resource always
        // can.
        const bool manual = obj && (kivObject::kivTypeSection(obj->kivType()) != ObjectSectionTrigger ||
                                    obj->altCount() == TriggerTypeManual);
        sw->setEnabled(manual);
        sw->setOn(timing && timing->progress() == 1.0f);
        sw->addTarget(
            this, [this](platform::ui::Control& c) { confirmChanged(static_cast<platform::ui::Switch&>(c).isOn()); },
            platform::ui::ControlEventValueChanged);
    }
    return cell;
}

std::shared_ptr<TableViewCell> kivCardTiming6Controller::progressCell(TableView& t) {
    auto cell = t.dequeueReusableCell(ct6::kProgressCell);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, ct6::kProgressCell);
        const double w = cell->bounds().width > 0 ? cell->bounds().width : 320;
        auto slider = std::make_shared<platform::ui::Slider>(Rect{10, 11, w - 20, 20});
        slider->setAutoresizingMask(platform::ui::FlexibleWidth);
        slider->setMinimumValue(0);
        slider->setMaximumValue(1);
        // The slider reports only when it is let go, so one drag makes one change of progress
        // instead of many.
        slider->setContinuous(false);
        slider->setTag(kSliderTag);
        cell->contentView().addSubview(slider);
    }
    cell->setSelectionStyle(CellSelectionStyle::None);
    auto obj = object();
    auto timing = obj ? obj->timing() : nullptr;
    if (auto* slider = dynamic_cast<platform::ui::Slider*>(cell->contentView().viewWithTag(kSliderTag))) {
        // The handler is taken off while the stored value is set and then added once, so refilling
        // a reused cell is not mistaken for a drag.
        slider->removeTarget(this, platform::ui::ControlEventValueChanged);
        slider->setValue(timing ? timing->progress() : 0.0);
        slider->addTarget(
            this,
            [this](platform::ui::Control& c) {
                progressChanged(static_cast<float>(static_cast<platform::ui::Slider&>(c).value()));
            },
            platform::ui::ControlEventValueChanged);
    }
    return cell;
}

std::shared_ptr<TableViewCell> kivCardTiming6Controller::dateCell(TableView& t, long row) {
    auto cell = t.dequeueReusableCell(ct6::kDateCell);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Value1, ct6::kDateCell);
    auto obj = object();
    auto timing = obj ? obj->timing() : nullptr;
    if (row == ct6::kRowStart) {
        cell->textLabel().setText(platform::localized("Start"));
        cell->detailTextLabel()->setText(timing ? timing->startDateString().value_or("") : "");
        // The highlight follows the same rule as willSelectRow: a start that can't be changed does
        // not look selectable.
        cell->setSelectionStyle(obj && obj->canChangeStartDate() ? CellSelectionStyle::Default : CellSelectionStyle::None);
    } else {
        cell->textLabel().setText(platform::localized("End"));
        cell->detailTextLabel()->setText(timing ? timing->endDateString().value_or("") : "");
        cell->setSelectionStyle(CellSelectionStyle::Blue);
    }
    return cell;
}

std::shared_ptr<TableViewCell> kivCardTiming6Controller::pairCell(TableView& t) {
    auto cell = t.dequeueReusableCell(ct6::kPairCell);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, ct6::kPairCell);
        const double w = cell->bounds().width > 0 ? cell->bounds().width : 320;
        // Each entry describes one label of the cell. The labels are made once with the cell, and
        // later fills find them by tag.
        struct Spec {
            int tag;
            Rect frame;
            bool bold, caption;
            platform::ui::AutoresizingMask mask;
            const char* text;
        };
        // The title and three lines are 17 points high each, starting at 4, 21, 38 and 55, so the
        // cell's text ends at 72. Captions take x = 10 to 100, values start at 110. The "Start"
        // caption has tag 0 because its text is fixed and is never looked up.
        const Spec specs[] = {
            {kPairTitleTag, {50, 4, w - 20, 17}, true, false, platform::ui::FlexibleWidth, nullptr},
            {0, {10, 21, 90, 17}, false, true, platform::ui::FlexibleRightMargin, "Start"},
            {kPairStartTag, {110, 21, w - 120, 17}, false, false, platform::ui::FlexibleRightMargin, nullptr},
            {kPairEndCaptionTag, {10, 38, 90, 17}, false, true, platform::ui::FlexibleRightMargin, nullptr},
            {kPairEndTag, {110, 38, w - 120, 17}, false, false, platform::ui::FlexibleWidth, nullptr},
            {kPairThirdCaptionTag, {10, 55, 90, 17}, false, true, platform::ui::FlexibleRightMargin, nullptr},
            {kPairThirdTag, {110, 55, w - 120, 17}, false, false, platform::ui::FlexibleWidth, nullptr},
        };
        for (const auto& spec : specs) {
            auto label = std::make_shared<platform::ui::Label>(spec.frame);
            label->setTag(spec.tag);
            label->setBackgroundColor(platform::gfx::Color::clear());
            label->setFont(spec.bold ? platform::gfx::Font::boldSystemFont(14) : platform::gfx::Font::systemFont(14));
            if (spec.bold) label->setTextColor(ct6::gray());
            if (spec.caption) {
                label->setTextColor(ct6::lightGray());
                label->setTextAlignment(platform::gfx::TextAlignment::Right);
            }
            label->setAutoresizingMask(spec.mask);
            if (spec.text) label->setText(platform::localized(spec.text));
            cell->contentView().addSubview(label);
        }
    }
    cell->setSelectionStyle(CellSelectionStyle::None);
    auto& content = cell->contentView();
    auto text = [&content](int tag, const std::string& s) {
        if (auto* l = dynamic_cast<platform::ui::Label*>(content.viewWithTag(tag))) l->setText(s);
    };
    // The title names the timing shown here, which is the opposite of the one in the page's own
    // title.
    text(kPairTitleTag, platform::localized(kivObject::timingMode() == kivTiming::kPlan ? "Real timing" : "Planned timing"));
    auto obj = object();
    auto pair = pairTiming();
    if (!obj || !pair) {
        // A reused cell may still show another timing, so every variable text is cleared, not just
        // left alone.
        for (int tag : {kPairStartTag, kPairEndTag, kPairEndCaptionTag, kPairThirdCaptionTag, kPairThirdTag}) text(tag, "");
        return cell;
    }
    text(kPairStartTag, pair->startDateString().value_or(""));
    // Without an end date both the caption and the value are emptied, so the second line stays
    // blank.
    text(kPairEndCaptionTag, pair->end() ? platform::localized("End") : std::string());
    text(kPairEndTag, pair->end() ? pair->endDateString().value_or("") : std::string());
    // The summary is taken from the pair's own progress, with the object supplying only its type
    // and option texts. For a plain task at 0.5 it gives "Progress" and "50%".
    const auto [caption, value] = timingSummary(*obj, *pair);
    text(kPairThirdCaptionTag, caption);
    text(kPairThirdTag, value);
    return cell;
}

// ---- picking rows ----

std::optional<IndexPath> kivCardTiming6Controller::willSelectRow(TableView&, const IndexPath& indexPath) {
    // Rows outside the dates may be selected, because a tap on a decision row has to reach
    // didSelectRow.
    if (indexPath.section != ct6::kSectionDates) return indexPath;
    auto obj = object();
    if (indexPath.row == ct6::kRowEnd) {
        // Returning nothing refuses the selection, so the picker can't be turned to an end date
        // the user may not set.
        if (obj && !ct6::endIsEditable(*obj)) return std::nullopt;
        return indexPath;
    }
    if (!obj || !obj->timing() || !obj->canChangeStartDate()) return std::nullopt;
    return indexPath;
}

void kivCardTiming6Controller::didSelectRow(TableView&, const IndexPath& indexPath) {
    auto obj = object();
    if (indexPath.section == ct6::kSectionProgress) {
        if (obj && obj->kivType() == ObjectTypeDecisionPoint) pickDecision(indexPath.row);
        return;
    }
    if (indexPath.section != ct6::kSectionDates || !obj || !obj->timing()) return;
    auto timing = obj->timing();
    // Tracking stops before the picker is touched. If the start can't be changed it stays off, and
    // later turns of the wheels are ignored.
    trackDate_ = kTrackNone;
    if (indexPath.row == ct6::kRowStart) {
        if (!obj->canChangeStartDate()) return;
        // The picker is set up as in focusRow, but without selecting the row, which the tap has
        // already done.
        if (timing->start()) datePicker_->setDate(*timing->start());
        auto d = obj->diagramm();
        datePicker_->setMinimumDate(d ? d->minStartDateForObject(obj) : std::nullopt);
        datePicker_->setMaximumDate(std::nullopt);
        trackDate_ = kTrackStart;
    } else {
        if (timing->end()) datePicker_->setDate(*timing->end());
        // As in focusRow, the start is the lowest end that can be picked, and tracking begins only
        // after the limits are set.
        datePicker_->setMinimumDate(timing->start());
        trackDate_ = kTrackEnd;
    }
}
