/*
 * Shows one timing of an object and edits it through the card's object, which may settle on other
 * values than those asked for. Sections are addressed by kind; sectionTypeFor and sectionFor
 * translate, because the context section exists only when the timing has a context. An edit goes
 * to the object, then the host is told, then the affected rows are refreshed from the timing.
 * startDateMode_ and endDateMode_ say whether a date row is locked, closed or open with its
 * picker, and setupDateModes works them out again when an edit may have changed the timing's end.
 */
#include "inspector/kivCardTimingController.h"

#include <cmath>

#include "core/Vocabulary.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "inspector/TimingCardArtwork.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivTimingCell.h"
#include "objects/kivIconView.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Look.h"

using platform::Rect;
using platform::ui::Control;
using platform::ui::ControlEventValueChanged;
using platform::ui::DatePicker;
using platform::ui::DatePickerMode;
using platform::ui::IndexPath;
using platform::ui::Label;
using platform::ui::SegmentedControl;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace card_timing {

constexpr double kRowHeight = 45;
// An open row needs room for the picker, which starts at 40 and is 160 high, so it ends at 200. On
// an upright phone the kind control lies below it from 200 to 230, hence 240; elsewhere it stands
// beside the picker and 210 is enough.
constexpr double kOpenDateRowUpright = 240;
constexpr double kOpenDateRow = 210;
constexpr double kTextSize = 17;
constexpr double kDateTextSize = 18;
constexpr double kPi = 3.14159265358979323846;

// One identifier for each cell layout, because the fill methods add their subviews once and later
// find them by tag. The failed switch and the confirmation switch share kSwitchCell, so a cell can
// move from one to the other.
constexpr const char* kContextCell = "CellIdentifierTC20";
constexpr const char* kStateCell = "CellIdentifierTC0S";
constexpr const char* kDecisionCell = "CellIdentifierTC0D";
constexpr const char* kSwitchCell = "CellIdentifierTC0R";
constexpr const char* kProgressCell = "CellIdentifierTC0P";
constexpr const char* kDateCell = "CellIdentifierTC107";

DatePickerMode pickerModeFor(int64_t e) {
    return e == kivCardTimingController::kTimeOnly   ? DatePickerMode::Time
           : e == kivCardTimingController::kDateOnly ? DatePickerMode::Date
                                                     : DatePickerMode::DateAndTime;
}

bool isStoppedState(int32_t s) { return s == TimingStateStopped || s == TimingStateFailed; }

// The timing the card edits when it is opened on an object: the host's own choice first.
std::shared_ptr<kivTiming> timingToEdit(const std::weak_ptr<kivCardDelegate>& host, int32_t mode) {
    auto h = host.lock();
    if (!h) return nullptr;
    if (auto t = h->timing()) return t;
    auto obj = h->object();
    if (!obj) return nullptr;
    // The current mode is resolved only now, after the host's own timing has been ruled out.
    // Anything but real then gives the planned timing.
    if (mode == kivCardTimingController::kCurrentMode) mode = kivObject::timingMode();
    return mode == kivTiming::kReal ? obj->realTiming() : obj->planTiming();
}

}  // namespace card_timing

// ---- creation ----

kivCardTimingController::kivCardTimingController(std::weak_ptr<kivCardDelegate> host)
    : kivCardTimingController(std::move(host), kCurrentMode) {}

// The host is copied, not moved, into the next constructor: it is used twice in one argument list,
// whose evaluation order C++ leaves open, so a move could leave timingToEdit with an empty host.
kivCardTimingController::kivCardTimingController(std::weak_ptr<kivCardDelegate> host, int32_t mode)
    : kivCardTimingController(host, card_timing::timingToEdit(host, mode)) {}

kivCardTimingController::kivCardTimingController(std::weak_ptr<kivCardDelegate> host, std::shared_ptr<kivTiming> timing)
    : TableViewController(platform::ui::TableViewStyle::Grouped),
      kivDelegate_(std::move(host)),
      timing_(std::move(timing)) {
    // Taken from the timing itself, not from the mode asked for: the host's own timing may be of
    // the other mode. Without a timing the card counts as real.
    timingMode_ = timing_ ? timing_->mode() : kivTiming::kReal;
    setPreferredContentSize({400, 460});
    setTitle(platform::localized(timingMode_ == kivTiming::kPlan ? "Planned timing" : "Timing"));
    auto own = timing_ ? timing_->object() : nullptr;
    // Must come before setupDateModes, which opens the start row only if it finds it closed. A
    // start that can't be changed keeps its initial mode.
    if (own && own->canChangeStartDate()) startDateMode_ = kClosed;
    setupDateModes();
}

