/*
 * Shows a registry as a table and turns taps and edits into picks, editors, new entries and
 * deletions. Row positions are not stored: counting, drawing, selecting and deleting each scan the
 * registry again, so they agree as long as it does not change between the table's questions
 * without a reload. A tap on an entry goes to the delegate if there is one, else to the editor,
 * while the add row creates an entry and opens it. The editing state decides whether a section
 * ends in an add row, so a change of mode must be followed by a reload.
 */
#pragma once
// The members of RegistryListController, included by each registry's list source, which
// instantiates the class for its own kind.
#include "management/RegistryListController.h"

#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/tables/TableViewCell.h"
#include "platform/ui/views/Label.h"

// Lists are to be made through here, as the constructor alone sets neither the delegate nor the
// Stop button. The mode is a sum of bits: 21 is 16 + 4 + 1, a read-only list with the picker title
// and a Stop button.
template <class Kind, class Entry, class Delegate>
std::shared_ptr<Kind> RegistryListController<Kind, Entry, Delegate>::initWithMode(
    int64_t mode, const std::shared_ptr<Delegate>& delegate) {
    auto list = std::make_shared<Kind>(mode);
    list->kivDelegate_ = delegate;
    if (mode & kStopButton) {
        // The list holds the button through its navigation item, so a strong pointer in the
        // handler would keep the list alive for good.
        std::weak_ptr<Kind> weak = list;
        list->navigationItem().setLeftBarButtonItem(platform::ui::BarButtonItem::system(
            platform::ui::SystemItem::Stop, [weak](platform::ui::BarButtonItem&) {
                if (auto l = weak.lock()) l->dismiss();
            }));
    }
    return list;
}

template <class Kind, class Entry, class Delegate>
RegistryListController<Kind, Entry, Delegate>::RegistryListController(int64_t mode, const char* listTitle,
                                                                      const char* pickerTitle)
    : TableViewController(platform::ui::TableViewStyle::Grouped), mode_(mode) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized((mode & kPickerTitle) ? pickerTitle : listTitle));
}

template <class Kind, class Entry, class Delegate>
void RegistryListController<Kind, Entry, Delegate>::dismiss() {
    // Asks the containing controller to close when there is one, so that the container goes with
    // the list; a list standing alone closes itself.
    auto* parent = parentViewController();
    (parent ? parent : static_cast<platform::ui::ViewController*>(this))->dismissViewController(true);
}

// An entry counts only if its type equals the section number, so one whose type lies outside the
// table's sections appears in none of them.
template <class Kind, class Entry, class Delegate>
long RegistryListController<Kind, Entry, Delegate>::resourceCountForSection(long section) {
    long n = 0;
    for (const auto& e : Kind::entries())
        if (Kind::typeOf(*e) == section) ++n;
    return n;
}

// Counts through the entries of the section's type until the rank equals the row. With types 0, 1,
// 0, 1, section 1 and row 1, the second entry has rank 0 and is passed over, and the fourth has
// rank 1 and is returned. A row at or past the section's count gives none.
template <class Kind, class Entry, class Delegate>
std::shared_ptr<Entry> RegistryListController<Kind, Entry, Delegate>::resourceForPath(
    const platform::ui::IndexPath& indexPath) {
    long rank = 0;
    for (const auto& e : Kind::entries()) {
        if (Kind::typeOf(*e) != indexPath.section) continue;
        if (rank++ == indexPath.row) return e;
    }
    return nullptr;
}

template <class Kind, class Entry, class Delegate>
bool RegistryListController<Kind, Entry, Delegate>::isAddRow(const platform::ui::IndexPath& indexPath) const {
    // Rows count from 0, so the row equal to the number of entries is the one just after the last:
    // with 2 entries it is row 2, and in an empty section row 0. Outside editing that same row 0
    // is the placeholder.
    return isEditing() && indexPath.row == resourceCountForSection(indexPath.section);
}

template <class Kind, class Entry, class Delegate>
void RegistryListController<Kind, Entry, Delegate>::addNewEntry(int32_t type) {
    // Both ways of adding, the insert control and a tap on the add row, pass through here, so this
    // one test covers them.
    if (isReadOnly()) return;
    openResource(Kind::newEntry(type), true);
}

