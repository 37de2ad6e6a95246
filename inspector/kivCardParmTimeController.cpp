/*
 * Turns typed times into the object's estimates and shows what the object makes of them. An edit
 * ends in textFieldDidEndEditing, which parses the text, hands the value to the object and calls
 * updateTimeFields; that refills the fields, reloads the buffer row and tells the host. A unit
 * change joins the same path at updateTimeFields. No time is cached here: the texts are computed
 * from the object by fieldText and bufferText, with -1 standing for an undefined time.
 */
#include "inspector/kivCardParmTimeController.h"

#include "core/Vocabulary.h"
#include "core/kivObject.h"
#include "inspector/InspectorArtwork.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

using platform::localized;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;
using platform::ui::TextField;

namespace parm_time {
// Shared by the four field rows, so a reused cell may arrive carrying another row's field.
constexpr const char* kFieldCell = "ParmExpectedFieldCell";
constexpr const char* kUnitsCell = "ParmExpectedTimeUnitsCell";
constexpr const char* kBufferCell = "ParmExpectedBufferCell";
constexpr const char* kDescCell = "ParmExpectedDescCell";
// The description height has to hold the picture and all labels. The last label ends 5 + 383 + 36
// = 424 below the picture's height, so a picture up to 138 high fits in 562.
constexpr double kRowHeight = 45, kUnitsRowHeight = 73, kDescriptionHeight = 562;
// Compared with == below, which works because -1 is represented exactly in both float and double.
constexpr double kUndefined = -1;
// The unit control's segments: codes 1 (seconds) to 6 (years); weeks have none.
constexpr long kUnitSegments = 6;

// The description's labels: key, offset below the picture, height, and whether it is a title.
struct DescLabel {
    // Passed through localized() before it is shown, so this is a lookup key and not the final
    // text.
    const char* key;
    double offset, height;
    bool title;
};
// The offsets are set by hand: the first title starts at 7 and is 18 high, so its text starts at
// 25. Making one entry taller means moving all entries after it.
constexpr DescLabel kDescLabels[]{
    {"Optimistic time (O)", 7, 18, true},    {"Optimistic time desc", 25, 50, false},
    {"Pessimistic time (P)", 85, 18, true},  {"Pessimistic time desc", 103, 50, false},
    {"Most likely time (M)", 163, 18, true}, {"Most likely time desc", 181, 36, false},
    {"Expected time (TE)", 227, 18, true},   {"Expected time desc", 245, 90, false},
    {"Expected time formula", 337, 18, true}, {"Buffer time (B)", 365, 18, true},
    {"Buffer time desc", 383, 36, false},
};
}  // namespace parm_time


kivCardParmTimeController::kivCardParmTimeController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped),
      kivDelegate_(std::move(host)),
      numberFormatter_(platform::NumberStyle::Decimal) {
    setPreferredContentSize({400, 460});
    setTitle(localized("Expected time"));
    // With this minimum the formatter rejects a text such as "-3", which parseUnits then turns
    // into 0. The undefined value -1 therefore cannot be typed in.
    numberFormatter_.setMinimum(0.0);
    numberFormatter_.setPattern("0.00");
    // The unit is settled before any row is built, because the fields and the unit control both
    // depend on it. object() can be used here since the initializer list has already set
    // kivDelegate_.
    if (auto obj = object(); obj && obj->timeUnitType() == TimeUnitNone) obj->setTimeUnitType(TimeUnitDay);
}

// The returned shared_ptr keeps the object alive while the caller works on it, even if the host
// lets go of it meanwhile.
std::shared_ptr<kivObject> kivCardParmTimeController::object() const {
    auto host = kivDelegate();
    return host ? host->object() : nullptr;
}

// ---- numbers ----

std::string kivCardParmTimeController::formatUnits(double value) const {
    // Narrowing to float changes 0.1 to about 0.100000001, a difference that two decimals hide.
    return numberFormatter_.format(static_cast<float>(value));
}

// Keeps "no value" and zero apart: "" gives nullopt, which clears the time, while "abc" gives 0,
// which is stored as a real time of zero.
std::optional<float> kivCardParmTimeController::parseUnits(const std::string& text) const {
    if (text.empty()) return std::nullopt;
    const auto value = numberFormatter_.parse(text);
    return value ? static_cast<float>(*value) : 0.0f;
}

