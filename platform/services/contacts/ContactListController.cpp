/*
 * Shows a folder's contacts as a searchable table. load() reads the cards off the main thread and
 * loaded() takes them over; loaded() and setSearchText() both end in filter(), which rebuilds
 * shown_ and reloads the table. shown_ holds pointers into contacts_, so whoever changes contacts_
 * must run filter() before a row is read again. While shown_ is empty the table has a single note
 * row, which the row methods treat apart.
 */
#include "platform/services/contacts/ContactListController.h"

#include "platform/foundation/runtime/OffMainThread.h"
#include "platform/foundation/text/CollationSearch.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/Strings.h"
#include "platform/services/contacts/ContactStore.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Look.h"

namespace platform::services {
namespace {

constexpr const char* kTitle = "Contacts";
constexpr const char* kSearchPlaceholder = "Search contacts";
constexpr const char* kLoading = "Reading contacts…";
constexpr const char* kNoContacts = "No contacts";
constexpr const char* kNoMatch = "No matching contacts";
constexpr const char* kFolderFooter = "Contacts are the vCard files (.vcf) in %@.";
constexpr const char* kNoName = "No name";
constexpr const char* kContactCell = "ContactPickerContactCell";
constexpr const char* kNoteCell = "ContactPickerNoteCell";

// Case and accents fold as the locale's collation folds them ("nunez" finds "Ñúñez").
bool matches(const Contact& c, const CollationSearch& needle) {
    // Both forms of the name are tried: a card written 张伟 is also found by "伟 张", which only
    // fullName() yields.
    if (needle.foundIn(c.formattedName) || needle.foundIn(c.fullName()) || needle.foundIn(c.organizationName)) return true;
    for (const auto& mail : c.emailAddresses)
        if (needle.foundIn(mail)) return true;
    return false;
}

}  // namespace

ContactListController::ContactListController() : TableViewController(ui::TableViewStyle::Plain) {
    setTitle(localized(kTitle));
    setPreferredContentSize(kContentSize);
}

std::string ContactListController::displayName(const Contact& c) {
    if (auto name = c.displayName(); !name.empty()) return name;
    if (!c.organizationName.empty()) return c.organizationName;
    if (!c.emailAddresses.empty()) return c.emailAddresses.front();
    return localized(kNoName);
}

void ContactListController::viewDidLoad() {
    TableViewController::viewDidLoad();
    // The button belongs to this controller's own navigation item, so a strong pointer in its
    // handler would keep the controller alive for good.
    std::weak_ptr<ContactListController> weak = std::static_pointer_cast<ContactListController>(shared_from_this());
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::system(ui::SystemItem::Cancel, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock(); self && self->onCancel) self->onCancel();
    }));
    searchBar_ = std::make_shared<ui::SearchBar>(Rect{0, 0, tableView().bounds().width, ui::look::kSearchBarHeight});
    searchBar_->setAutoresizingMask(ui::FlexibleWidth);
    searchBar_->setPlaceholder(localized(kSearchPlaceholder));
    // A search text set before the view was loaded had no bar to go to; it is put in here.
    searchBar_->setText(searchText_);
    searchBar_->setDelegate(weak);
    tableView().setTableHeaderView(searchBar_);
}

void ContactListController::load(const std::string& folder) {
    folder_ = folder;
    loading_ = true;
    // Each load takes a new number and its result is dropped unless that number is still current.
    // If load 1 ends after load 2 has begun, 1 no longer equals 2, so its contacts are ignored and
    // loading_ stays true until load 2 delivers.
    const std::uint64_t generation = ++generation_;
    std::weak_ptr<ContactListController> weak = std::static_pointer_cast<ContactListController>(shared_from_this());
    // The worker gets only a copy of the folder and makes its own store, so it touches no member
    // of the controller.
    runOffMainThread([folder] { return ContactStore(folder).contacts(); },
                     [weak, generation](std::vector<Contact> found) {
                         auto self = weak.lock();
                         if (self && self->generation_ == generation) self->loaded(std::move(found));
                     });
    // After a repeated load the former contacts stay listed until the new ones arrive; the loading
    // note appears only if shown_ is empty.
    if (isViewLoaded()) tableView().reloadData();
}

void ContactListController::loaded(std::vector<Contact> contacts) {
    loading_ = false;
    // From here until filter() has cleared it, shown_ points at contacts that are gone.
    contacts_ = std::move(contacts);
    filter();
}

void ContactListController::setSearchText(const std::string& text) {
    searchText_ = text;
    // When the text comes from typing, the bar already holds it and is left alone.
    if (searchBar_ && searchBar_->text() != text) searchBar_->setText(text);
    filter();
}

void ContactListController::textDidChange(ui::SearchBar&, const std::string& text) { setSearchText(text); }

void ContactListController::filter() {
    shown_.clear();
    // Only the needle is trimmed, searchText_ keeps what was typed: " ann " searches for "ann",
    // and blanks alone keep every contact.
    const std::string needle = trimWhitespaceAndNewlines(searchText_);
    const CollationSearch search(needle);
    for (const auto& c : contacts_)
        if (needle.empty() || matches(c, search)) shown_.push_back(&c);
    if (isViewLoaded()) tableView().reloadData();
}

long ContactListController::numberOfRows(ui::TableView&, long) {
    // One grey note while reading or when nothing is shown.
    return shown_.empty() ? 1 : static_cast<long>(shown_.size());
}

std::optional<std::string> ContactListController::titleForFooter(ui::TableView&, long) {
    // The folder is named only when the finished read gave no contacts, not when a search merely
    // matches none.
    if (loading_ || !contacts_.empty()) return std::nullopt;
    return format(localized(kFolderFooter), folder_);
}

std::shared_ptr<ui::TableViewCell> ContactListController::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (shown_.empty()) {
        // Note cells have a reuse identifier of their own, so the grey text and the disabled
        // selection don't turn up on a contact row.
        auto cell = table.dequeueReusableCell(kNoteCell);
        if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, kNoteCell);
        cell->setSelectionStyle(ui::CellSelectionStyle::None);
        cell->textLabel().setText(localized(loading_ ? kLoading : contacts_.empty() ? kNoContacts : kNoMatch));
        cell->textLabel().setTextColor(ui::look::secondaryText());
        return cell;
    }
    auto cell = table.dequeueReusableCell(kContactCell);
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::CellStyle::Subtitle, kContactCell);
    const Contact& c = *shown_[static_cast<std::size_t>(indexPath.row)];
    const std::string name = displayName(c);
    cell->textLabel().setText(name);
    std::string detail;
    // The detail never repeats the title. A card without a name but with the organisation "Choir"
    // is titled "Choir", so its first e-mail address becomes the detail; with only an address,
    // that is the title and the detail stays empty.
    if (!c.organizationName.empty() && c.organizationName != name) detail = c.organizationName;
    else if (!c.emailAddresses.empty() && c.emailAddresses.front() != name) detail = c.emailAddresses.front();
    // Set even when empty, as a reused cell would otherwise keep the detail of its former contact.
    if (auto* label = cell->detailTextLabel()) label->setText(detail);
    return cell;
}

void ContactListController::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    // The note row can be tapped too, and has no entry in shown_ behind it.
    if (shown_.empty() || indexPath.row < 0 || indexPath.row >= static_cast<long>(shown_.size())) return;
    // The list may go away in the answer: the contact is copied first.
    const Contact picked = *shown_[static_cast<std::size_t>(indexPath.row)];
    auto keep = shared_from_this();
    if (onPick) onPick(picked);
}

}  // namespace platform::services