// A missing entry is accepted and ignored, which lets callers pass the result of a row lookup
// directly. The list's read-only bit overrides canEdit. Without a navigation controller the editor
// is made but not shown.
template <class Kind, class Entry, class Delegate>
void RegistryListController<Kind, Entry, Delegate>::openResource(const std::shared_ptr<Entry>& entry, bool canEdit) {
    if (!entry) return;
    auto editor = kind().editorFor(entry, canEdit && !isReadOnly());
    if (!editor) return;
    if (auto* nav = navigationController()) nav->pushViewController(editor, true);
}

template <class Kind, class Entry, class Delegate>
void RegistryListController<Kind, Entry, Delegate>::viewDidLoad() {
    TableViewController::viewDidLoad();
    // The add row exists only while editing; without this a tap on it would not reach
    // didSelectRow.
    tableView().setAllowsSelectionDuringEditing(true);
    if (!isReadOnly()) navigationItem().setRightBarButtonItem(editButtonItem());
}

template <class Kind, class Entry, class Delegate>
void RegistryListController<Kind, Entry, Delegate>::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    // An editor opened from here may have renamed its entry or changed its type, which can move it
    // to another section, so the whole table is read again.
    tableView().reloadData();
}

template <class Kind, class Entry, class Delegate>
void RegistryListController<Kind, Entry, Delegate>::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    // Looks at the whole registry, not at one section: with no entries at all, editing mode offers
    // an add row in every section at once. On a read-only list setEditing returns at once and the
    // placeholders stay.
    if (Kind::entries().empty() && !isEditing()) setEditing(true, true);
}

template <class Kind, class Entry, class Delegate>
void RegistryListController<Kind, Entry, Delegate>::setEditing(bool editing, bool animated) {
    if (isReadOnly()) return;
    // The base class must switch the state before the reload, since numberOfRows and isAddRow ask
    // isEditing; in the other order the table would be drawn for the old mode.
    TableViewController::setEditing(editing, animated);
    tableView().reloadData();
}

template <class Kind, class Entry, class Delegate>
long RegistryListController<Kind, Entry, Delegate>::numberOfSections(platform::ui::TableView&) {
    return Kind::kTypeCount;
}

// With 3 entries a section has 3 rows, or 4 while editing. With none it has 1 either way: the
// placeholder outside editing, the add row while editing, so the two are not shown together.
template <class Kind, class Entry, class Delegate>
long RegistryListController<Kind, Entry, Delegate>::numberOfRows(platform::ui::TableView&, long section) {
    const long n = resourceCountForSection(section) + (isEditing() ? 1 : 0);
    return n > 0 ? n : 1;
}

template <class Kind, class Entry, class Delegate>
std::optional<std::string> RegistryListController<Kind, Entry, Delegate>::titleForHeader(platform::ui::TableView&,
                                                                                          long section) {
    return kind().headerText(section);
}

template <class Kind, class Entry, class Delegate>
std::shared_ptr<platform::ui::TableViewCell> RegistryListController<Kind, Entry, Delegate>::cellForRow(
    platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) {
    using platform::ui::AccessoryType;
    using platform::ui::TableViewCell;
    // The text keys are defined only for sections in range, so any other section borrows the texts
    // of section 0.
    const long s = indexPath.section >= 0 && indexPath.section < Kind::kTypeCount ? indexPath.section : 0;
    // Tested before the lookup, because resourceForPath gives none for the add row as well and it
    // would be drawn as a placeholder.
    if (isAddRow(indexPath)) {
        auto cell = tableView.dequeueReusableCell(Kind::kAddCellIdentifier);
        if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Default, Kind::kAddCellIdentifier);
        cell->textLabel().setText(platform::localized(kind().addTextKey(s)));
        cell->setAccessoryType(AccessoryType::DisclosureIndicator);
        // The editing accessory is the one that shows here, as the add row appears only in editing
        // mode.
        cell->setEditingAccessoryType(AccessoryType::DisclosureIndicator);
        return cell;
    }
    const auto entry = resourceForPath(indexPath);
    if (!entry) {
        auto cell = tableView.dequeueReusableCell(Kind::kEmptyCellIdentifier);
        if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Default, Kind::kEmptyCellIdentifier);
        cell->textLabel().setText(platform::localized(kind().emptyTextKey(s)));
        cell->textLabel().setTextColor(platform::gfx::Color::white(0.5));
        cell->textLabel().setFont(platform::gfx::Font::systemFont(17));
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        cell->setAccessoryType(AccessoryType::None);
        cell->setEditingAccessoryType(AccessoryType::None);
        return cell;
    }
    return kind().entryCell(tableView, entry);
}