std::string kivCardParmTimeController::fieldText(Which which) {
    auto obj = object();
    if (!obj) return {};
    // Each case tests the stored time, not the one in units, because conversion could turn -1 into
    // some other number. An undefined time gives an empty text, which lets the field's placeholder
    // show.
    switch (which) {
        case Which::Expected:
            return obj->expectedTime() == parm_time::kUndefined ? std::string() : formatUnits(obj->expectedTimeInUnits());
        case Which::Optimistic:
            return obj->optimisticTime() == parm_time::kUndefined ? std::string() : formatUnits(obj->optimisticTimeInUnits());
        case Which::MostLikely:
            return obj->mostLikelyTime() == parm_time::kUndefined ? std::string() : formatUnits(obj->mostLikelyTimeInUnits());
        case Which::Pessimistic:
            return obj->pessimisticTime() == parm_time::kUndefined ? std::string() : formatUnits(obj->pessimisticTimeInUnits());
    }
    return {};
}

std::string kivCardParmTimeController::bufferText() {
    auto obj = object();
    if (!obj) return {};
    // With no time at all the buffer is no time (the model's formula would give a small
    // negative number of seconds there).
    const bool noTimes = obj->expectedTime() == parm_time::kUndefined && obj->optimisticTime() == parm_time::kUndefined &&
                         obj->mostLikelyTime() == parm_time::kUndefined && obj->pessimisticTime() == parm_time::kUndefined;
    // Both sides are narrowed to float, so a computed buffer that misses -1 by a tiny rounding
    // error, such as -1.00000001, still counts as undefined.
    if (noTimes || static_cast<float>(obj->bufferTime()) == static_cast<float>(parm_time::kUndefined)) return localized("no time");
    return formatUnits(obj->bufferTimeInUnits());
}

// ---- table ----

long kivCardParmTimeController::numberOfRows(TableView&, long section) {
    switch (section) {
        case kEstimationSection: return 2;
        // Three estimate fields, then the buffer at row 3. This count, the row cases in cellForRow
        // and kBufferRow have to change together.
        case kCalculationSection: return 4;
        case kDescriptionSection: return 1;
        default: return 0;
    }
}

std::optional<std::string> kivCardParmTimeController::titleForHeader(TableView&, long section) {
    switch (section) {
        case kEstimationSection: return localized("Estimation of time");
        case kCalculationSection: return localized("Calculation times");
        case kDescriptionSection: return localized("Description");
        default: return std::nullopt;
    }
}

std::optional<double> kivCardParmTimeController::heightForRow(TableView&, const IndexPath& indexPath) {
    // The unit row is taller because it stacks a label (5 to 30) and the control (30 to 65),
    // leaving 8 below.
    if (indexPath.section == kEstimationSection && indexPath.row == 1) return parm_time::kUnitsRowHeight;
    if (indexPath.section == kDescriptionSection) return parm_time::kDescriptionHeight;
    return parm_time::kRowHeight;
}

std::shared_ptr<TableViewCell> kivCardParmTimeController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section == kEstimationSection)
        return indexPath.row == 0 ? fieldCell(tableView, Which::Expected, localized("Expected time")) : unitsCell(tableView);
    if (indexPath.section == kCalculationSection) {
        switch (indexPath.row) {
            case 0: return fieldCell(tableView, Which::Optimistic, localized("Optimistic"));
            case 1: return fieldCell(tableView, Which::MostLikely, localized("Most likely"));
            case 2: return fieldCell(tableView, Which::Pessimistic, localized("Pessimistic"));
            // This is kBufferRow, the row updateTimeFields reloads after an edit.
            default: return bufferCell(tableView);
        }
    }
    return descriptionCell(tableView);
}

// Returns a reference to the member itself, so fieldCell can create the field in place and
// updateTimeFields can see whether it exists yet.
std::shared_ptr<TextField>& kivCardParmTimeController::fieldFor(Which which) {
    switch (which) {
        case Which::Expected: return expectedField_;
        case Which::Optimistic: return optimisticField_;
        case Which::MostLikely: return mostLikelyField_;
        case Which::Pessimistic: break;
    }
    return pessimisticField_;
}

