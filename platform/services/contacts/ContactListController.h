#pragma once
// The contact picker's list: every contact of the contacts folder in the order the store gives
// (the locale's collation), a search bar above them and Cancel in the bar. The cards are read
// off the main thread (a folder of large cards may be slow), the list saying so meanwhile; a
// search keeps the contacts whose name, organisation or e-mail address holds the typed text,
// ignoring case. A tap on a contact reports it; the list itself changes nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/contacts/Contact.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/tables/TableViewController.h"

namespace platform::services {

class ContactListController : public ui::TableViewController, public ui::SearchBarDelegate {
public:
    static constexpr Size kContentSize{400, 500};

    ContactListController();

    // Reads the cards of `folder` off the main thread; the list shows them once they are read.
    void load(const std::string& folder);
    bool isLoading() const { return loading_; }
    const std::vector<Contact>& contacts() const { return contacts_; }
    // The contacts the search keeps, in the list's order.
    const std::vector<const Contact*>& shown() const { return shown_; }
    const std::string& searchText() const { return searchText_; }
    void setSearchText(const std::string& text);
    ui::SearchBar* searchBar() const { return searchBar_.get(); }

    // The name a row shows: given, middle and family name, else the organisation, else the
    // first e-mail address, else "No name".
    static std::string displayName(const Contact& contact);

    std::function<void(const Contact& contact)> onPick;
    std::function<void()> onCancel;

    void viewDidLoad() override;
    long numberOfRows(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForFooter(ui::TableView& tableView, long section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void textDidChange(ui::SearchBar& bar, const std::string& text) override;

private:
    void loaded(std::vector<Contact> contacts);
    void filter();

    std::vector<Contact> contacts_;
    std::vector<const Contact*> shown_;
    std::string folder_;
    std::string searchText_;
    std::shared_ptr<ui::SearchBar> searchBar_;
    bool loading_ = false;
    std::uint64_t generation_ = 0;  // a later load wins over an earlier one still running
};

}  // namespace platform::services
