/*
 * Lists the exchange files of the documents directory, newest first, and lets the user share,
 * import or delete one. The list is read once, in the constructor, into files_, which the table
 * methods use as their data; a deletion then updates both by hand. Actions identify a file by its
 * name and look it up again with indexOf, because rows shift and dialogs answer later. Handlers
 * that may run after the panel has closed hold it weakly. If asked to show the last file, the
 * first appearance with a non-empty list selects the top row and opens its share sheet.
 */
#include "exchange/kivOptionsFilesController.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/AppDelegate_Base.h"
#include "core/screens/RootScreen.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/NumberFormatter.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"

namespace filelist {

constexpr const char* kTitle = "Files";
constexpr const char* kShareSubject = "Data from Plenvio";
constexpr const char* kDeleteTitle = "Delete file";
constexpr const char* kDeleteMessage = "Delete \"%@\"? This cannot be undone.";
constexpr const char* kDelete = "Delete";
constexpr const char* kCancel = "Cancel";
constexpr const char* kOk = "Ok";
// Joins directory and file name, so "a.csv" in "/docs" becomes "/docs/a.csv".
constexpr const char* kAttributesFormat = "%@/%@";
constexpr const char* kBytesFormat = "%li b";
constexpr const char* kOneByte = "1 byte";
constexpr const char* kKilobytesFormat = "%.1f Kb";
constexpr const char* kMegabytesFormat = "%.1f Mb";
constexpr double kRowHeight = 45;
// Height of a selected row whose file can be imported; other selected rows take
// kSelectedRowHeight.
constexpr double kImportRowHeight = 130;
constexpr double kSelectedRowHeight = 90;
constexpr double kShowLastDelay = 0.1;
const platform::Size kContentSize{450, 600};
// The activities the share sheet leaves out (none of them exists on the desktop).
const std::vector<std::string> kExcludedActivities = {
    "com.apple.UIKit.activity.Print", "com.apple.UIKit.activity.AssignToContact",
    "com.apple.UIKit.activity.AddToReadingList", "com.apple.UIKit.activity.PostToFlickr",
    "com.apple.UIKit.activity.PostToVimeo"};

// "Report.PDF" gives "pdf". A name without an extension gives an empty text, which matches nothing
// in the list. The conversion takes unsigned char because std::tolower is undefined for negative
// values.
std::string lowerExtension(const std::string& path) {
    std::string ex = std::filesystem::path(path).extension().string();
    if (!ex.empty()) ex.erase(0, 1);
    std::transform(ex.begin(), ex.end(), ex.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ex;
}

}  // namespace filelist

using platform::ui::IndexPath;
using platform::ui::TableView;

kivOptionsFilesController::kivOptionsFilesController(std::weak_ptr<RootScreen> delegate, bool showLast)
    : TableViewController(platform::ui::TableViewStyle::Plain),
      kivDelegate_(std::move(delegate)),
      documents_(AppDelegate_Base::applicationDocumentsDirectory()),
      isShowLast_(showLast) {
    setPreferredContentSize(filelist::kContentSize);
    setTitle(platform::localized(filelist::kTitle));
    if (showLast) {
        // shared_from_this() cannot be used inside a constructor, so the handler takes the plain
        // pointer. That requires the button not to be triggered after the controller is gone.
        auto* self = this;
        navigationItem().setLeftBarButtonItem(
            platform::ui::BarButtonItem::system(platform::ui::SystemItem::Stop, [self](auto&) { self->dismiss(); }));
    }
    // Loaded here rather than with the view, so that viewWillAppear can already tell whether there
    // is a row to show.
    loadFiles();
}

const std::vector<std::string>& kivOptionsFilesController::listedExtensions() {
    // Entries must be lower case and without the dot, the form lowerExtension produces. Being
    // listed does not make a file importable; kivFileCell::isImportable decides that.
    static const std::vector<std::string> list = {"pvd", "pvn", "lnt", "opml", "pdf", "csv", "html", "xml"};
    return list;
}

// The units' texts from the table, the number in the locale's format: "1,024 bytes", "1.5 KB".
std::string kivOptionsFilesController::sizeText(uint64_t bytes) {
    platform::NumberFormatter number(platform::NumberStyle::Decimal);
    if (bytes == 1) return platform::localized(filelist::kOneByte);
    // The limits belong to the smaller unit: 1024 is still shown in bytes and 1048576 still in
    // kilobytes. 1536 bytes come out as 1.5.
    if (bytes <= 1024)
        return platform::format(platform::localized(filelist::kBytesFormat), number.format(static_cast<double>(bytes)));
    // Set only after the byte cases have returned, so byte counts get no forced decimal.
    number.setMinimumFractionDigits(1);
    number.setMaximumFractionDigits(1);
    if (bytes <= 1048576)
        return platform::format(platform::localized(filelist::kKilobytesFormat), number.format(static_cast<double>(bytes) / 1024.0));
    return platform::format(platform::localized(filelist::kMegabytesFormat), number.format(static_cast<double>(bytes) / 1048576.0));
}

// Reads the disk but touches no member. If the directory cannot be read, the error is logged and
// the list is empty, which the caller cannot tell from an empty directory.
std::vector<FileListEntry> kivOptionsFilesController::listFiles(const std::string& documents) {
    std::vector<FileListEntry> files;
    auto items = platform::FileManager::contentsOfDirectory(documents, true);
    if (!items) {
        platform::log::error(items.error);
        return files;
    }
    const auto& listed = listedExtensions();
    for (const auto& item : *items.value) {
        const std::string ex = filelist::lowerExtension(item.name);
        // A directory is left out even if its name ends in a listed extension.
        if (item.isDirectory || std::find(listed.begin(), listed.end(), ex) == listed.end()) continue;
        auto attributes =
            platform::FileManager::attributesOfItem(platform::format(filelist::kAttributesFormat, documents, item.name));
        if (!attributes) {
            platform::log::error(platform::format("%@", attributes.error));
            // One unreadable file is logged and skipped; the others are still listed.
            continue;
        }
        files.push_back({item.name, attributes.value->modificationDate, ex, sizeText(attributes.value->size)});
    }
    // Newest first; the stable sort keeps files with equal dates in the order the directory gave
    // them.
    std::stable_sort(files.begin(), files.end(),
                     [](const FileListEntry& a, const FileListEntry& b) { return a.lastModDate > b.lastModDate; });
    return files;
}

void kivOptionsFilesController::loadFiles() { files_ = listFiles(documents_); }

void kivOptionsFilesController::dismiss() {
    // Inside a navigation controller, that controller is the one presented, so its presenter has
    // to do the dismissing. If nobody presents the panel, nothing happens.
    ViewController* shown = navigationController() != nullptr ? static_cast<ViewController*>(navigationController()) : this;
    if (auto* presenter = shown->presentingViewController()) presenter->dismissViewController(true);
}

void kivOptionsFilesController::viewDidLoad() {
    TableViewController::viewDidLoad();
    tableView().setRowHeight(filelist::kRowHeight);
}

void kivOptionsFilesController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    if (!isShowLast_ || files_.empty()) return;
    // Cleared before the delayed call, so a later appearance does not open the sheet again. With
    // an empty list the flag stays set.
    isShowLast_ = false;
    std::weak_ptr<kivOptionsFilesController> weak =
        std::static_pointer_cast<kivOptionsFilesController>(shared_from_this());
    platform::RunLoop::main().performAfterDelay(filelist::kShowLastDelay, [weak] {
        if (auto self = weak.lock()) self->selectFirstRow();
    });
}

