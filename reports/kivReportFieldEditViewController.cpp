/*
 * Builds a grouped table that edits one report column in place. The field class decides the
 * layout: it fixes how many sections there are, where the skip section sits and which kind of row
 * fills the format section. cellForRow sends format rows to formatCell, which picks a switch,
 * segment or unit row; the two cell builders then create or reuse a cell and attach a callback.
 * Each callback reads the field's current format, replaces its own bits through the static helpers
 * and stores the result, so neighbouring settings survive. Unit rows have no control and are
 * handled by didSelectRow.
 */
#include "reports/kivReportFieldEditViewController.h"

#include "core/Vocabulary.h"
#include "core/kivObject.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/views/Label.h"

using namespace platform::ui;

namespace fieldedit {

// The format section's rows of one switch-only class: title and bit.
struct SwitchRow {
    // A localisation key, translated when the row is built.
    const char* title;
    int64_t bit;
};
// The lists are static, so the returned reference stays valid after the call. Their order is the
// row order on screen, and both the row count and the cells come from them, so adding an entry
// here is enough to add a row.
const std::vector<SwitchRow>& switchRows(int32_t fieldClass) {
    static const std::vector<SwitchRow> none;
    static const std::vector<SwitchRow> description{{"Don't merge", ReportFormatDontMerge}};
    static const std::vector<SwitchRow> workResources{{"Use short name", ReportFormatShortNames},
                                                      {"Assignment mode", ReportFormatAddMode},
                                                      {"Work units", ReportFormatUnits},
                                                      {"Lines list", ReportFormatOnePerLine}};
    // One bit can carry a different title per class: ReportFormatShortNames is "Skip name" here
    // but "Use short name" for classes 5 and 7.
    static const std::vector<SwitchRow> materials{{"Skip name", ReportFormatShortNames}, {"Lines list", ReportFormatOnePerLine}};
    static const std::vector<SwitchRow> locations{{"Use short name", ReportFormatShortNames}, {"Roles", ReportFormatUnits}};
    switch (fieldClass) {
        case 4: return description;
        case 5: return workResources;
        case 6: return materials;
        case 7: return locations;
        default: return none;
    }
}

constexpr long kUnitRows = 7;  // the object's own unit, then seconds to years (no weeks)
// The taller row fits a label above the segments: they start at 30 and are 35 high, so they end at
// 65 and leave 8 of the 73 below them.
constexpr double kRowHeight = 45, kSegmentRowHeight = 73;
constexpr double kSide = 10, kLabelTop = 5, kLabelHeight = 25, kSegmentTop = 30, kSegmentHeight = 35;
constexpr double kSwitchRight = 5, kSwitchTop = 7;

}  // namespace fieldedit

std::shared_ptr<kivReportFieldEditViewController> kivReportFieldEditViewController::initWithField(
    std::shared_ptr<kivReportField> field) {
    // Building a row dereferences the field unchecked, so no controller is made without one.
    if (!field) return nullptr;
    return std::make_shared<kivReportFieldEditViewController>(std::move(field));
}

kivReportFieldEditViewController::kivReportFieldEditViewController(std::shared_ptr<kivReportField> field)
    : TableViewController(TableViewStyle::Grouped), field_(std::move(field)) {
    setTitle(field_ ? field_->fieldName() : std::string());
}

int32_t kivReportFieldEditViewController::fieldClass() const {
    return field_ ? kivReportField::fieldClass(field_->fieldType()) : 0;
}

// ---- format values ----

long kivReportFieldEditViewController::dateStyleSegment(int64_t f) {
    // The tests run in order, so the "none" bit wins if several are set. With none of the three
    // bits set the answer is 1, "Short", which is therefore what a new column with format 0 shows.
    if (f & ReportFormatDateNone) return 0;
    if (f & ReportFormatDateMedium) return 2;
    if (f & ReportFormatDateLong) return 3;
    return 1;
}

long kivReportFieldEditViewController::timeStyleSegment(int64_t f) {
    if (f & ReportFormatTimeNone) return 0;
    if (f & ReportFormatTimeMedium) return 2;
    if (f & ReportFormatTimeLong) return 3;
    return 1;
}