void kivCardTimingController::addDismissButton() {
    std::weak_ptr<kivCardDelegate> host = kivDelegate_;
    navigationItem().setRightBarButtonItem(
        platform::ui::BarButtonItem::system(platform::ui::SystemItem::Stop, [host](platform::ui::BarButtonItem&) {
            if (auto h = host.lock()) h->dismissCard();
        }));
}

// ---- derived values ----

std::shared_ptr<kivObject> kivCardTimingController::object() const {
    auto h = kivDelegate();
    return h ? h->object() : nullptr;
}

int32_t kivCardTimingController::state() const { return kivObject::timingState(timing_); }

bool kivCardTimingController::hasContext() const { return timing_ && timing_->context().has_value(); }

// Looks up the same object and context in the other mode: for a real timing its plan, for a plan
// its real one. When this gives null, the table has no pair section.
std::shared_ptr<kivTiming> kivCardTimingController::pairTiming() const {
    if (!timing_) return nullptr;
    auto own = timing_->object();
    if (!own) return nullptr;
    return own->timingFor(timing_->context(), timing_->mode() == kivTiming::kReal ? kivTiming::kPlan : kivTiming::kReal);
}

// Without a context, table section 0 stands for kind 1, and sectionFor takes the 1 off again; with
// a context both numbers are equal. Code that reloads or looks up a section has to go through this
// pair, or it hits the neighbouring section.
long kivCardTimingController::sectionTypeFor(long section) const { return hasContext() ? section : section + 1; }
long kivCardTimingController::sectionFor(long kind) const { return hasContext() ? kind : kind - 1; }

bool kivCardTimingController::isPhonePortrait() {
    return !platform::ui::Device::isTablet() && platform::ui::Device::isPortrait();
}

// ---- date modes ----

void kivCardTimingController::setupDateModes() {
    if (!timing_) {
        endDateMode_ = kLocked;
        return;
    }
    if (!timing_->end()) {
        // There is no end yet, so the start is the only date row: a closed start is opened at
        // once, a locked one stays locked.
        if (startDateMode_ == kClosed) {
            startDateMode_ = kOpen;
            endDateMode_ = kLocked;
        }
        return;
    }
    auto obj = object();
    const bool lockedTrigger = obj && obj->kivType() == ObjectTypeTrigger && obj->altCount() != TriggerTypeManual;
    const bool drillDown = obj && obj->haveDrillDown();
    // A timing that is stopped without having failed gives false here, and its end row is then
    // locked.
    const bool runOrFailed = !timing_->isStopped() || timing_->isFailed();
    if (!lockedTrigger && !drillDown && runOrFailed) {
        endDateMode_ = kOpen;
        // Opening the end closes the start, so this call leaves one picker open. A later tap may
        // open the other as well, since didSelectRow toggles only the tapped row.
        if (startDateMode_ == kOpen) startDateMode_ = kClosed;
    } else {
        endDateMode_ = kLocked;
    }
}

// Works out the row modes afresh and redraws what depends on them. The modes are updated even
// before the view is loaded, while the reload is left out until then. The pair section is named
// only if there is a pair, since otherwise the table has no such section.
void kivCardTimingController::setPickerFocus() {
    setupDateModes();
    if (!isViewLoaded()) return;
    std::vector<long> sections{sectionFor(kDates)};
    if (pairTiming()) sections.push_back(sectionFor(kPair));
    tableView().reloadSections(sections, platform::ui::RowAnimation::None);
}

void kivCardTimingController::reloadPair() {
    if (isViewLoaded() && pairTiming()) tableView().reloadSections({sectionFor(kPair)}, platform::ui::RowAnimation::None);
}

// ---- table ----

long kivCardTimingController::numberOfSections(TableView&) { return (hasContext() ? 4 : 3) + (pairTiming() ? 1 : 0); }

