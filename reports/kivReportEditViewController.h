/*
 * Splits the editor into an outer navigation controller, which only creates the root screen and
 * holds the delegate, and a table controller that does the editing. The table and the name field
 * drive the root screen through their callbacks; it keeps no copy of the report and reaches it
 * through the delegate. The section and row constants are the layout that these callbacks agree
 * on.
 */
#pragma once
// The report editor: a navigator over the editor screen, which pushes the field picker and
// the field format editor. Every change is made in place on the delegate's edited report and
// marks it for saving; nothing is undone on closing (the stop button alone closes it). The
// report list itself is stored when the report screen saves the reports.
#include <memory>
#include <string>

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/text/TextField.h"
#include "reports/kivReportDelegates.h"

class kivReportField;

// One identifier per kind of cell, so that reuse never hands back a cell built for another kind:
// structure cells need the subtitle style for their detail text, and name cells may hold the text
// field.
inline constexpr const char* ReportNameCellIdentifier = "CellIdentifierReportName";
inline constexpr const char* ReportStructureCellIdentifier = "CellIdentifierReportStructure";
inline constexpr const char* ReportSeparatorCellIdentifier = "CellIdentifierSeparator";
inline constexpr const char* ReportFieldCellIdentifier = "CellIdentifierReportField";

class kivReportEditRootViewController : public platform::ui::TableViewController,
                                        public platform::ui::TextFieldDelegate {
public:
    // Marks the name field so that cellForRow can find and remove a different one left in a reused
    // cell.
    static constexpr int kNameTag = 3;
    // Section numbers also index the header titles, and kFieldsSection doubles as the last valid
    // section.
    static constexpr long kNameSection = 0, kStructureSection = 1, kFieldsSection = 2;
    // A field's list index is its row minus kFirstFieldRow: row 4 is field 2. A new fixed row
    // above the fields means raising this constant.
    static constexpr long kSelectFieldsRow = 0, kSeparatorRow = 1, kFirstFieldRow = 2;

    explicit kivReportEditRootViewController(std::weak_ptr<kivReportEditDelegate> delegate);

    std::shared_ptr<kivReportEditDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    // Looked up on each call and possibly null, so callers check it before use.
    std::shared_ptr<kivReportDescription> report() const;
    platform::ui::TextField& nameEdit() { return *nameEdit_; }
    // Reached both by a tap on the picker row and by its insert control.
    void selectFields();
    // The field row's text: the name and the " [f]", " [s-]", " [s+]" markers.
    static std::string fieldRowText(const kivReportField& field);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    bool canEditRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    platform::ui::CellEditingStyle editingStyleForRow(platform::ui::TableView& tableView,
                                                      const platform::ui::IndexPath& indexPath) override;
    void commitEditingStyle(platform::ui::TableView& tableView, platform::ui::CellEditingStyle style,
                            const platform::ui::IndexPath& indexPath) override;
    bool canMoveRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    // Steers a drag before the drop; moveRow then does the reordering and clamps the target again
    // itself.
    platform::ui::IndexPath targetIndexPathForMove(platform::ui::TableView& tableView, const platform::ui::IndexPath& from,
                                                   const platform::ui::IndexPath& proposed) override;
    void moveRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& from,
                 const platform::ui::IndexPath& to) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

private:
    // 0 when there is no report, so index checks against it fail without a separate null test.
    long fieldCount() const;

    // Weak, so the editor does not keep the screen that opened it alive.
    std::weak_ptr<kivReportEditDelegate> kivDelegate_;
    // Null until cellForRow first builds the name row; the same field is then moved between cells.
    std::shared_ptr<platform::ui::TextField> nameEdit_;
};

class kivReportEditViewController : public platform::ui::NavigationController {
public:
    // initWithEditDelegate:
    explicit kivReportEditViewController(std::weak_ptr<kivReportEditDelegate> delegate);
    // Null once the delegate is gone.
    std::shared_ptr<kivReportEditDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::weak_ptr<kivReportEditDelegate> kivDelegate_;
};
