#pragma once
// The form of the new-project wizard: section 0 the project's name, 1 the targets then "Add
// target", 2 the initial resources then "Add Resource". Always editing: delete controls on the
// entries, insert controls on the add rows. A text field's cell content carries the row's tag
// (0 the name, 100 + row a target, 200 + row a resource), which says where its text goes when
// editing ends.
#include <memory>

#include "navigation/kivProjectCreateData.h"
#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/text/TextField.h"

class RootScreen;

class kivNewProjectRootController : public platform::ui::TableViewController, public platform::ui::TextFieldDelegate {
public:
    static constexpr double kRowHeight = 45;
    static constexpr int kNameTag = 0;
    static constexpr int kTargetTag = 100;
    static constexpr int kResourceTag = 200;
    // The tag of the text field inside its cell's content.
    static constexpr int kFieldTag = 7;

    kivNewProjectRootController();
    static std::shared_ptr<kivNewProjectRootController> initWithDelegate(const std::shared_ptr<RootScreen>& delegate);

    kivProjectCreateData& projectData() { return *projectData_; }
    std::shared_ptr<RootScreen> kivDelegate() const { return kivDelegate_.lock(); }

    void dismiss();
    void createProject();
    void addNewTarget();
    void addNewResource();

    void loadView() override;
    long numberOfSections(platform::ui::TableView&) override { return 3; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                             const platform::ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    bool supportsCommit() const override { return true; }
    void commitEditingStyle(platform::ui::TableView& tableView, platform::ui::CellEditingStyle style,
                            const platform::ui::IndexPath& indexPath) override;
    std::optional<double> heightForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override {
        return kRowHeight;
    }
    platform::ui::CellEditingStyle editingStyleForRow(platform::ui::TableView& tableView,
                                                      const platform::ui::IndexPath& indexPath) override;
    bool shouldIndentWhileEditing(platform::ui::TableView&, const platform::ui::IndexPath& indexPath) override {
        return indexPath.section != 0;
    }
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

private:
    bool isAddRow(const platform::ui::IndexPath& indexPath);
    // A row just added is in edit with all its text selected, so that what is typed next
    // names the entry (the first target comes named like the project).
    void editAddedRow(const platform::ui::IndexPath& indexPath);
    // The name row's field, when its cell is on screen.
    platform::ui::TextField* nameField();

    std::unique_ptr<kivProjectCreateData> projectData_;
    std::weak_ptr<RootScreen> kivDelegate_;
};