template <class Kind, class Entry, class Delegate>
void RegistryListController<Kind, Entry, Delegate>::addNameAndKeyLabels(platform::ui::View& content, double width,
                                                                       int nameTag, int keyTag) {
    using platform::gfx::Color;
    using platform::gfx::Font;
    // The name covers y 5 to 25 and the key 24 to 41. They overlap by one point, so the clear
    // backgrounds matter: an opaque label would cut into the other.
    auto name = std::make_shared<platform::ui::Label>(platform::Rect{42, 5, width, 20});
    name->setFont(Font::boldSystemFont(17));
    name->setBackgroundColor(Color::clear());
    name->setTag(nameTag);
    name->setAutoresizingMask(platform::ui::FlexibleWidth);
    content.addSubview(name);
    auto key = std::make_shared<platform::ui::Label>(platform::Rect{42, 24, width, 17});
    key->setFont(Font::systemFont(12));
    key->setBackgroundColor(Color::clear());
    key->setTag(keyTag);
    key->setAutoresizingMask(platform::ui::FlexibleWidth);
    content.addSubview(key);
}

// The cell must already hold labels under both tags, as they are used without a null check;
// iconEntryCell makes sure of this before it calls. A key that is present but empty shows as a
// blank line, not as the warning.
template <class Kind, class Entry, class Delegate>
void RegistryListController<Kind, Entry, Delegate>::showNameAndKey(platform::ui::TableViewCell& cell,
                                                                  const Entry& entry, int nameTag, int keyTag) {
    using platform::gfx::Color;
    auto& content = cell.contentView();
    dynamic_cast<platform::ui::Label*>(content.viewWithTag(nameTag))->setText(entry.name().value_or(""));
    auto* key = dynamic_cast<platform::ui::Label*>(content.viewWithTag(keyTag));
    if (entry.key()) {
        key->setText(*entry.key());
        // The colour is set in both branches because a reused cell may still be red from an entry
        // without a key.
        key->setTextColor(Color::white(0.5));
    } else {
        key->setText(platform::localized("Warning: no key defined"));
        key->setTextColor(Color::rgba(1, 0, 0));
    }
}

template <class Kind, class Entry, class Delegate>
void RegistryListController<Kind, Entry, Delegate>::setEntryRowAccessories(platform::ui::TableViewCell& cell) const {
    using platform::ui::AccessoryType;
    cell.setSelectionStyle(platform::ui::CellSelectionStyle::Blue);
    // The delegate is looked up for each row drawn, so once it is gone, new rows get the look of
    // the managing list. With a delegate a tap picks the entry, which is why the editor needs a
    // button of its own; that button is absent in editing mode.
    if (kivDelegate()) {
        cell.setAccessoryType(AccessoryType::DetailDisclosureButton);
        cell.setEditingAccessoryType(AccessoryType::None);
    } else {
        cell.setAccessoryType(AccessoryType::DisclosureIndicator);
        cell.setEditingAccessoryType(AccessoryType::DisclosureIndicator);
    }
}

template <class Kind, class Entry, class Delegate>
template <class IconView>
std::shared_ptr<platform::ui::TableViewCell> RegistryListController<Kind, Entry, Delegate>::iconEntryCell(
    platform::ui::TableView& tableView, const char* identifier, const std::shared_ptr<Entry>& entry,
    void (IconView::*showEntry)(std::shared_ptr<Entry>), int iconTag, int nameTag, int keyTag,
    const std::function<void(platform::ui::View&)>& addParts, std::optional<double> labelWidth) {
    // A pooled cell is taken only with its icon and both labels in place, since the lines after
    // the creation block use them unchecked. Parts added by addParts are not checked here.
    auto cell = tableView.dequeueReusableCell(identifier, [=](platform::ui::TableViewCell& c) {
        auto& content = c.contentView();
        return dynamic_cast<IconView*>(content.viewWithTag(iconTag)) &&
               dynamic_cast<platform::ui::Label*>(content.viewWithTag(nameTag)) &&
               dynamic_cast<platform::ui::Label*>(content.viewWithTag(keyTag));
    });
    if (!cell) {
        cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::CellStyle::Default, identifier);
        auto& content = cell->contentView();
        // The icon starts without an entry; showEntry supplies it below, for new and reused cells
        // alike.
        auto icon = std::make_shared<IconView>(nullptr, platform::Rect{7, 7, 30, 30});
        icon->setTag(iconTag);
        content.addSubview(icon);
        // Runs only for a new cell, so whatever in these parts depends on the entry has to be
        // refreshed by the caller for a reused one.
        if (addParts) addParts(content);
        // Without a given width, content 320 wide gives labels of 270, which start at 42 and so
        // end at 312.
        addNameAndKeyLabels(content, labelWidth.value_or(content.bounds().width - 50), nameTag, keyTag);
    }
    (dynamic_cast<IconView*>(cell->contentView().viewWithTag(iconTag))->*showEntry)(entry);
    showNameAndKey(*cell, *entry, nameTag, keyTag);
    setEntryRowAccessories(*cell);
    return cell;
}