std::shared_ptr<TableViewCell> kivCardParmTimeController::fieldCell(TableView& tableView, Which which,
                                                                    const std::string& title) {
    auto cell = tableView.dequeueReusableCell(parm_time::kFieldCell);
    if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Value1, parm_time::kFieldCell);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    cell->textLabel().setText(title);
    if (auto* detail = cell->detailTextLabel()) detail->setText("");
    auto& content = cell->contentView();
    // One removal is enough: every fill takes out the tagged field before adding one, so a cell
    // holds at most one. The removed field lives on through its member.
    if (auto* left = content.viewWithTag(kFieldTag)) left->removeFromSuperview();

    auto& field = fieldFor(which);
    // Text and look are set once. Later fills only move the field, so a reload does not overwrite
    // what is being typed; updateTimeFields is what refreshes the text.
    if (!field) {
        field = std::make_shared<TextField>();
        field->setText(fieldText(which));
        field->setPlaceholder(localized("no time"));
        field->setFont(platform::gfx::Font::systemFont(20));
        field->setAdjustsFontSizeToFitWidth(true);
        field->setMinimumFontSize(12);
        field->setBorderStyle(platform::ui::TextBorderStyle::RoundedRect);
        field->setTextAlignment(platform::gfx::TextAlignment::Right);
        field->setKeyboardType(platform::ui::KeyboardType::NumbersAndPunctuation);
        field->setTag(kFieldTag);
        // Needs a page already owned by a shared_ptr, which holds by the time rows are built but
        // not in the constructor.
        field->setDelegate(std::dynamic_pointer_cast<platform::ui::TextFieldDelegate>(shared_from_this()));
    }
    const double fieldWidth = platform::ui::Device::isTablet() ? 130 : 110;
    // A cell not laid out yet can have no width, so 320 is assumed: off a tablet the field then
    // starts at 320 - 110 - 7 = 203. The flexible left margin keeps it at the right edge once the
    // cell gets its real width.
    const double contentWidth = content.bounds().width > 0 ? content.bounds().width : 320;
    field->setFrame({contentWidth - fieldWidth - 7, 7, fieldWidth, 30});
    field->setAutoresizingMask(platform::ui::FlexibleLeftMargin | platform::ui::FlexibleHeight);
    content.addSubview(field);
    return cell;
}

std::shared_ptr<TableViewCell> kivCardParmTimeController::unitsCell(TableView& tableView) {
    auto cell = tableView.dequeueReusableCell(parm_time::kUnitsCell);
    if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Default, parm_time::kUnitsCell);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    auto& content = cell->contentView();
    auto* control = dynamic_cast<platform::ui::SegmentedControl*>(content.viewWithTag(kUnitsTag));
    // The label and control are built once per cell and kept on reuse; the lines after this block
    // run on every fill.
    if (control == nullptr) {
        const double width = cell->bounds().width > 0 ? cell->bounds().width : 320;
        auto label = std::make_shared<platform::ui::Label>(platform::Rect{15, 5, width - 30, 25});
        label->setText(localized("Time units"));
        label->setFont(platform::gfx::Font::systemFont(16));
        label->setAutoresizingMask(platform::ui::FlexibleWidth);
        content.addSubview(label);
        const bool shortNames = !platform::ui::Device::isTablet();
        std::vector<std::string> titles;
        // Titles are added in code order, so segment i stands for unit i + 1. unitsChanged and the
        // selection below both rely on that.
        for (long code = TimeUnitSecond; code <= parm_time::kUnitSegments; ++code)
            titles.push_back(kivObject::periodTypeString(static_cast<int32_t>(code), shortNames));
        auto made = std::make_shared<platform::ui::SegmentedControl>(titles, platform::Rect{10, 30, width - 20, 35});
        made->setTag(kUnitsTag);
        made->setAutoresizingMask(platform::ui::FlexibleWidth);
        control = made.get();
        content.addSubview(made);
    }
    // Without this, a reused cell would gather one handler per fill and report a single tap
    // several times. It also keeps the handler detached while the selection is set below.
    control->removeTarget(this, platform::ui::ControlEventValueChanged);
    auto obj = object();
    // Codes start at 1 and segments at 0, so unit 3 selects segment 2.
    const int32_t unit = obj ? obj->timeUnitType() : TimeUnitNone;
    // Weeks have no segment: the control then shows none, and the unit stays as it is.
    control->setSelectedSegmentIndex(unit >= TimeUnitSecond && unit <= parm_time::kUnitSegments
                                         ? unit - 1
                                         : platform::ui::SegmentedControl::kNoSegment);
    control->addTarget(
        this,
        [this](platform::ui::Control& c) {
            unitsChanged(static_cast<platform::ui::SegmentedControl&>(c).selectedSegmentIndex());
        },
        platform::ui::ControlEventValueChanged);
    return cell;
}

std::shared_ptr<TableViewCell> kivCardParmTimeController::bufferCell(TableView& tableView) {
    auto cell = tableView.dequeueReusableCell(parm_time::kBufferCell);
    if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Value1, parm_time::kBufferCell);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    cell->textLabel().setText(localized("Buffer"));
    // Computed on every fill, so reloading the row is all it takes to refresh the buffer.
    if (auto* detail = cell->detailTextLabel()) detail->setText(bufferText());
    return cell;
}