void kivOptionsFilesController::selectFirstRow() {
    // Checked again because the list may have become empty during the delay.
    if (files_.empty()) return;
    TableView& table = tableView();
    table.selectRow(IndexPath{0, 0}, true, platform::ui::TableScrollPosition::Top);
    // Selecting from code is followed by the same steps as in didSelectRow: the empty update makes
    // the table ask for heights again, then the buttons follow the selection.
    table.beginUpdates();
    table.endUpdates();
    updateRowButtons(true);
    shareFile(files_.front().path);
}

// ---- table ----

long kivOptionsFilesController::numberOfRows(TableView&, long) { return static_cast<long>(files_.size()); }

std::shared_ptr<platform::ui::TableViewCell> kivOptionsFilesController::cellForRow(TableView& tableView,
                                                                                   const IndexPath& indexPath) {
    auto cell = kivFileCell::cellForTable(tableView);
    cell->filesController = std::static_pointer_cast<kivOptionsFilesController>(shared_from_this());
    // A row outside the list leaves the cell without a new file rather than reading past files_.
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < files_.size()) cell->setFile(files_[indexPath.row]);
    return cell;
}

std::optional<double> kivOptionsFilesController::heightForRow(TableView& tableView, const IndexPath& indexPath) {
    // A row is tall only while selected. The cast also catches a negative row, which turns into a
    // huge number and gets the normal height.
    if (tableView.indexPathForSelectedRow() != indexPath || static_cast<size_t>(indexPath.row) >= files_.size())
        return filelist::kRowHeight;
    return kivFileCell::isImportable(files_[indexPath.row].ex) ? filelist::kImportRowHeight : filelist::kSelectedRowHeight;
}