long kivCardTimingController::numberOfRows(TableView&, long section) {
    switch (sectionTypeFor(section)) {
        case kContext: return 1;
        case kState: {
            // A stopped or failed decision point falls back to one status row. Otherwise it has a
            // row for each alternative and a last one for no decision: altCount 3 gives 4 rows.
            if (card_timing::isStoppedState(state())) return 1;
            auto obj = object();
            if (obj && obj->kivType() == ObjectTypeDecisionPoint) return static_cast<long>(obj->altCount()) + 1;
            return 1;
        }
        // The end row exists only once the timing has an end. With no timing there are no date
        // rows, and fillDate relies on that: it uses the timing without a test.
        case kDates: return !timing_ ? 0 : timing_->end() ? 2 : 1;
        case kFailed: return 1;
        case kPair: return pairTiming() ? 1 : 0;
        default: return 0;
    }
}

std::optional<std::string> kivCardTimingController::titleForHeader(TableView&, long section) {
    if (sectionTypeFor(section) != kState) return std::nullopt;
    auto obj = object();
    if (obj && obj->kivType() == ObjectTypeDecisionPoint) return platform::localized("Make decision");
    if (obj && kivObject::kivTypeSection(obj->kivType()) == ObjectSectionResource) return std::nullopt;
    return platform::localized("Set progress");
}

std::optional<double> kivCardTimingController::heightForRow(TableView&, const IndexPath& indexPath) {
    const long kind = sectionTypeFor(indexPath.section);
    if (kind == kDates) {
        const int64_t rowState = indexPath.row == 0 ? startDateMode_ : endDateMode_;
        if (rowState == kOpen) return isPhonePortrait() ? card_timing::kOpenDateRowUpright : card_timing::kOpenDateRow;
    }
    if (kind == kPair) return kivTimingCell::heightFor(pairTiming(), kivTimingCell::kModeTitle);
    return card_timing::kRowHeight;
}

std::shared_ptr<TableViewCell> kivCardTimingController::reusable(TableView& tableView, const char* identifier) {
    if (auto cell = tableView.dequeueReusableCell(identifier)) return cell;
    auto cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Default, identifier);
    // A new cell gets a width at once, because the fill methods place their subviews from the
    // content's width. 320 is used while the table has no width yet.
    const double w = tableView.bounds().width > 0 ? tableView.bounds().width : 320;
    cell->setFrame(Rect{0, 0, w, card_timing::kRowHeight});
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    return cell;
}

std::shared_ptr<TableViewCell> kivCardTimingController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    const long kind = sectionTypeFor(indexPath.section);
    auto obj = object();
    if (kind == kPair) {
        auto cell = kivTimingCell::cellForTable(tableView);
        if (tableView.bounds().width > 0) {
            cell->setFrame(Rect{0, 0, tableView.bounds().width, cell->frame().height});
            cell->layoutIfNeeded();
        }
        cell->setMode(kivTimingCell::kModeTitle);
        cell->setTiming(pairTiming());
        return cell;
    }
    if (kind == kContext) {
        auto cell = reusable(tableView, card_timing::kContextCell);
        fillContext(*cell);
        return cell;
    }
    if (kind == kDates) {
        auto cell = reusable(tableView, card_timing::kDateCell);
        fillDate(*cell, indexPath.row);
        return cell;
    }
    if (kind == kFailed) {
        auto cell = reusable(tableView, card_timing::kSwitchCell);
        const bool stopped = card_timing::isStoppedState(state());
        const bool failed = timing_ && timing_->isFailed();
        const bool on = stopped;
        bool enabled = stopped ? failed : true;
        if (obj && obj->haveDrillDown()) enabled = false;
        fillSwitch(*cell, platform::localized("Execution failed"), on, enabled, &kivCardTimingController::failedChanged);
        return cell;
    }
    // The state, decision, confirmation or progress row.
    const int32_t s = state();
    if (card_timing::isStoppedState(s)) {
        auto cell = reusable(tableView, card_timing::kStateCell);
        cell->textLabel().setFont(platform::gfx::Font::boldSystemFont(card_timing::kTextSize));
        const char* key = s == TimingStateStopped ? "Timing stopped"
                          : timing_->isFailed()   ? "Timing failed"
                                                  : "Timing instantly failed";
        cell->textLabel().setText(platform::localized(key));
        cell->setAccessoryType(platform::ui::AccessoryType::None);
        return cell;
    }
    if (obj && obj->kivType() == ObjectTypeDecisionPoint) {
        auto cell = reusable(tableView, card_timing::kDecisionCell);
        const long count = static_cast<long>(obj->altCount());
        const long row = indexPath.row;
        std::string text;
        if (row >= count) text = platform::localized("[No decision]");
        else if (row == 0) text = obj->stringA().value_or("");
        else if (row == 1) text = obj->stringB().value_or("");
        else if (row == 2) text = obj->stringC().value_or("");
        else text = obj->stringD().value_or("");
        cell->textLabel().setText(text);
        const bool done = timing_ && timing_->progress() == 1.0f;
        // With altCount 3, rows 0 to 2 are the alternatives and row 3 is no decision. At progress
        // 1 and outPort 1 only row 1 is checked; below 1 only row 3 is, whatever outPort holds.
        const bool checked = row >= count ? !done : done && timing_->outPort() == row;
        cell->setAccessoryType(checked ? platform::ui::AccessoryType::Checkmark : platform::ui::AccessoryType::None);
        return cell;
    }
    const int32_t section = obj ? kivObject::kivTypeSection(obj->kivType()) : ObjectSectionObject;
    if (obj && (section == ObjectSectionResource || section == ObjectSectionTrigger)) {
        auto cell = reusable(tableView, card_timing::kSwitchCell);
        // Only a manual trigger can be confirmed by hand; for the others the switch is shown but
        // disabled. A resource's switch is enabled here in each case.
        const bool enabled = section != ObjectSectionTrigger || obj->altCount() == TriggerTypeManual;
        fillSwitch(*cell, platform::localized("Confirm resource"), timing_ && timing_->progress() == 1.0f, enabled,
                   &kivCardTimingController::confirmChanged);
        return cell;
    }
    auto cell = reusable(tableView, card_timing::kProgressCell);
    fillProgress(*cell);
    return cell;
}