long kivReportFieldEditViewController::idTypeSegment(int64_t f) {
    // List order wins if both bits are set; with neither, segment 0, the UID, is shown.
    if (f & ReportFormatRefListOrder) return 1;
    if (f & ReportFormatRefWBS) return 2;
    return 0;
}

int64_t kivReportFieldEditViewController::withDateStyle(int64_t f, long segment) {
    // All three style bits are cleared before one is set, otherwise going from medium to long
    // would leave both and dateStyleSegment would still answer medium. Bits outside this group,
    // such as the time style, are kept.
    f &= ~static_cast<int64_t>(ReportFormatDateNone | ReportFormatDateMedium | ReportFormatDateLong);
    // The position in this array is the segment number and must mirror dateStyleSegment. "Short"
    // has no bit of its own, hence the 0 at index 1.
    static constexpr int64_t bits[] = {ReportFormatDateNone, 0, ReportFormatDateMedium, ReportFormatDateLong};
    // A segment outside 0 to 3, such as -1, adds no bit, so the result reads back as "Short".
    return segment >= 0 && segment < 4 ? f | bits[segment] : f;
}

int64_t kivReportFieldEditViewController::withTimeStyle(int64_t f, long segment) {
    // Works like withDateStyle on the time group, leaving the date bits as they were.
    f &= ~static_cast<int64_t>(ReportFormatTimeNone | ReportFormatTimeMedium | ReportFormatTimeLong);
    static constexpr int64_t bits[] = {ReportFormatTimeNone, 0, ReportFormatTimeMedium, ReportFormatTimeLong};
    return segment >= 0 && segment < 4 ? f | bits[segment] : f;
}

int64_t kivReportFieldEditViewController::withIdType(int64_t f, long segment) {
    f &= ~static_cast<int64_t>(ReportFormatRefWBS | ReportFormatRefListOrder);
    // Index 0 is the UID, which is stored as the absence of both bits; the order must match
    // idTypeSegment.
    static constexpr int64_t bits[] = {0, ReportFormatRefListOrder, ReportFormatRefWBS};
    return segment >= 0 && segment < 3 ? f | bits[segment] : f;
}

// Touches the given bit alone: with format 5, switching bit 4 off gives 1, and switching it on
// again gives 5.
int64_t kivReportFieldEditViewController::withBit(int64_t f, int64_t bit, bool on) { return on ? f | bit : f & ~bit; }

// ---- the table ----

long kivReportFieldEditViewController::numberOfSections(TableView&) { return fieldClass() != 0 ? 2 : 1; }

long kivReportFieldEditViewController::numberOfRows(TableView&, long section) {
    // Tested before the field class, because for class 0 the skip section is section 0 and there
    // are no format rows to count.
    if (section == skipSection()) return 2;
    switch (fieldClass()) {
        case 1: return 2;
        case 2: return fieldedit::kUnitRows;
        case 3: return 1;
        // Classes 4 to 7 take their count from the switch lists: one row for class 4, four for
        // class 5 and two each for 6 and 7.
        default: return static_cast<long>(fieldedit::switchRows(fieldClass()).size());
    }
}

std::optional<std::string> kivReportFieldEditViewController::titleForHeader(TableView&, long section) {
    if (section == skipSection()) return platform::localized("Skip row");
    if (fieldClass() == 2) return platform::localized("Time units");
    return std::nullopt;
}

std::optional<std::string> kivReportFieldEditViewController::titleForFooter(TableView&, long section) {
    if (section == skipSection()) return platform::localized("Skip row when this field is empty or filled.");
    return std::nullopt;
}

std::optional<double> kivReportFieldEditViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    // Classes 1 and 3 are the ones formatCell builds with segmentCell, so they need the taller
    // row; a new segmented class has to be added here as well.
    const bool segmented = fieldClass() == 1 || fieldClass() == 3;
    return indexPath.section != skipSection() && segmented ? fieldedit::kSegmentRowHeight : fieldedit::kRowHeight;
}