// A read-only list deletes nothing, not even by swiping.
template <class Kind, class Entry, class Delegate>
bool RegistryListController<Kind, Entry, Delegate>::canEditRow(platform::ui::TableView&,
                                                              const platform::ui::IndexPath& indexPath) {
    if (isReadOnly()) return false;
    // Leaves out only the placeholder, which stands for no entry and has nothing to delete.
    return isAddRow(indexPath) || resourceForPath(indexPath) != nullptr;
}

template <class Kind, class Entry, class Delegate>
platform::ui::CellEditingStyle RegistryListController<Kind, Entry, Delegate>::editingStyleForRow(
    platform::ui::TableView&, const platform::ui::IndexPath& indexPath) {
    using platform::ui::CellEditingStyle;
    // Outside editing isAddRow is false, so entries still answer Delete below, and this test is
    // what keeps a read-only list from offering it.
    if (isReadOnly()) return CellEditingStyle::None;
    if (isAddRow(indexPath)) return CellEditingStyle::Insert;
    return resourceForPath(indexPath) ? CellEditingStyle::Delete : CellEditingStyle::None;
}

template <class Kind, class Entry, class Delegate>
void RegistryListController<Kind, Entry, Delegate>::commitEditingStyle(platform::ui::TableView& tableView,
                                                                      platform::ui::CellEditingStyle style,
                                                                      const platform::ui::IndexPath& indexPath) {
    using platform::ui::CellEditingStyle;
    if (isReadOnly()) return;
    if (style == CellEditingStyle::Insert) {
        addNewEntry(static_cast<int32_t>(indexPath.section));
        return;
    }
    if (style != CellEditingStyle::Delete) return;
    // The entry has to be looked up before the removal, as afterwards the same row means the next
    // entry. The shared pointer also keeps it alive while it is being removed.
    const auto entry = resourceForPath(indexPath);
    if (!entry) return;
    // The registry changes before the table is told, because the table checks its new row counts
    // against it. While editing, a single entry and the add row go from 2 rows to 1, which fits
    // one deleted row. Outside editing the count stays at 1, so deleting a row would not match and
    // the section is reloaded.
    Kind::removeEntry(entry);
    // The section's last entry gives way to its placeholder row.
    if (!isEditing() && resourceCountForSection(indexPath.section) == 0)
        tableView.reloadSections({indexPath.section}, platform::ui::RowAnimation::Fade);
    else
        tableView.deleteRows({indexPath}, platform::ui::RowAnimation::Fade);
}

template <class Kind, class Entry, class Delegate>
std::optional<platform::ui::IndexPath> RegistryListController<Kind, Entry, Delegate>::willSelectRow(
    platform::ui::TableView&, const platform::ui::IndexPath& indexPath) {
    // Refusing the placeholder here keeps it from being highlighted or reaching didSelectRow.
    if (!isAddRow(indexPath) && !resourceForPath(indexPath)) return std::nullopt;
    return indexPath;
}

template <class Kind, class Entry, class Delegate>
void RegistryListController<Kind, Entry, Delegate>::didSelectRow(platform::ui::TableView& tableView,
                                                                const platform::ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (isAddRow(indexPath)) {
        addNewEntry(static_cast<int32_t>(indexPath.section));
        return;
    }
    const auto entry = resourceForPath(indexPath);
    if (!entry) return;
    // A live delegate comes first, also in editing mode and on a read-only list. The locked
    // pointer holds the delegate for the length of the call; if it has already gone, the tap opens
    // the editor instead.
    if (auto delegate = kivDelegate()) {
        kind().pickEntry(*delegate, entry);
        return;
    }
    openResource(entry, !isReadOnly());
}

template <class Kind, class Entry, class Delegate>
void RegistryListController<Kind, Entry, Delegate>::accessoryButtonTapped(platform::ui::TableView&,
                                                                         const platform::ui::IndexPath& indexPath) {
    // Passes false, so the editor opens for viewing only, even from a list that can be edited. For
    // the add row and the placeholder the lookup gives none and nothing opens.
    openResource(resourceForPath(indexPath), false);
}