void kivCardTimingController::fillContext(TableViewCell& cell) {
    auto& content = cell.contentView();
    auto* label = dynamic_cast<Label*>(content.viewWithTag(kTitleTag));
    if (!label) {
        const double w = content.bounds().width;
        auto icon = std::make_shared<kivIconView>(Rect{10, 10, 25, 25});
        icon->setTag(kIconTag);
        icon->setIconCode(iconContext);
        icon->setIconColor(platform::ui::look::tint());
        content.addSubview(icon);
        auto l = std::make_shared<Label>(Rect{45, 10, w - 55, 25});
        l->setTag(kTitleTag);
        l->setBackgroundColor(platform::gfx::Color::clear());
        l->setFont(platform::gfx::Font::boldSystemFont(card_timing::kDateTextSize));
        l->setAutoresizingMask(platform::ui::FlexibleWidth);
        content.addSubview(l);
        label = l.get();
    }
    label->setText(timing_ && timing_->context() ? *timing_->context() : std::string());
}

void kivCardTimingController::fillSwitch(TableViewCell& cell, const std::string& text, bool on, bool enabled,
                                         void (kivCardTimingController::*action)(bool)) {
    cell.textLabel().setText(text);
    cell.textLabel().setFont(platform::gfx::Font::boldSystemFont(card_timing::kTextSize));
    cell.textLabel().setAdjustsFontSizeToFitWidth(false);
    auto& content = cell.contentView();
    auto* toggle = dynamic_cast<platform::ui::Switch*>(content.viewWithTag(kSwitchTag));
    if (!toggle) {
        auto sw = std::make_shared<platform::ui::Switch>();
        sw->setTag(kSwitchTag);
        const auto size = sw->sizeThatFits({});
        sw->setFrame(Rect{content.bounds().width - size.width - 5, 7, size.width, size.height});
        sw->setAutoresizingMask(platform::ui::FlexibleLeftMargin);
        content.addSubview(sw);
        toggle = sw.get();
    }
    // All earlier actions go first: the cell may have shown the other switch row, whose action
    // would otherwise still run. The value is set between removing and adding, so no action of
    // this card is attached while the switch is being set.
    toggle->removeTarget(nullptr, ControlEventValueChanged);
    toggle->setOn(on);
    toggle->setEnabled(enabled);
    // Needs a controller held by a shared_ptr, so cells can't be filled from the constructor. The
    // weak copy lets a cell outlive the card: the action then does nothing.
    std::weak_ptr<kivCardTimingController> weak =
        std::static_pointer_cast<kivCardTimingController>(shared_from_this());
    toggle->addTarget(
        this,
        [weak, action](Control& c) {
            if (auto self = weak.lock()) ((*self).*action)(static_cast<platform::ui::Switch&>(c).isOn());
        },
        ControlEventValueChanged);
}