std::shared_ptr<TableViewCell> kivReportFieldEditViewController::switchCell(TableView& tableView, const std::string& title,
                                                                            bool on, std::function<void(bool)> changed) {
    // Skip rows and format switches share one identifier, so a reused cell may come from a
    // different row. Only the toggle's creation and placing sit inside the if; text, state and
    // callback are set again on every call.
    auto cell = tableView.dequeueReusableCell(ReportSwitchCellIdentifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, ReportSwitchCellIdentifier);
        auto toggle = std::make_shared<Switch>();
        toggle->setTag(kSwitchTag);
        toggle->sizeToFit();
        const platform::Rect b = cell->contentView().bounds();
        const auto f = toggle->frame();
        // The toggle is placed from the right edge of the content view, and the flexible left
        // margin keeps it there when the cell changes width.
        toggle->setFrame({b.width - f.width - fieldedit::kSwitchRight, fieldedit::kSwitchTop, f.width, f.height});
        toggle->setAutoresizingMask(FlexibleLeftMargin);
        cell->contentView().addSubview(toggle);
    }
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->textLabel().setText(title);
    cell->textLabel().setFont(platform::gfx::Font::boldSystemFont(17));
    cell->textLabel().setAdjustsFontSizeToFitWidth(false);
    auto* toggle = static_cast<Switch*>(cell->contentView().viewWithTag(kSwitchTag));
    // The callback of the row that used this cell before has to go first; if it stayed, one flip
    // would also write that row's setting.
    toggle->removeTarget(this, ControlEventValueChanged);
    toggle->setOn(on);
    // The callback is captured by value because it runs long after this call has returned.
    toggle->addTarget(this, [changed](Control& c) { changed(static_cast<Switch&>(c).isOn()); }, ControlEventValueChanged);
    return cell;
}

std::shared_ptr<TableViewCell> kivReportFieldEditViewController::segmentCell(TableView& tableView, const char* identifier,
                                                                             const std::string& title,
                                                                             const std::vector<std::string>& choices,
                                                                             long selected, std::function<void(long)> changed) {
    auto cell = tableView.dequeueReusableCell(identifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, identifier);
        // A content view narrower than both side margins gives width 0 instead of a negative one.
        const double w = std::max(cell->contentView().bounds().width - 2 * fieldedit::kSide, 0.0);
        auto label = std::make_shared<Label>(platform::Rect{fieldedit::kSide, fieldedit::kLabelTop, w, fieldedit::kLabelHeight});
        // The label gets tag 13 and the segments tag 3, so each can be found again in a reused
        // cell.
        label->setTag(kSegmentTag + 10);
        label->setFont(platform::gfx::Font::boldSystemFont(18));
        label->setBackgroundColor(platform::gfx::Color::clear());
        label->setAutoresizingMask(FlexibleWidth);
        cell->contentView().addSubview(label);
        auto segments = std::make_shared<SegmentedControl>(
            std::vector<std::string>{}, platform::Rect{fieldedit::kSide, fieldedit::kSegmentTop, w, fieldedit::kSegmentHeight});
        segments->setTag(kSegmentTag);
        segments->setAutoresizingMask(FlexibleWidth);
        cell->contentView().addSubview(segments);
    }
    cell->setSelectionStyle(CellSelectionStyle::None);
    static_cast<Label*>(cell->contentView().viewWithTag(kSegmentTag + 10))->setText(title);
    auto* segments = static_cast<SegmentedControl*>(cell->contentView().viewWithTag(kSegmentTag));
    segments->removeTarget(this, ControlEventValueChanged);
    // The segments are rebuilt on each call because the time style and identifier rows share a
    // cell identifier but have four and three choices.
    segments->removeAllSegments();
    for (size_t i = 0; i < choices.size(); ++i) segments->insertSegment(choices[i], static_cast<long>(i));
    // Must follow the insertions, since the index refers to the segments just added.
    segments->setSelectedSegmentIndex(selected);
    segments->addTarget(this, [changed](Control& c) { changed(static_cast<SegmentedControl&>(c).selectedSegmentIndex()); },
                        ControlEventValueChanged);
    return cell;
}