void kivOptionsFilesController::didSelectRow(TableView& tableView, const IndexPath&) {
    // The rows take their new heights (animated) and the buttons follow.
    tableView.beginUpdates();
    tableView.endUpdates();
    updateRowButtons(true);
}

void kivOptionsFilesController::didDeselectRow(TableView&, const IndexPath&) { updateRowButtons(true); }

void kivOptionsFilesController::updateRowButtons(bool animated) {
    // Stops before tableView() is used on a view that does not exist yet.
    if (!isViewLoaded()) return;
    for (const auto& c : tableView().visibleCells()) {
        auto* cell = dynamic_cast<kivFileCell*>(c.get());
        if (cell == nullptr) continue;
        const bool selected = cell->isSelected();
        const bool shown = cell->shareButton() != nullptr && !cell->shareButton()->isHidden();
        // Only cells whose buttons disagree with their selection are changed, so the others do not
        // repeat their animation.
        if (selected != shown) cell->showButtons(selected, animated);
    }
}

// ---- actions ----

std::optional<size_t> kivOptionsFilesController::indexOf(const std::string& path) const {
    for (size_t i = 0; i < files_.size(); ++i)
        if (files_[i].path == path) return i;
    return std::nullopt;
}

std::string kivOptionsFilesController::fullPath(const std::string& path) const {
    return platform::format(filelist::kAttributesFormat, documents_, path);
}