void kivCardTimingController::fillProgress(TableViewCell& cell) {
    cell.textLabel().setText("");
    auto& content = cell.contentView();
    auto* slider = dynamic_cast<platform::ui::Slider*>(content.viewWithTag(kSliderTag));
    if (!slider) {
        auto s = std::make_shared<platform::ui::Slider>(Rect{10, 5, content.bounds().width - 20, 35});
        s->setTag(kSliderTag);
        s->setAutoresizingMask(platform::ui::FlexibleWidth);
        // The slider reports once, when it is let go, so a drag makes one edit instead of one for
        // each step.
        s->setContinuous(false);
        s->setMinimumValue(0);
        s->setMaximumValue(1);
        content.addSubview(s);
        slider = s.get();
    }
    slider->removeTarget(nullptr, ControlEventValueChanged);
    slider->setValue(timing_ ? timing_->progress() : 0.0);
    std::weak_ptr<kivCardTimingController> weak =
        std::static_pointer_cast<kivCardTimingController>(shared_from_this());
    slider->addTarget(
        this,
        [weak](Control& c) {
            if (auto self = weak.lock()) self->progressChanged(static_cast<float>(static_cast<platform::ui::Slider&>(c).value()));
        },
        ControlEventValueChanged);
}

void kivCardTimingController::fillDate(TableViewCell& cell, long row) {
    auto& content = cell.contentView();
    const bool phone = !platform::ui::Device::isTablet();
    // The picker is added last, so its presence shows that the whole set of subviews was built.
    // They are made once per cell; actions, texts and visibility are set again on every fill
    // below.
    if (!content.viewWithTag(kPickerTag)) {
        const double cw = content.bounds().width;
        auto title = std::make_shared<Label>(Rect{10, 5, 90, 35});
        title->setTag(kTitleTag);
        title->setBackgroundColor(platform::gfx::Color::clear());
        title->setFont(platform::gfx::Font::systemFont(card_timing::kDateTextSize));
        title->setTextAlignment(platform::gfx::TextAlignment::Right);
        title->setTextColor(platform::ui::look::tint());
        content.addSubview(title);
        auto value = std::make_shared<Label>(Rect{110, 5, cw - 137, 35});
        value->setTag(kValueTag);
        value->setBackgroundColor(platform::gfx::Color::clear());
        value->setFont(platform::gfx::Font::boldSystemFont(card_timing::kDateTextSize));
        value->setAdjustsFontSizeToFitWidth(true);
        value->setMinimumScaleFactor(0.5);
        value->setAutoresizingMask(platform::ui::FlexibleWidth);
        content.addSubview(value);
        auto lock = std::make_shared<platform::ui::ImageView>(Rect{cw - 22, 17, 9, 12});
        lock->setTag(kLockTag);
        lock->setImage(timingCardArtwork("smallLock.png"));
        lock->setTemplate(true);
        lock->setTintColor(platform::ui::look::tint());
        lock->setAutoresizingMask(platform::ui::FlexibleLeftMargin);
        content.addSubview(lock);
        if (phone) {
            auto across = std::make_shared<SegmentedControl>();
            // This order is the reverse of the upright control's below, and the index conversions
            // by 2 - e depend on it.
            for (const char* name : {"dateModeDateTimeRot.png", "dateModeDateRot.png", "dateModeTimeRot.png"})
                if (auto image = timingCardArtwork(name)) across->insertSegment(*image, across->numberOfSegments());
            across->setTag(kHorizontalModeTag);
            across->setBounds(Rect{0, 0, 320, 35});
            across->setAutoresizingMask(platform::ui::FlexibleWidth);
            content.addSubview(across);
        }
        auto upright = std::make_shared<SegmentedControl>();
        for (const char* name : {"dateModeTime.png", "dateModeDate.png", "dateModeDateTime.png"})
            if (auto image = timingCardArtwork(name)) upright->insertSegment(*image, upright->numberOfSegments());
        upright->setTag(kVerticalModeTag);
        // Sized by bounds and centre because the control is turned by a quarter: 150 becomes its
        // height on screen and 35 its width, which a frame set beforehand would not describe.
        upright->setBounds(Rect{0, 0, 150, 35});
        upright->setCenter({22, 75});
        upright->setTransform(platform::AffineTransform::rotation(-card_timing::kPi / 2));
        content.addSubview(upright);
        auto picker = std::make_shared<DatePicker>(Rect{0, 40, cw, 160});
        picker->setTag(kPickerTag);
        picker->setAutoresizingMask(platform::ui::FlexibleWidth);
        content.addSubview(picker);
    }
    const double cw = content.bounds().width;
    auto* title = static_cast<Label*>(content.viewWithTag(kTitleTag));
    auto* value = static_cast<Label*>(content.viewWithTag(kValueTag));
    auto* lock = content.viewWithTag(kLockTag);
    auto* picker = static_cast<DatePicker*>(content.viewWithTag(kPickerTag));
    auto* upright = static_cast<SegmentedControl*>(content.viewWithTag(kVerticalModeTag));
    auto* across = static_cast<SegmentedControl*>(content.viewWithTag(kHorizontalModeTag));
    const bool upTall = isPhonePortrait();
    if (upTall) {
        picker->setFrame(Rect{0, 40, cw, 160});
        if (across) across->setFrame(Rect{10, 200, cw - 20, 30});
    } else {
        // The turned control, 30 wide around x 25, covers 10 to 40, so the picker starts at 45.
        // Around y 120 it runs from 45 to 195, beside the picker's 40 to 200.
        picker->setFrame(Rect{45, 40, cw - 45, 160});
        upright->setBounds(Rect{0, 0, 150, 30});
        upright->setCenter({25, 120});
    }
    picker->setHidden(true);
    upright->setHidden(true);
    if (across) across->setHidden(true);

    const bool start = row == 0;
    std::weak_ptr<kivCardTimingController> weak =
        std::static_pointer_cast<kivCardTimingController>(shared_from_this());
    picker->removeTarget(nullptr, ControlEventValueChanged);
    picker->addTarget(
        this,
        [weak, start](Control& c) {
            auto self = weak.lock();
            if (!self) return;
            if (start) self->startDateChanged(static_cast<DatePicker&>(c));
            else self->endDateChanged(static_cast<DatePicker&>(c));
        },
        ControlEventValueChanged);
    title->setText(platform::localized(start ? "Start" : "End"));
    value->setText((start ? timing_->startDateString() : timing_->endDateString()).value_or(""));

    const int64_t rowState = start ? startDateMode_ : endDateMode_;
    if (rowState == kOpen) {
        const int64_t e = start ? startDateEditMode_ : endDateEditMode_;
        picker->setHidden(false);
        SegmentedControl* shown = upTall && across ? across : upright;
        shown->setHidden(false);
        for (SegmentedControl* control : {upright, across}) {
            if (!control) continue;
            control->removeTarget(nullptr, ControlEventValueChanged);
            control->addTarget(
                this,
                [weak, start](Control& c) {
                    auto self = weak.lock();
                    if (!self) return;
                    if (start) self->startDateModeAction(static_cast<SegmentedControl&>(c));
                    else self->endDateModeAction(static_cast<SegmentedControl&>(c));
                },
                ControlEventValueChanged);
        }
        // The upright index equals the edit mode, the horizontal one is mirrored: date and time is
        // 2 upright and 2 - 2 = 0 across.
        shown->setSelectedSegmentIndex(shown == upright ? e : 2 - e);
        picker->setDatePickerMode(card_timing::pickerModeFor(e));
        if (start) {
            auto obj = object();
            auto diagram = obj ? obj->diagramm() : nullptr;
            // The earliest start allowed comes from the diagram, for this timing's mode and
            // context; without an object or a diagram there is no lower limit. For the end row the
            // limit is the start itself.
            picker->setMinimumDate(diagram ? diagram->minStartDateForObject(obj, timing_->mode(), timing_->context())
                                           : std::nullopt);
            if (timing_->start()) picker->setDate(*timing_->start());
        } else {
            picker->setMinimumDate(timing_->start());
            if (timing_->end()) picker->setDate(*timing_->end());
        }
        value->setEnabled(true);
    } else {
        value->setEnabled(rowState == kClosed);
    }
    lock->setHidden(value->isEnabled());
}

