/*
 * Shows the delegate's edited report as a table of three sections (name, structure, fields) and
 * writes each edit straight back to it. The report is fetched again through report() in each
 * callback, so the table empties once the delegate or its report is gone. Field rows start two
 * rows down in their section, below the picker row and a thin separator, and the callbacks that
 * touch fields convert between row and list index with kFirstFieldRow. Changes arrive as row taps,
 * deletions, moves or the end of name editing, and each sets the report's save flag.
 */
#include "reports/kivReportEditViewController.h"

#include <algorithm>

#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "reports/kivReportDescription.h"
#include "reports/kivReportFieldEditViewController.h"
#include "reports/kivReportSelectFieldsViewController.h"

using namespace platform::ui;

namespace reportedit {

// These texts are keys for localized(), which is called where they are shown.
constexpr const char* kTitle = "Edit report";
constexpr const char* kPlaceholder = "Enter report name";
constexpr const char* kSelectFields = "Select fields";
// Indexed by section number, so the order must follow kNameSection, kStructureSection and
// kFieldsSection.
constexpr const char* kHeaders[] = {"Name", "Structure", "Fields"};
// Row t of the structure section is structure type t.
constexpr const char* kStructures[][2] = {{"Diagram report", "Diagram report detail"},
                                          {"Plain report", "Plain report detail"},
                                          {"Tree report", "Tree report detail"},
                                          {"Gantt tree report", "Gantt tree report detail"}};
// Must match the number of kStructures entries: it gives the section its row count and bounds the
// lookup in cellForRow.
constexpr long kStructureRows = 4;
constexpr double kRowHeight = 45, kSeparatorHeight = 7, kNameInset = 10, kNameFontSize = 18;

}  // namespace reportedit

// The base is built before kivDelegate_, so the root controller is given the constructor's
// parameter, not the member, which does not exist yet at that point.
kivReportEditViewController::kivReportEditViewController(std::weak_ptr<kivReportEditDelegate> delegate)
    : NavigationController(std::make_shared<kivReportEditRootViewController>(delegate)), kivDelegate_(delegate) {}

kivReportEditRootViewController::kivReportEditRootViewController(std::weak_ptr<kivReportEditDelegate> delegate)
    : TableViewController(TableViewStyle::Grouped), kivDelegate_(std::move(delegate)) {
    setTitle(platform::localized(reportedit::kTitle));
    // The button's handler captures a weak pointer, so the button does not keep the delegate
    // alive; with the delegate gone, a press does nothing.
    std::weak_ptr<kivReportEditDelegate> weak = kivDelegate_;
    navigationItem().setLeftBarButtonItem(BarButtonItem::system(SystemItem::Stop, [weak](BarButtonItem&) {
        if (auto d = weak.lock()) d->dismissReportEditing();
    }));
}

// Null when the delegate is gone or has no edited report. The caller's shared pointer keeps the
// report alive for the length of its callback.
std::shared_ptr<kivReportDescription> kivReportEditRootViewController::report() const {
    auto d = kivDelegate();
    return d ? d->editedReport() : nullptr;
}

long kivReportEditRootViewController::fieldCount() const {
    auto r = report();
    return r ? static_cast<long>(r->fields().size()) : 0;
}

// A field named "Total" with a non-zero format that skips rows when empty gives "Total [f] [s-]".
// Markers keep this order and can all appear together.
std::string kivReportEditRootViewController::fieldRowText(const kivReportField& field) {
    std::string text = field.fieldName();
    if (field.format() != 0) text += " [f]";
    if (field.isSkipRowWhenEmpty()) text += " [s-]";
    if (field.isSkipRowWhenPresent()) text += " [s+]";
    return text;
}

void kivReportEditRootViewController::viewDidLoad() {
    TableViewController::viewDidLoad();
    // The table stays in editing mode for as long as the screen lives, which is what offers the
    // insert, delete and move controls.
    setEditing(true, false);
    // Taps must still reach didSelectRow while editing, since choosing a structure and opening a
    // field both depend on them.
    tableView().setAllowsSelectionDuringEditing(true);
}

void kivReportEditRootViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    // The pushed screens change the report: show their changes.
    tableView().reloadData();
}

// Without a report there are no sections at all, so no headers or rows are asked for.
long kivReportEditRootViewController::numberOfSections(TableView&) { return report() ? 3 : 0; }

long kivReportEditRootViewController::numberOfRows(TableView&, long section) {
    if (!report()) return 0;
    switch (section) {
        case kNameSection: return 1;
        case kStructureSection: return reportedit::kStructureRows;
        // The picker row and the separator come on top of the fields: 5 fields make 7 rows, and an
        // empty report still shows 2.
        case kFieldsSection: return fieldCount() + kFirstFieldRow;
        default: return 0;
    }
}

std::optional<std::string> kivReportEditRootViewController::titleForHeader(TableView&, long section) {
    // Keeps the index inside the three entries of kHeaders.
    if (section < 0 || section > kFieldsSection) return std::nullopt;
    return platform::localized(reportedit::kHeaders[section]);
}

