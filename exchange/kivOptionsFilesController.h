#pragma once
// The file manager's list: the documents of the Documents folder (and its subfolders) that the
// application writes or reads, newest first, read once when the screen is made; afterwards only
// deletions change the list. A selected row grows and shows its buttons.
//
// Show-last: made after an export, the screen selects the newest file at its first appearance
// (0.1 s later) and opens the share sheet for it, once. The share sheet mails the file, shows
// it in its folder or copies its path; what the user should know of the outcome comes as an alert.
// Deleting asks first; a file that cannot be removed still leaves the list.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exchange/kivFileCell.h"
#include "platform/services/share/ShareSheet.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/tables/TableViewController.h"

class RootScreen;

class kivOptionsFilesController : public platform::ui::TableViewController {
public:
    // initWithDelegate:showLast:
    kivOptionsFilesController(std::weak_ptr<RootScreen> delegate, bool showLast);

    // The listed extensions, in lower case.
    static const std::vector<std::string>& listedExtensions();
    // The size text: "%li b" up to 1024 bytes, "%.1f Kb" up to 1048576, "%.1f Mb" beyond.
    static std::string sizeText(uint64_t bytes);
    // The listed files under `documents`, newest first; unreadable items are logged and left out.
    static std::vector<FileListEntry> listFiles(const std::string& documents);

    std::shared_ptr<RootScreen> kivDelegate() const { return kivDelegate_.lock(); }
    const std::vector<FileListEntry>& files() const { return files_; }
    bool isShowLast() const { return isShowLast_; }

    void dismiss();
    void loadFiles();
    void selectFirstRow();
    // Each acts on the entry with that path; an entry no longer listed is ignored.
    void shareFile(const std::string& path);
    void importFile(const std::string& path);
    void deleteFile(const std::string& path);
    // The share sheet and its action sheet while shown.
    const std::shared_ptr<platform::services::ShareSheet>& shareSheet() const { return shareSheet_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void didDeselectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    std::optional<size_t> indexOf(const std::string& path) const;
    std::string fullPath(const std::string& path) const;
    // The buttons of every row on screen follow the rows' selection.
    void updateRowButtons(bool animated);
    void removeEntry(const std::string& path);
    // What the user learns of a shared file: where a mail was kept, why sharing failed.
    void showShareNote(platform::services::ShareActivity activity, const std::string& note);

    std::weak_ptr<RootScreen> kivDelegate_;
    std::string documents_;
    std::vector<FileListEntry> files_;
    bool isShowLast_;
    std::shared_ptr<platform::services::ShareSheet> shareSheet_;
    std::shared_ptr<platform::ui::AlertController> shareAlert_;
};
