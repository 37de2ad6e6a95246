#pragma once
// Our own simple file chooser: one folder per screen, its subfolders first (a tap opens one,
// pushed on the navigation stack), then the files whose extension is one of those asked for
// (a tap chooses it). Hidden entries are not listed; a folder that cannot be read lists
// nothing and says so in its footer. Cancel on the bar gives up.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/tables/TableViewController.h"

namespace platform::ui {

class FileChooserController : public TableViewController {
public:
    using ChooseAction = std::function<void(const std::filesystem::path&)>;
    using CancelAction = std::function<void()>;

    // `extensions` in lower case, without the dot ("png", "jpg").
    FileChooserController(std::filesystem::path folder, std::vector<std::string> extensions);

    const std::filesystem::path& folder() const { return folder_; }
    // Subfolders then matching files, as listed.
    const std::vector<std::filesystem::path>& entries() const { return entries_; }
    bool isFolderEntry(long row) const { return row >= 0 && row < folderCount_; }
    // Re-reads the folder.
    void reload();

    ChooseAction onChoose;
    CancelAction onCancel;

    void viewDidLoad() override;
    long numberOfRows(TableView& tableView, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    std::optional<std::string> titleForFooter(TableView& tableView, long section) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

private:
    std::filesystem::path folder_;
    std::vector<std::string> extensions_;
    std::vector<std::filesystem::path> entries_;
    long folderCount_ = 0;
    bool unreadable_ = false;
};

}  // namespace platform::ui