std::optional<double> kivReportEditRootViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section == kFieldsSection && indexPath.row == kSeparatorRow) return reportedit::kSeparatorHeight;
    return reportedit::kRowHeight;
}

std::shared_ptr<TableViewCell> kivReportEditRootViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto r = report();
    if (indexPath.section == kNameSection) {
        auto cell = tableView.dequeueReusableCell(ReportNameCellIdentifier);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, ReportNameCellIdentifier);
        cell->setSelectionStyle(CellSelectionStyle::None);
        // The text field is made once and outlives the cells, so its delegate and look are set a
        // single time.
        if (!nameEdit_) {
            nameEdit_ = std::make_shared<TextField>();
            nameEdit_->setTag(kNameTag);
            nameEdit_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
            nameEdit_->setBackgroundColor(platform::gfx::Color::clear());
            nameEdit_->setFont(platform::gfx::Font::boldSystemFont(reportedit::kNameFontSize));
            nameEdit_->setPlaceholder(platform::localized(reportedit::kPlaceholder));
            // The aliasing shared_ptr points at the TextFieldDelegate base but shares this
            // controller's ownership count. It needs the controller to be held by a shared_ptr
            // already, so this could not run in the constructor.
            nameEdit_->setDelegate(std::shared_ptr<TextFieldDelegate>(shared_from_this(), static_cast<TextFieldDelegate*>(this)));
        }
        // The one name field moves into whichever cell shows the name.
        if (auto* old = cell->contentView().viewWithTag(kNameTag); old && old != nameEdit_.get()) old->removeFromSuperview();
        // The inset is taken from both sides: a 300 by 45 content view gives a 280 by 25 field. A
        // view narrower or lower than 20 gives 0 instead of a negative size.
        const platform::Rect b = cell->contentView().bounds();
        const double in = reportedit::kNameInset;
        nameEdit_->setFrame({in, in, std::max(b.width - 2 * in, 0.0), std::max(b.height - 2 * in, 0.0)});
        // Each build of the row reloads the text from the report; a report without a name shows an
        // empty field.
        nameEdit_->setText(r ? r->name().value_or("") : std::string());
        if (nameEdit_->superview() != &cell->contentView()) cell->contentView().addSubview(nameEdit_);
        return cell;
    }
    if (indexPath.section == kStructureSection) {
        auto cell = tableView.dequeueReusableCell(ReportStructureCellIdentifier);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Subtitle, ReportStructureCellIdentifier);
        cell->setSelectionStyle(CellSelectionStyle::None);
        // The clamp keeps the lookup within the four kStructures entries whatever row is asked
        // for.
        const auto t = static_cast<size_t>(std::clamp(indexPath.row, 0L, reportedit::kStructureRows - 1));
        cell->textLabel().setText(platform::localized(reportedit::kStructures[t][0]));
        if (auto* detail = cell->detailTextLabel()) detail->setText(platform::localized(reportedit::kStructures[t][1]));
        // A stored type outside 0 to 3 matches no row, so no checkmark is shown.
        const bool current = r && r->structType() == static_cast<int32_t>(t);
        // Both accessories are set because the table is in editing mode, and None is set
        // explicitly because a reused cell may still carry a checkmark from another row.
        cell->setAccessoryType(current ? AccessoryType::Checkmark : AccessoryType::None);
        cell->setEditingAccessoryType(current ? AccessoryType::Checkmark : AccessoryType::None);
        return cell;
    }
    // From here on the row belongs to the fields section, the other two having returned above.
    if (indexPath.row == kSeparatorRow) {
        auto cell = tableView.dequeueReusableCell(ReportSeparatorCellIdentifier);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, ReportSeparatorCellIdentifier);
        cell->setSelectionStyle(CellSelectionStyle::None);
        return cell;
    }
    auto cell = tableView.dequeueReusableCell(ReportFieldCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, ReportFieldCellIdentifier);
    cell->setSelectionStyle(CellSelectionStyle::Blue);
    cell->setEditingAccessoryType(AccessoryType::DisclosureIndicator);
    // Row 0 opens the picker; a later row shows the field two places lower in the list, so row 2
    // shows fields()[0] and row 5 shows fields()[3].
    if (indexPath.row == kSelectFieldsRow) {
        cell->textLabel().setText(platform::localized(reportedit::kSelectFields));
    } else if (r && indexPath.row - kFirstFieldRow < fieldCount()) {
        cell->textLabel().setText(fieldRowText(*r->fields()[static_cast<size_t>(indexPath.row - kFirstFieldRow)]));
    }
    return cell;
}

// The name, the structure rows and the separator get no editing control.
bool kivReportEditRootViewController::canEditRow(TableView&, const IndexPath& indexPath) {
    return indexPath.section == kFieldsSection && indexPath.row != kSeparatorRow;
}