std::shared_ptr<TableViewCell> kivCardParmTimeController::descriptionCell(TableView& tableView) {
    // The content does not depend on the object, so a reused cell is returned as it is.
    if (auto cell = tableView.dequeueReusableCell(parm_time::kDescCell)) return cell;
    auto cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Default, parm_time::kDescCell);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    auto& content = cell->contentView();
    const double width = cell->bounds().width > 0 ? cell->bounds().width : 320;
    auto picture = inspectorArtwork("timeGraph.png");
    // Without a picture the height is 0 and the labels move up to fill the gap, the first one
    // starting at 0 + 5 + 7 = 12.
    const double pictureHeight = picture ? picture->size().height : 0;
    auto image = std::make_shared<platform::ui::ImageView>(platform::Rect{5, 5, width - 10, pictureHeight});
    image->setImage(picture);
    image->setAutoresizingMask(platform::ui::FlexibleWidth);
    content.addSubview(image);
    for (const auto& d : parm_time::kDescLabels) {
        // With a picture 100 high, the last label starts at 100 + 5 + 383 = 488 and ends at 524.
        auto label = std::make_shared<platform::ui::Label>(
            platform::Rect{10, pictureHeight + 5 + d.offset, width - 20, d.height});
        label->setFont(platform::gfx::Font::systemFont(13));
        label->setAutoresizingMask(platform::ui::FlexibleWidth);
        label->setText(localized(d.key));
        if (!d.title) {
            label->setTextColor(platform::gfx::Color::white(0.5));
            // Zero means no line limit, so a long translation wraps within the label's height.
            label->setNumberOfLines(0);
        }
        content.addSubview(label);
    }
    return cell;
}

// ---- editing ----

bool kivCardParmTimeController::textFieldShouldReturn(TextField& field) {
    // Giving up focus ends the editing, and textFieldDidEndEditing then stores the value; nothing
    // is stored here.
    field.resignFirstResponder();
    return true;
}

void kivCardParmTimeController::textFieldDidEndEditing(TextField& field) {
    auto obj = object();
    if (!obj) return;
    const auto typed = parseUnits(field.text());
    // A typed value goes through the InUnits setter, which takes it in the current unit, while an
    // empty text uses the plain setter, so that -1 is stored without conversion. In days, "1.5"
    // passes 1.5 to setExpectedTimeInUnits and "" passes -1 to setExpectedTime.
    const double value = typed ? static_cast<double>(*typed) : parm_time::kUndefined;
    if (&field == expectedField_.get()) {
        if (typed)
            obj->setExpectedTimeInUnits(value);
        else
            obj->setExpectedTime(parm_time::kUndefined);
    } else if (&field == optimisticField_.get()) {
        if (typed)
            obj->setOptimisticTimeInUnits(value);
        else
            obj->setOptimisticTime(parm_time::kUndefined);
    } else if (&field == mostLikelyField_.get()) {
        if (typed)
            obj->setMostLikelyTimeInUnits(value);
        else
            obj->setMostLikelyTime(parm_time::kUndefined);
    } else if (&field == pessimisticField_.get()) {
        if (typed)
            obj->setPessimisticTimeInUnits(value);
        else
            obj->setPessimisticTime(parm_time::kUndefined);
    } else {
        // A field that is not one of the four changes nothing, and the host is not told.
        return;
    }
    updateTimeFields();
}

void kivCardParmTimeController::updateTimeFields() {
    auto obj = object();
    if (!obj) return;
    // All four are refilled, not just the edited one, because setting one time can change others.
    // Fields whose row has not been built are skipped; they read the object when they are made.
    for (auto which : {Which::Expected, Which::Optimistic, Which::MostLikely, Which::Pessimistic})
        if (auto& field = fieldFor(which)) field->setText(fieldText(which));
    // Only the buffer row needs a reload, since the fields got their text directly. Before the
    // view is loaded there is no row to refresh.
    if (isViewLoaded()) tableView().reloadRows({{kCalculationSection, kBufferRow}}, platform::ui::RowAnimation::Fade);
    // Comes last, so the host is told after the page already shows the object's new values.
    if (auto host = kivDelegate()) host->objectChanged();
}

void kivCardParmTimeController::unitsChanged(long segment) {
    auto obj = object();
    // Also filters out an index that matches no segment: 5 is accepted and becomes unit 6, while
    // -1 and 6 are ignored.
    if (!obj || segment < 0 || segment >= parm_time::kUnitSegments) return;
    obj->setTimeUnitType(static_cast<int32_t>(segment + 1));
    updateTimeFields();
}

void kivCardParmTimeController::viewWillDisappear(bool animated) {
    // Runs before the base class call, so the pending value is stored and reported first. Fields
    // that were not built or have no focus are passed over, so leaving without an open edit
    // reports nothing.
    for (auto* field : {expectedField_.get(), optimisticField_.get(), pessimisticField_.get(), mostLikelyField_.get()})
        if (field != nullptr && field->isFirstResponder()) field->resignFirstResponder();
    TableViewController::viewWillDisappear(animated);
}