std::shared_ptr<TableViewCell> kivReportFieldEditViewController::formatCell(TableView& tableView, long row) {
    auto f = field_;
    // This copy serves only to show the current state. The callbacks call f->format() again when
    // they run; using this copy there would undo a change made through another row since the cell
    // was built, such as a time style chosen before a date style.
    const int64_t format = f->format();
    auto loc = [](const char* key) { return platform::localized(key); };
    switch (fieldClass()) {
        case 1:
            if (row == 0) {
                return segmentCell(tableView, ReportTimeStyleCellIdentifier, loc("Time style"),
                                   {loc("No time"), loc("Short"), loc("Medium"), loc("Long")}, timeStyleSegment(format),
                                   [f](long s) { f->setFormat(withTimeStyle(f->format(), s)); });
            }
            return segmentCell(tableView, ReportDateStyleCellIdentifier, loc("Date style"),
                               {loc("No date"), loc("Short"), loc("Medium"), loc("Long")}, dateStyleSegment(format),
                               [f](long s) { f->setFormat(withDateStyle(f->format(), s)); });
        // For this class the format is one whole number, not a set of bits: the row number is the
        // stored value.
        case 2: {
            auto cell = tableView.dequeueReusableCell(ReportUnitCellIdentifier);
            if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Value1, ReportUnitCellIdentifier);
            cell->setSelectionStyle(CellSelectionStyle::None);
            const auto unit = static_cast<int32_t>(row);
            // Row 0 stands for the default unit and has its own text; rows 1 to 6 are passed on as
            // the unit number.
            cell->textLabel().setText(row == 0 ? loc("Default units") : kivObject::periodTypeString(unit, false));
            if (auto* detail = cell->detailTextLabel()) detail->setText(row == 0 ? std::string() : kivObject::periodTypeString(unit, true));
            // The whole value is compared, so a format outside 0 to 6 leaves every row without a
            // checkmark.
            cell->setAccessoryType(format == row ? AccessoryType::Checkmark : AccessoryType::None);
            return cell;
        }
        case 3:
            return segmentCell(tableView, ReportTimeStyleCellIdentifier, loc("Identificator type"),
                               {loc("UID type"), loc("Order numb."), loc("WBS")}, idTypeSegment(format),
                               [f](long s) { f->setFormat(withIdType(f->format(), s)); });
        default: {
            const auto& rows = fieldedit::switchRows(fieldClass());
            // at() throws for a row beyond the list; numberOfRows counts the same list, so the
            // table's own rows stay within it.
            const auto& r = rows.at(static_cast<size_t>(row));
            const int64_t bit = r.bit;
            return switchCell(tableView, loc(r.title), (format & bit) != 0,
                              [f, bit](bool on) { f->setFormat(withBit(f->format(), bit, on)); });
        }
    }
}

std::shared_ptr<TableViewCell> kivReportFieldEditViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section != skipSection()) return formatCell(tableView, indexPath.row);
    // The callbacks hold the field itself through this shared pointer. The two skip rules are
    // stored separately: switching one on does not switch the other off.
    auto f = field_;
    if (indexPath.row == 0) {
        return switchCell(tableView, platform::localized("Skip when empty"), f->isSkipRowWhenEmpty(),
                          [f](bool on) { f->setIsSkipRowWhenEmpty(on); });
    }
    return switchCell(tableView, platform::localized("Skip when filled"), f->isSkipRowWhenPresent(),
                      [f](bool on) { f->setIsSkipRowWhenPresent(on); });
}

void kivReportFieldEditViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    // Only unit rows respond to a tap; the other rows change through the control inside them.
    if (fieldClass() != 2 || indexPath.section == skipSection()) return;
    tableView.deselectRow(indexPath, true);
    // Overwrites the whole format: tapping row 3 stores 3, whatever was there before.
    field_->setFormat(indexPath.row);
    // The whole section is redrawn so that the checkmark leaves the old row as well as appearing
    // on the new one.
    tableView.reloadSections({indexPath.section}, RowAnimation::None);
}