void kivOptionsFilesController::shareFile(const std::string& path) {
    auto index = indexOf(path);
    if (!index) return;
    // An earlier sheet goes first.
    if (shareAlert_ && shareAlert_->isShowing()) shareAlert_->cancel();
    shareAlert_.reset();
    shareSheet_ = std::make_shared<platform::services::ShareSheet>(
        fullPath(path), platform::localized(filelist::kShareSubject), filelist::kExcludedActivities);
    std::weak_ptr<kivOptionsFilesController> weak =
        std::static_pointer_cast<kivOptionsFilesController>(shared_from_this());
    // The callback receives the sheet weakly: the sheet may store the callback, and a strong
    // reference to itself would then keep it alive.
    std::weak_ptr<platform::services::ShareSheet> presented = shareSheet_;
    shareSheet_->present([weak, presented](std::optional<platform::services::ShareActivity> activity, bool,
                                           const std::string& note) {
        auto self = weak.lock();
        if (!self) return;
        // A mail answers later: by then another file's sheet may be up, which stays.
        if (auto mine = presented.lock(); mine && mine == self->shareSheet_) self->shareSheet_.reset();
        if (activity && !note.empty()) self->showShareNote(*activity, note);
    });
    auto sheet = platform::ui::AlertController::create(path, "", platform::ui::AlertStyle::ActionSheet);
    // The actions hold the sheet strongly, so a choice can still be performed after shareSheet_
    // has been reset or replaced.
    auto shareSheet = shareSheet_;
    for (auto activity : shareSheet_->activities()) {
        sheet->addAction({platform::localized(platform::services::ShareSheet::title(activity)),
                          platform::ui::AlertActionStyle::Default, [shareSheet, activity] { shareSheet->perform(activity); }});
    }
    sheet->addAction({platform::localized(filelist::kCancel), platform::ui::AlertActionStyle::Cancel,
                      [shareSheet] { shareSheet->cancel(); }});
    // On the tablet the sheet points at the row; on the phone it rises from the bottom.
    if (platform::ui::Device::isTablet() && isViewLoaded()) {
        if (auto cell = tableView().cellForRow(IndexPath{0, static_cast<long>(*index)})) {
            sheet->setSourceRect(cell->contentView().bounds(), &cell->contentView());
        }
    }
    shareAlert_ = sheet;
    sheet->show(true, this);
}

void kivOptionsFilesController::showShareNote(platform::services::ShareActivity activity, const std::string& note) {
    auto alert = platform::ui::AlertController::create(
        platform::localized(platform::services::ShareSheet::title(activity)), note);
    alert->addAction({platform::localized(filelist::kOk), platform::ui::AlertActionStyle::Cancel, {}});
    // Over whatever is on screen when the answer comes (the panel may have closed since).
    alert->show(true);
}

void kivOptionsFilesController::importFile(const std::string& path) {
    // A file no longer in the list is ignored, and so is the request when the delegate has gone.
    if (!indexOf(path)) return;
    if (auto delegate = kivDelegate()) delegate->importFile(fullPath(path));
}

void kivOptionsFilesController::deleteFile(const std::string& path) {
    if (!indexOf(path)) return;
    auto alert = platform::ui::AlertController::create(
        platform::localized(filelist::kDeleteTitle),
        platform::format(platform::localized(filelist::kDeleteMessage), path));
    alert->addAction({platform::localized(filelist::kCancel), platform::ui::AlertActionStyle::Cancel, {}});
    std::weak_ptr<kivOptionsFilesController> weak =
        std::static_pointer_cast<kivOptionsFilesController>(shared_from_this());
    // The path is copied into the handler because the question is answered after this method has
    // returned.
    alert->addAction({platform::localized(filelist::kDelete), platform::ui::AlertActionStyle::Destructive, [weak, path] {
                          if (auto self = weak.lock()) self->removeEntry(path);
                      }});
    alert->show(true, this);
}

void kivOptionsFilesController::removeEntry(const std::string& path) {
    // Looked up only now, not when the question was asked: the list may have changed in between,
    // and a second answer for the same file finds nothing.
    auto index = indexOf(path);
    if (!index) return;
    // A file that cannot be removed still leaves the list (the failure is only logged).
    if (auto removed = platform::FileManager::removeItem(fullPath(path)); !removed) platform::log::error(removed.error);
    // files_ has to shrink before deleteRows, as the table takes its row count from it. If the
    // view is not loaded, this alone is enough.
    files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(*index));
    if (!isViewLoaded()) return;
    TableView& table = tableView();
    const IndexPath row{0, static_cast<long>(*index)};
    // The selection is dropped first, so that it does not stay on this index and pass to the file
    // that moves up into the row.
    if (table.indexPathForSelectedRow() == row) table.deselectRow(row, false);
    table.deleteRows({row}, platform::ui::RowAnimation::Fade);
}