// ---- taps ----

std::optional<IndexPath> kivCardTimingController::willSelectRow(TableView&, const IndexPath& indexPath) {
    if (sectionTypeFor(indexPath.section) != kDates) return indexPath;
    auto obj = object();
    // Returning no path stops the tap before didSelectRow. The start row answers to the object's
    // own rule; the end row is refused here only for a trigger that isn't manual, and other locked
    // ends are caught by didSelectRow.
    if (indexPath.row == 0) {
        if (obj && timing_ && obj->canChangeStartDate()) return indexPath;
        return std::nullopt;
    }
    if (obj && obj->kivType() == ObjectTypeTrigger && obj->altCount() != TriggerTypeManual) return std::nullopt;
    return indexPath;
}

void kivCardTimingController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, false);
    const long kind = sectionTypeFor(indexPath.section);
    if (kind == kDates) {
        // A reference, so the toggle below writes to the member. The reload after it makes the
        // table ask for the row's height again, which grows from 45 to 210 or 240 on opening.
        int64_t& rowState = indexPath.row == 0 ? startDateMode_ : endDateMode_;
        if (rowState == kLocked) return;
        rowState = rowState == kClosed ? kOpen : kClosed;
        tableView.reloadRows({indexPath}, platform::ui::RowAnimation::Automatic);
        return;
    }
    auto obj = object();
    // Once stopped, a decision point shows one status row, and a tap on it must not count as a
    // choice of alternative 0.
    if (kind == kState && obj && obj->kivType() == ObjectTypeDecisionPoint && !card_timing::isStoppedState(state()))
        decide(indexPath.row);
}

