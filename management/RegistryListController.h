#pragma once
// The list of one registry (work resources, materials or locations) by type, as the managing
// screen or as the picker of an entry; each registry's list derives from it and keeps its own
// name, texts, row look and delegate.
//
// The list keeps nothing: every row is read from the registry when drawn. A section is a type;
// it shows the type's entries in registry order, then (while editing) an "add" row, and a
// placeholder row when it would be empty. Mode bits: 1 read-only (no editing, no deleting,
// rows open the editor read-only), 4 the picker title, 16 a Stop button; a registry may use
// the others. A picker hands each pick to its delegate and stays; the delegate pops it.
//
// `Kind` is the registry's list class. It gives this base:
//   static constexpr long kTypeCount; kEmptyCellIdentifier, kAddCellIdentifier
//   static const std::vector<std::shared_ptr<Entry>>& entries();  the registry, in its order
//   static int32_t typeOf(const Entry&);                            the entry's section
//   static std::shared_ptr<Entry> newEntry(int32_t type);            made and registered
//   static void removeEntry(const std::shared_ptr<Entry>&);          deleted from the registry
//   std::shared_ptr<platform::ui::ViewController> editorFor(entry, canEdit);  none: nothing opens
//   void pickEntry(Delegate&, const std::shared_ptr<Entry>&);        tells the delegate
//   std::optional<std::string> headerText(long section);
//   const char* addTextKey(long section), *emptyTextKey(long section);  section in range
//   std::shared_ptr<platform::ui::TableViewCell> entryCell(TableView&, const std::shared_ptr<Entry>&);
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/tables/TableViewController.h"

namespace platform::ui {
class Label;
class View;
}  // namespace platform::ui

template <class Kind, class Entry, class Delegate>
class RegistryListController : public platform::ui::TableViewController {
public:
    // Mode bits; none is the managing list.
    static constexpr int64_t kManage = 0, kReadOnly = 1, kPickerTitle = 4, kStopButton = 16;

    // The list. The delegate is not owned; none in management use.
    static std::shared_ptr<Kind> initWithMode(int64_t mode, const std::shared_ptr<Delegate>& delegate);

    int64_t mode() const { return mode_; }
    std::shared_ptr<Delegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<Delegate> d) { kivDelegate_ = std::move(d); }
    bool isReadOnly() const { return (mode_ & kReadOnly) != 0; }

    void dismiss();
    // The number of registry entries of a type (the section); 0 above the last type.
    static long resourceCountForSection(long section);
    // The entry of a row, or none (the placeholder and the add row).
    static std::shared_ptr<Entry> resourceForPath(const platform::ui::IndexPath& indexPath);
    void openResource(const std::shared_ptr<Entry>& entry, bool canEdit);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void setEditing(bool editing, bool animated) override;

    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    bool canEditRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    platform::ui::CellEditingStyle editingStyleForRow(platform::ui::TableView& tableView,
                                                      const platform::ui::IndexPath& indexPath) override;
    void commitEditingStyle(platform::ui::TableView& tableView, platform::ui::CellEditingStyle style,
                            const platform::ui::IndexPath& indexPath) override;
    std::optional<platform::ui::IndexPath> willSelectRow(platform::ui::TableView& tableView,
                                                         const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void accessoryButtonTapped(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

protected:
    // The title is the picker's with the picker-title bit, else the list's (localisation keys).
    RegistryListController(int64_t mode, const char* listTitle, const char* pickerTitle);

    // A new entry of the type, registered and opened in its editor; nothing on a read-only list.
    void addNewEntry(int32_t type);

    // The name and key labels of an entry row, at x 42 and `width` wide.
    static void addNameAndKeyLabels(platform::ui::View& content, double width, int nameTag, int keyTag);
    // The entry's name, and its key in grey or a red warning without one.
    static void showNameAndKey(platform::ui::TableViewCell& cell, const Entry& entry, int nameTag, int keyTag);
    // Selection and accessories of an entry row: a picker's rows also open the editor by their button.
    void setEntryRowAccessories(platform::ui::TableViewCell& cell) const;
    // An entry row of a 30-point icon, the name and the key, made once per reused cell:
    // `addParts` adds a registry's own parts after the icon, and the labels are `labelWidth`
    // wide (none: to 50 points before the row's end).
    template <class IconView>
    std::shared_ptr<platform::ui::TableViewCell> iconEntryCell(
        platform::ui::TableView& tableView, const char* identifier, const std::shared_ptr<Entry>& entry,
        void (IconView::*showEntry)(std::shared_ptr<Entry>), int iconTag, int nameTag, int keyTag,
        const std::function<void(platform::ui::View&)>& addParts = {}, std::optional<double> labelWidth = {});

private:
    Kind& kind() { return static_cast<Kind&>(*this); }
    bool isAddRow(const platform::ui::IndexPath& indexPath) const;

    int64_t mode_ = 0;
    std::weak_ptr<Delegate> kivDelegate_;
};
