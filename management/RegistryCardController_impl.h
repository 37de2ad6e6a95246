/*
 * Runs the card of one registry entry: its editing mode, its name row, its picture picker and the
 * saving of the entry. The entry is the shared state: rows are filled from it on each reload, so a
 * change to it shows only after the table or the name row is reloaded. Switching the mode first
 * ends text input, then changes the editing state, then reloads, because nameCell picks its labels
 * or its text fields by that state. Leaving the screen also ends text input before the entry is
 * saved.
 */
#pragma once
// The members of RegistryCardController, included by each registry card's source, which
// instantiates the class for its own card.
#include "management/RegistryCardController.h"

#include "platform/foundation/files/Image.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Label.h"

// The names every card's source uses.
using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Font;
using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::Label;
using platform::ui::TableView;
using platform::ui::TableViewCell;
using platform::ui::TextField;

// The title is shown as given, not looked up as a localisation key. The name row is copied with
// its bare character pointers, so the identifiers behind them must outlive the card.
template <class Derived, class Entry, class IconView>
RegistryCardController<Derived, Entry, IconView>::RegistryCardController(std::shared_ptr<Entry> entry, bool canEdit,
                                                                         const std::string& title,
                                                                         const NameRow& nameRow)
    : TableViewController(platform::ui::TableViewStyle::Grouped),
      entry_(std::move(entry)),
      isCanEdit_(canEdit),
      nameRow_(nameRow) {
    setTitle(title);
    setPreferredContentSize({400, 460});
}

// Makes the active text field give up its input, so that it can finish its edit before the caller
// goes on; setEditing and viewWillDisappear call this first for that reason.
template <class Derived, class Entry, class IconView>
void RegistryCardController<Derived, Entry, IconView>::hideKeyboard() {
    if (isViewLoaded()) tableView().endEditing(true);
}

template <class Derived, class Entry, class IconView>
bool RegistryCardController<Derived, Entry, IconView>::textFieldShouldReturn(platform::ui::TextField& field) {
    field.resignFirstResponder();
    // False suppresses the Return key's default action; closing the keyboard is all it does.
    return false;
}

template <class Derived, class Entry, class IconView>
std::shared_ptr<platform::ui::ImagePickerController> RegistryCardController<Derived, Entry, IconView>::makeImagePicker() {
    using platform::ui::ImagePickerController;
    if (!isCanEdit_) return nullptr;
    if (!ImagePickerController::isSourceTypeAvailable(platform::ui::ImagePickerSourceType::PhotoLibrary)) return nullptr;
    auto picker = ImagePickerController::create();
    picker->setSourceType(platform::ui::ImagePickerSourceType::PhotoLibrary);
    picker->setAllowsEditing(true);
    // Passed as a weak pointer, so this link does not make the picker an owner of the card.
    picker->setPickerDelegate(std::weak_ptr<platform::ui::ImagePickerControllerDelegate>(self()));
    return picker;
}

template <class Derived, class Entry, class IconView>
void RegistryCardController<Derived, Entry, IconView>::openImagePicker() {
    auto picker = makeImagePicker();
    if (!picker) return;
    auto card = self();
    if (platform::ui::Device::isTablet()) {
        if (presentPopover_) presentPopover_->dismiss(true);
        presentPopover_ = platform::ui::PopoverController::create(picker);
        // The card owns the popover and the popover owns this handler, so a strong pointer here
        // would form a cycle and neither would be freed.
        std::weak_ptr<Derived> weak = card;
        presentPopover_->didDismiss = [weak](platform::ui::PopoverController&) {
            if (auto c = weak.lock()) c->presentPopover_.reset();
        };
        // If the table gives no cell for the name row, or the cell has no picture, the popover
        // points at an empty rectangle at the origin of the card's own view.
        platform::Rect anchor{};
        auto* anchorView = view().get();
        if (auto cell = tableView().cellForRow({0, 0}))
            if (auto* icon = cell->contentView().viewWithTag(nameRow_.iconTag)) {
                anchor = icon->bounds();
                anchorView = icon;
            }
        presentPopover_->presentFromRect(anchor, anchorView, platform::ui::ArrowAny, true);
    } else {
        presentViewController(picker, true);
    }
}

template <class Derived, class Entry, class IconView>
void RegistryCardController<Derived, Entry, IconView>::closePicker() {
    if (platform::ui::Device::isTablet()) {
        // Moving the pointer out empties the member before the popover goes, so the card no longer
        // counts it as open while it is being dismissed. Without an open popover nothing happens.
        auto popover = std::move(presentPopover_);
        if (popover) popover->dismiss(false);
    } else {
        dismissViewController(true);
    }
}

// Relies on the card placing its name row first, at section 0, row 0; openImagePicker looks for
// the picture in the same place.
template <class Derived, class Entry, class IconView>
void RegistryCardController<Derived, Entry, IconView>::reloadNameRow() {
    if (isViewLoaded()) tableView().reloadRows({{0, 0}}, platform::ui::RowAnimation::None);
}