void kivCardTimingController::decide(long row) {
    auto obj = object();
    if (!obj || !timing_) return;
    const long count = static_cast<long>(obj->altCount());
    // The row checked until now, by the same rule as in cellForRow: outPort when decided, else the
    // last row. It has to be read before the timing is changed.
    const long before = timing_->progress() == 1.0f ? static_cast<long>(timing_->outPort()) : count;
    if (row == count) {
        obj->setProgress(0.0f, timing_->mode(), timing_->context());
    } else {
        // The port is set before the progress, so that whatever setProgress sets off already finds
        // the chosen port.
        timing_->setOutPort(row);
        obj->setProgress(1.0f, timing_->mode(), timing_->context());
    }
    if (isViewLoaded()) {
        const long section = sectionFor(kState);
        if (auto old = tableView().cellForRow(IndexPath{section, before}))
            old->setAccessoryType(platform::ui::AccessoryType::None);
        if (auto now = tableView().cellForRow(IndexPath{section, row}))
            now->setAccessoryType(platform::ui::AccessoryType::Checkmark);
    }
    if (auto h = kivDelegate()) h->objectChanged();
    setPickerFocus();
}

// ---- the pickers' kind ----

void kivCardTimingController::startDateModeAction(SegmentedControl& control) { dateModeAction(control, true); }
void kivCardTimingController::endDateModeAction(SegmentedControl& control) { dateModeAction(control, false); }

void kivCardTimingController::dateModeAction(SegmentedControl& control, bool start) {
    const long segment = control.selectedSegmentIndex();
    if (segment < 0) return;
    const bool vertical = control.tag() == kVerticalModeTag;
    // Across, segment 0 is date and time and segment 2 is time only; upright, the same two are 2
    // and 0, so there the segment is the edit mode itself.
    const int64_t e = vertical ? segment : segment == 2 ? kTimeOnly : segment == 0 ? kDateAndTime : kDateOnly;
    auto* content = control.superview();
    if (content && !platform::ui::Device::isTablet()) {
        // The other control is kept in step: choosing date and time across sets the upright one to
        // 2, and choosing time only upright, 0, sets the one across to 2 - 0 = 2.
        if (auto* other = dynamic_cast<SegmentedControl*>(content->viewWithTag(vertical ? kHorizontalModeTag : kVerticalModeTag)))
            other->setSelectedSegmentIndex(vertical ? 2 - e : e);
    }
    if (content)
        if (auto* picker = dynamic_cast<DatePicker*>(content->viewWithTag(kPickerTag)))
            picker->setDatePickerMode(card_timing::pickerModeFor(e));
    (start ? startDateEditMode_ : endDateEditMode_) = e;
}

// ---- edits ----

TableViewCell* kivCardTimingController::visibleDateCell(long row) {
    // Gives null when the view is not loaded, the row doesn't exist or it has no cell on screen;
    // callers then skip their update. The test for a valid path matters for row 1, which is there
    // only if the timing has an end.
    if (!isViewLoaded()) return nullptr;
    const IndexPath path{sectionFor(kDates), row};
    if (!tableView().isValid(path)) return nullptr;
    return tableView().cellForRow(path).get();
}