// The picker row gets the insert control and field rows get the delete control; commitEditingStyle
// acts on the same split.
CellEditingStyle kivReportEditRootViewController::editingStyleForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section != kFieldsSection || indexPath.row == kSeparatorRow) return CellEditingStyle::None;
    return indexPath.row == kSelectFieldsRow ? CellEditingStyle::Insert : CellEditingStyle::Delete;
}

void kivReportEditRootViewController::commitEditingStyle(TableView& tableView, CellEditingStyle style,
                                                         const IndexPath& indexPath) {
    auto r = report();
    if (!r || indexPath.section != kFieldsSection) return;
    // Insert adds no row itself: it opens the picker, and viewWillAppear reloads the table on
    // return.
    if (style == CellEditingStyle::Insert) {
        selectFields();
        return;
    }
    const long index = indexPath.row - kFirstFieldRow;
    if (style != CellEditingStyle::Delete || index < 0 || index >= fieldCount()) return;
    // The field leaves the list before its row leaves the table, so numberOfRows already reports
    // the smaller count when the table updates.
    r->fields().erase(r->fields().begin() + index);
    r->setIsNeedSave(true);
    tableView.deleteRows({indexPath}, RowAnimation::Fade);
}

bool kivReportEditRootViewController::canMoveRow(TableView&, const IndexPath& indexPath) {
    return indexPath.section == kFieldsSection && indexPath.row >= kFirstFieldRow;
}

// Holds a dragged field among the field rows. With 3 fields these are rows 2 to 4: a drop on row 0
// or in an earlier section lands on row 2, and one in a later section on row 4.
IndexPath kivReportEditRootViewController::targetIndexPathForMove(TableView&, const IndexPath&, const IndexPath& proposed) {
    // With no fields the sum would give 1; raising it to kFirstFieldRow keeps the clamp's upper
    // bound from falling below its lower one.
    const long last = std::max(fieldCount() + kFirstFieldRow - 1, kFirstFieldRow);
    if (proposed.section < kFieldsSection) return {kFieldsSection, kFirstFieldRow};
    if (proposed.section > kFieldsSection) return {kFieldsSection, last};
    return {kFieldsSection, std::clamp(proposed.row, kFirstFieldRow, last)};
}

void kivReportEditRootViewController::moveRow(TableView&, const IndexPath& from, const IndexPath& to) {
    auto r = report();
    const long n = fieldCount();
    const long src = from.row - kFirstFieldRow;
    if (!r || src < 0 || src >= n) return;
    // n is at least 1 here, because src passed the check above, so the clamp's range is valid.
    const long dst = std::clamp(to.row - kFirstFieldRow, 0L, n - 1);
    auto field = r->fields()[static_cast<size_t>(src)];
    // The target index counts positions in the finished list, so erasing comes before inserting.
    // Moving row 2 to row 4 in A B C D gives src 0 and dst 2: the erase leaves B C D, the insert
    // makes B C A D. A dst of n - 1 appends.
    r->fields().erase(r->fields().begin() + src);
    r->fields().insert(r->fields().begin() + dst, field);
    r->setIsNeedSave(true);
}

void kivReportEditRootViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    auto r = report();
    if (!r) return;
    if (indexPath.section == kStructureSection) {
        // The row number is stored as the structure type, so the row order in kStructures fixes
        // the stored values.
        r->setStructType(static_cast<int32_t>(indexPath.row));
        r->setIsNeedSave(true);
        // All the structure rows are reloaded, since the checkmark leaves one row and appears on
        // another.
        std::vector<IndexPath> rows;
        for (long t = 0; t < reportedit::kStructureRows; ++t) rows.push_back({kStructureSection, t});
        tableView.reloadRows(rows, RowAnimation::None);
        return;
    }
    if (indexPath.section != kFieldsSection) return;
    if (indexPath.row == kSelectFieldsRow) {
        selectFields();
        return;
    }
    const long index = indexPath.row - kFirstFieldRow;
    if (index < 0 || index >= fieldCount()) return;
    // The flag is set before the field editor opens, so a tap on a field counts as a change
    // whatever happens there.
    r->setIsNeedSave(true);
    if (auto editor = kivReportFieldEditViewController::initWithField(r->fields()[static_cast<size_t>(index)])) {
        if (auto* nav = navigationController()) nav->pushViewController(editor, true);
    }
}

void kivReportEditRootViewController::selectFields() {
    // The picker gets the same weak delegate and so reaches the same edited report.
    auto picker = std::make_shared<kivReportSelectFieldsViewController>(kivDelegate_);
    if (auto* nav = navigationController()) nav->pushViewController(picker, true);
}

// The name is written when editing ends, not with each keystroke; without a report the text is
// dropped.
void kivReportEditRootViewController::textFieldDidEndEditing(TextField& field) {
    auto r = report();
    if (!r) return;
    r->setName(field.text());
    r->setIsNeedSave(true);
}

bool kivReportEditRootViewController::textFieldShouldReturn(TextField& field) {
    // Giving up focus ends editing, which brings textFieldDidEndEditing and so stores the name.
    field.resignFirstResponder();
    return false;
}