template <class Derived, class Entry, class IconView>
void RegistryCardController<Derived, Entry, IconView>::viewDidLoad() {
    TableViewController::viewDidLoad();
    if (isCanEdit_) navigationItem().setRightBarButtonItem(editButtonItem());
}

template <class Derived, class Entry, class IconView>
void RegistryCardController<Derived, Entry, IconView>::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    // An editor or picker that covered the card may have changed the entry, so all rows are read
    // again on return.
    tableView().reloadData();
}

template <class Derived, class Entry, class IconView>
void RegistryCardController<Derived, Entry, IconView>::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    // The isEditing test leaves a card alone that comes back from a picker while still in editing
    // mode.
    if (isCanEdit_ && !entry_->name() && !isEditing()) setEditing(true, true);
}

template <class Derived, class Entry, class IconView>
void RegistryCardController<Derived, Entry, IconView>::viewWillDisappear(bool animated) {
    TableViewController::viewWillDisappear(animated);
    hideKeyboard();
    // Comes after hideKeyboard, so that a field still being typed in can hand over its text before
    // the entry is saved.
    if (isCanEdit_) entry_->save();
}

// A read-only card ignores the call altogether, so nameCell cannot reach its text fields there.
template <class Derived, class Entry, class IconView>
void RegistryCardController<Derived, Entry, IconView>::setEditing(bool editing, bool animated) {
    if (!isCanEdit_) return;
    hideKeyboard();
    TableViewController::setEditing(editing, animated);
    tableView().reloadData();
}

template <class Derived, class Entry, class IconView>
std::shared_ptr<platform::ui::TableViewCell> RegistryCardController<Derived, Entry, IconView>::nameCell(
    platform::ui::TableView& tableView) {
    namespace rc = registry_card;
    const NameRow& row = nameRow_;
    if (isEditing()) {
        auto card = self();
        if (!nameEditCell_) {
            nameEditCell_ = std::make_shared<TableViewCell>(platform::ui::CellStyle::Default, row.editIdentifier);
            nameEditCell_->setSelectionStyle(platform::ui::CellSelectionStyle::None);
            // Leaves 80 points for the picture and 10 at the end: content 320 wide gives fields of
            // 230. The flexible width keeps these margins when the cell is resized.
            const double w = nameEditCell_->contentView().bounds().width - 90;
            auto icon = std::make_shared<IconView>(entry_, Rect{10, 10, 60, 60});
            icon->setTag(row.iconTag);
            nameEditCell_->contentView().addSubview(icon);
            rc::addField(*nameEditCell_, {80, 15, w, 27}, Font::boldSystemFont(18), "Enter resource name", row.nameTag,
                         card);
            rc::addField(*nameEditCell_, {80, 48, w, 20}, Font::systemFont(15), "Enter resource short name",
                         row.shortNameTag, card);
        }
        // From here on the work is repeated at each call, since the kept cell still shows the
        // values of the last one; the two texts overwrite what the fields hold.
        auto* icon = rc::part<IconView>(*nameEditCell_, row.iconTag);
        (icon->*row.showEntry)(entry_);
        icon->setIsEdit(true);
        icon->setReceiver(card);
        rc::part<platform::ui::TextField>(*nameEditCell_, row.nameTag)->setText(entry_->name().value_or(""));
        rc::part<platform::ui::TextField>(*nameEditCell_, row.shortNameTag)->setText(entry_->shortName().value_or(""));
        return nameEditCell_;
    }
    // The parts are checked before a cell is taken, because the code below uses all three without
    // a null check.
    auto cell = tableView.dequeueReusableCell(row.identifier, [&row](TableViewCell& c) {
        return rc::part<IconView>(c, row.iconTag) && rc::part<platform::ui::Label>(c, row.nameTag) &&
               rc::part<platform::ui::Label>(c, row.shortNameTag);
    });
    if (!cell) {
        cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Default, row.identifier);
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        const double w = cell->contentView().bounds().width - 90;
        auto icon = std::make_shared<IconView>(entry_, Rect{10, 10, 60, 60});
        icon->setTag(row.iconTag);
        cell->contentView().addSubview(icon);
        rc::addLabel(*cell, {80, 12, w, 27}, Font::boldSystemFont(18), row.nameTag);
        rc::addLabel(*cell, {80, 47, w, 20}, Font::systemFont(15), row.shortNameTag);
    }
    (rc::part<IconView>(*cell, row.iconTag)->*row.showEntry)(entry_);
    rc::part<platform::ui::Label>(*cell, row.nameTag)->setText(entry_->name().value_or(""));
    rc::part<platform::ui::Label>(*cell, row.shortNameTag)->setText(entry_->shortName().value_or(""));
    cell->setAccessoryType(platform::ui::AccessoryType::None);
    return cell;
}
