/*
 * Reads a folder once into a sorted list and serves that list to the table. The constructor and
 * reload fill entries_, and the table methods answer from it without touching the disk, so a
 * change on disk shows after the next reload. Folders take rows 0 to folderCount_ - 1 and files
 * the rest, which is how a row's kind is told. Opening a folder pushes a new chooser with the same
 * extensions and callbacks, so a choice at any depth reaches whoever set them on the first screen.
 */
#include "platform/ui/controllers/FileChooserController.h"

#include <algorithm>
#include <system_error>

#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/Strings.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/tables/TableViewCell.h"

namespace platform::ui {
namespace {

constexpr const char* kUnreadableFooter = "This folder cannot be read.";
constexpr const char* kEmptyFooter = "No pictures here.";
constexpr const char* kEntryCell = "entry";

bool hidden(const std::filesystem::path& p) {
    std::string name = p.filename().string();
    return name.empty() || name[0] == '.';
}

}  // namespace

FileChooserController::FileChooserController(std::filesystem::path folder, std::vector<std::string> extensions)
    : TableViewController(TableViewStyle::Plain), folder_(std::move(folder)), extensions_(std::move(extensions)) {
    // A path such as "/" or one ending in a slash has no file name, so the whole path becomes the
    // title.
    std::string name = folder_.filename().string();
    setTitle(name.empty() ? folder_.string() : name);
    reload();
}

void FileChooserController::reload() {
    entries_.clear();
    folderCount_ = 0;
    unreadable_ = false;
    std::vector<std::filesystem::path> folders, files;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder_, std::filesystem::directory_options::skip_permission_denied, ec);
    if (ec) {
        log::warning("The file chooser cannot read " + folder_.string() + ": " + ec.message());
        unreadable_ = true;
    }
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const auto& path = it->path();
        if (hidden(path)) continue;
        std::error_code kindError;
        // An entry whose kind cannot be read counts as neither folder nor file and is left out,
        // without ending the listing. Links are followed, so a link to a folder lists as a folder.
        if (it->is_directory(kindError)) {
            folders.push_back(path);
            continue;
        }
        // For "Cat.PNG" the extension is ".PNG", which becomes "png" to match the lower-case list.
        std::string ext = lowercase(path.extension().string());
        if (!ext.empty()) ext.erase(0, 1);
        if (it->is_regular_file(kindError) && std::find(extensions_.begin(), extensions_.end(), ext) != extensions_.end())
            files.push_back(path);
    }
    auto byName = [](const std::filesystem::path& a, const std::filesystem::path& b) {
        return compareIgnoringCase(a.filename().string(), b.filename().string()) < 0;
    };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    // Counted before the move on the next line, after which folders no longer tells its size.
    folderCount_ = static_cast<long>(folders.size());
    entries_ = std::move(folders);
    entries_.insert(entries_.end(), files.begin(), files.end());
    // The constructor also comes through here, before there is a view to refresh.
    if (isViewLoaded()) tableView().reloadData();
}

void FileChooserController::viewDidLoad() {
    TableViewController::viewDidLoad();
    navigationItem().setRightBarButtonItem(BarButtonItem::system(SystemItem::Cancel, [this](BarButtonItem&) {
        if (onCancel) onCancel();
    }));
}

long FileChooserController::numberOfRows(TableView&, long) { return static_cast<long>(entries_.size()); }

std::shared_ptr<TableViewCell> FileChooserController::cellForRow(TableView& table, const IndexPath& ip) {
    auto cell = table.dequeueReusableCell(kEntryCell);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, kEntryCell);
    cell->textLabel().setText(entries_[ip.row].filename().string());
    cell->setAccessoryType(isFolderEntry(ip.row) ? AccessoryType::DisclosureIndicator : AccessoryType::None);
    return cell;
}

std::optional<std::string> FileChooserController::titleForFooter(TableView&, long) {
    if (unreadable_) return localized(kUnreadableFooter);
    if (entries_.empty()) return localized(kEmptyFooter);
    return std::nullopt;
}

void FileChooserController::didSelectRow(TableView& table, const IndexPath& ip) {
    table.deselectRow(ip, true);
    if (ip.row < 0 || ip.row >= static_cast<long>(entries_.size())) return;
    // A copy, because a callback may call reload and replace entries_.
    std::filesystem::path chosen = entries_[ip.row];
    if (isFolderEntry(ip.row)) {
        auto next = std::make_shared<FileChooserController>(chosen, extensions_);
        // Callbacks are copied at the push, so setting them here later does not reach a chooser
        // already pushed.
        next->onChoose = onChoose;
        next->onCancel = onCancel;
        if (auto nav = navigationController()) nav->pushViewController(next, true);
        return;
    }
    if (onChoose) onChoose(chosen);
}

}  // namespace platform::ui