void kivCardTimingController::startDateChanged(DatePicker& picker) {
    auto obj = object();
    if (!obj || !timing_) return;
    const float before = timing_->progress();
    obj->setStartDate(picker.date(), true, timing_->mode(), timing_->context());
    if (auto h = kivDelegate()) h->objectChanged();
    // A new start can change the progress too. Then the state rows, the number of date rows and
    // the pair may all be out of date, so the whole table is reloaded in place of the single
    // updates below.
    if (timing_->progress() != before) {
        tableView().reloadData();
        return;
    }
    // The object may have settled on another date than the one picked, so the picker is put back
    // to the stored one. The test avoids setting a date that is already shown.
    if (timing_->start() && *timing_->start() != picker.date()) picker.setDate(*timing_->start());
    if (auto* cell = visibleDateCell(0))
        if (auto* value = dynamic_cast<Label*>(cell->contentView().viewWithTag(kValueTag)))
            value->setText(timing_->startDateString().value_or(""));
    if (auto* cell = visibleDateCell(1)) {
        if (auto* value = dynamic_cast<Label*>(cell->contentView().viewWithTag(kValueTag)))
            value->setText(timing_->endDateString().value_or(""));
        if (auto* endPicker = dynamic_cast<DatePicker*>(cell->contentView().viewWithTag(kPickerTag))) {
            // Moving the start can move the end, so the end row follows, and its lower limit is
            // then moved to the new start.
            if (timing_->end() && *timing_->end() != endPicker->date()) endPicker->setDate(*timing_->end());
            endPicker->setMinimumDate(timing_->start());
        }
    }
    if (timing_->mode() == kivTiming::kReal) reloadPair();
}

void kivCardTimingController::endDateChanged(DatePicker& picker) {
    auto obj = object();
    if (!obj || !timing_) return;
    obj->setEndDate(picker.date(), timing_->mode(), timing_->context());
    if (auto h = kivDelegate()) h->objectChanged();
    if (timing_->end() && *timing_->end() != picker.date()) picker.setDate(*timing_->end());
    if (auto* cell = visibleDateCell(1))
        if (auto* value = dynamic_cast<Label*>(cell->contentView().viewWithTag(kValueTag)))
            value->setText(timing_->endDateString().value_or(""));
    if (timing_->mode() == kivTiming::kReal) reloadPair();
}

void kivCardTimingController::progressChanged(float value) {
    auto obj = object();
    if (!obj || !timing_) return;
    const float before = timing_->progress();
    obj->setProgress(value, timing_->mode(), timing_->context());
    if (auto h = kivDelegate()) h->objectChanged();
    // The slider's upper end is exactly 1, so the comparison holds at full right. A move from 0.3
    // to 0.6 leaves the date rows alone; reaching or leaving 1 works out their modes again and
    // reloads them.
    if (before == 1.0f || timing_->progress() == 1.0f) setPickerFocus();
}

void kivCardTimingController::confirmChanged(bool on) {
    auto obj = object();
    if (!obj || !timing_) return;
    // A confirmation is a progress of exactly 1, which is what cellForRow tests for; off gives 0,
    // with no value between.
    obj->setProgress(on ? 1.0f : 0.0f, timing_->mode(), timing_->context());
    if (auto h = kivDelegate()) h->objectChanged();
    setPickerFocus();
}

void kivCardTimingController::failedChanged(bool on) {
    auto obj = object();
    if (!obj || !timing_) return;
    if (on) obj->markAsFailed(timing_->mode(), timing_->context());
    else obj->markAsRestored(timing_->mode(), timing_->context());
    if (auto h = kivDelegate()) h->objectChanged();
    setPickerFocus();
    // setPickerFocus covers only the dates and the pair. The state section needs its own reload,
    // because a failed decision point goes from altCount + 1 rows to one, and back when restored.
    if (isViewLoaded()) tableView().reloadSections({sectionFor(kState)}, platform::ui::RowAnimation::None);
}

void kivCardTimingController::willAnimateRotationToInterfaceOrientation(platform::ui::Orientation, double) {
    // The row height and the places of the picker and its kind control depend on isPhonePortrait,
    // so a turn of the device has to fill the date rows again.
    if (isViewLoaded()) tableView().reloadSections({sectionFor(kDates)}, platform::ui::RowAnimation::Automatic);
}
