/*
 * Shows a location as a card of four sections (name, key, roles, and address text with action
 * rows) and edits it in place. cellForRow picks a reading or an editing form of the text rows
 * according to isEditing. Text fields write to entry_ when their editing ends, and the roles and
 * image pickers report back through delegate methods; these changes also call setIsNeedSave, as
 * the writing itself is not done here. addressEdit_ is made on first use by textCell, so other
 * methods test it for null.
 */
#include "management/kivLocationController.h"

#include <algorithm>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/kivLocation.h"
#include "management/RegistryCardController_impl.h"
#include "management/kivLocationRolesCell.h"
#include "management/kivMapViewController.h"
#include "platform/foundation/files/Opener.h"
#include "platform/foundation/text/Strings.h"
#include "platform/foundation/text/URL.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Look.h"

// The template's member definitions come from RegistryCardController_impl.h, so this explicit
// instantiation emits them here for code that sees just the declarations.
template class RegistryCardController<kivLocationController, kivLocation, kivLocationIconView>;

namespace location_editor {
// Reading and editing forms have separate identifiers because they hold different subviews; a
// shared one could hand a label cell to code that expects a text input.
constexpr const char* kNameId = "LocationNameCell";
constexpr const char* kNameEditId = "LocationNameEditCell";
constexpr const char* kKeyId = "LocationKeyCell";
constexpr const char* kKeyEditId = "LocationKeyEditCell";
constexpr const char* kRolesId = "LocationRolesCell";
constexpr const char* kTextId = "LocationTextCell";
constexpr const char* kTextEditId = "LocationTextEditCell";
constexpr const char* kActionId = "LocationActionCell";

}  // namespace location_editor

// A null location is looked up as type -1. location is copied into the base, not moved, because
// the type argument reads it too and the order in which arguments are evaluated is not fixed.
kivLocationController::kivLocationController(std::shared_ptr<kivLocation> location, bool canEdit)
    : RegistryCardController(location, canEdit, kivLocation::locationTypeName(location ? location->locationType() : -1),
                             {location_editor::kNameId, location_editor::kNameEditId, kIconTag, kNameTag,
                              kShortNameTag, &kivLocationIconView::setLocation}) {}

// Turns typed text into a URL string. "/docs/a.txt" gets the file prefix, "host/page" the http
// prefix, and text that contains a colon is taken to have a scheme and kept. Missing, blank or
// unparsable text gives nullopt. The empty test must come before text.front(), which is undefined
// on an empty string.
std::optional<std::string> kivLocationController::urlForAddress(const std::optional<std::string>& address) {
    if (!address) return std::nullopt;
    std::string text = platform::trimWhitespaceAndNewlines(*address);
    if (text.empty()) return std::nullopt;
    if (text.find(':') == std::string::npos) text = (text.front() == '/' ? "file://" : "http://") + text;
    if (!platform::URL::parse(text)) return std::nullopt;
    return text;
}

void kivLocationController::hideKeyboard() {
    RegistryCardController::hideKeyboard();
    if (addressEdit_) addressEdit_->endEditing(true);
}

void kivLocationController::openURL() {
    // Ending the edit first lets textViewDidEndEditing store what is still being typed, so the
    // address read next is the one on screen.
    if (addressEdit_) addressEdit_->endEditing(true);
    const auto url = urlForAddress(entry_->address());
    if (!url) return;
    // The opener serves only http, https, mailto, file and our own scheme; a refusal is said.
    if (auto result = platform::Opener::openURL(*url); !result)
        AppDelegate_Base::reportShared(errortext::make(errortext::kLinkNotOpened, result.reason));
}

void kivLocationController::didFinishPickingMedia(platform::ui::ImagePickerController&,
                                                  const platform::ui::ImagePickerInfo& info) {
    // If the picker delivers no usable image, the old icon stays and the entry is not marked for
    // saving; the picker closes either way.
    if (auto picked = registry_card::pickedImage(info)) {
        entry_->setIcon(std::move(picked));
        entry_->setIsNeedSave(true);
        reloadNameRow();
    }
    closePicker();
}

// Cancelling is how a user clears the icon.
void kivLocationController::didCancel(platform::ui::ImagePickerController&) {
    entry_->setIcon(nullptr);
    entry_->setIsNeedSave(true);
    reloadNameRow();
    closePicker();
}

// Roles can be changed just while editing and with the right to edit; otherwise the call does
// nothing. This controller is the picker's delegate: locationRoles supplies the current mask and
// locationRolesChanged takes the new one.
void kivLocationController::openRoles() {
    if (!isCanEdit_ || !isEditing()) return;
    auto picker = kivLocationRolesController::initWithDelegate(
        self());
    if (auto* nav = navigationController(); nav && picker) nav->pushViewController(picker, true);
}

// Unlike openRoles this works outside editing too, and passes isCanEdit_ on to the map. A pending
// address edit is ended first, so that entry_ holds the typed text before the map opens.
void kivLocationController::showMap() {
    if (addressEdit_) addressEdit_->endEditing(true);
    auto picker = kivMapViewController::initWithDelegate(
        self(), isCanEdit_);
    if (auto* nav = navigationController(); nav && picker) nav->pushViewController(picker, true);
}

uint64_t kivLocationController::locationRoles() { return entry_->locationRoles(); }

void kivLocationController::locationRolesChanged(uint64_t mask) {
    if (!isCanEdit_) return;
    entry_->setLocationRoles(mask);
    entry_->setIsNeedSave(true);
    if (!isViewLoaded()) return;
    // Updates the roles cell in place instead of reloading the table. If the table returns no such
    // cell, the cast gives null and cellForRow reads the mask from entry_ later.
    if (auto cell = std::dynamic_pointer_cast<kivLocationRolesCell>(tableView().cellForRow({kRolesSection, 0})))
        cell->setLocationRoles(mask);
}

void kivLocationController::locationDidChanged() {
    if (isViewLoaded()) tableView().reloadData();
}

void kivLocationController::textFieldDidEndEditing(platform::ui::TextField& field) {
    if (!isCanEdit_) return;
    const auto value = registry_card::nonEmpty(field.text());
    switch (field.tag()) {
        case kNameTag: entry_->setName(value); break;
        case kShortNameTag: entry_->setShortName(value); break;
        case kKeyTag: entry_->setKey(value); break;
        // A field with an unknown tag returns here, before the entry is marked as needing to be
        // saved.
        default: return;
    }
    entry_->setIsNeedSave(true);
}

void kivLocationController::textViewDidEndEditing(platform::ui::TextView& view) {
    if (!isCanEdit_) return;
    entry_->setAddress(registry_card::nonEmpty(view.text()));
    entry_->setIsNeedSave(true);
}

void kivLocationController::viewDidLoad() {
    RegistryCardController::viewDidLoad();
    tableView().setAllowsSelectionDuringEditing(true);
}

long kivLocationController::numberOfSections(TableView&) { return 4; }

long kivLocationController::numberOfRows(TableView&, long section) {
    if (section == kTextSection) return entry_->locationType() == LocationInformation ? 3 : 2;
    return 1;
}

std::optional<std::string> kivLocationController::titleForHeader(TableView&, long section) {
    if (section == kRolesSection) return platform::localized("Roles");
    if (section != kTextSection) return std::nullopt;
    switch (entry_->locationType()) {
        case LocationInformation: return platform::localized("URL");
        case LocationLogical: return platform::localized("Description");
        default: return platform::localized("Address");
    }
}

std::optional<std::string> kivLocationController::titleForFooter(TableView&, long section) {
    if (section == kKeySection) return platform::localized("Location key footer");
    return std::nullopt;
}

// While editing, the address row has a fixed 90. Otherwise it follows the measured text, capped at
// 200, plus 12: a text 60 high gives 72, one 500 high gives 212. std::max keeps the measuring
// width at 1 or more when the table is still narrower than that.
std::optional<double> kivLocationController::heightForRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section == kNameSection) return 80.0;
    if (indexPath.section == kTextSection && indexPath.row == 0) {
        if (isEditing()) return 90.0;
        const auto& address = entry_->address();
        if (!address) return 45.0;
        const double width = std::max(1.0, tableView.bounds().width - 20);
        const double h = platform::gfx::measureText(*address, Font::systemFont(17), {width, 0}).height;
        return std::min(h, 200.0) + 12;
    }
    return 45.0;
}

bool kivLocationController::canEditRow(TableView&, const IndexPath&) { return true; }

// Rows count as editable but get no delete or insert control, and shouldIndentWhileEditing keeps
// them from shifting to make room for one.
CellEditingStyle kivLocationController::editingStyleForRow(TableView&, const IndexPath&) {
    return CellEditingStyle::None;
}

bool kivLocationController::shouldIndentWhileEditing(TableView&, const IndexPath&) { return false; }

double kivLocationController::keyColumnWidth() const {
    return platform::ui::Device::isTablet() ? 150 : 135;
}

std::shared_ptr<TableViewCell> kivLocationController::keyCell(TableView& tableView) {
    namespace le = location_editor;
    // One description serves both forms, so their tags and title column match. The editing form
    // works with keyEditCell_, while the reading form goes through the table.
    const registry_card::TextRow row{le::kKeyId, le::kKeyEditId, kKeyTitleTag, kKeyTag, "Key", "Enter unique key",
                                     keyColumnWidth(), 5, 15, true, false};
    if (isEditing()) return registry_card::textRowEditCell(keyEditCell_, row, entry_->key(), self());
    return registry_card::textRowCell(tableView, row, entry_->key());
}

std::shared_ptr<TableViewCell> kivLocationController::textCell(TableView& tableView) {
    namespace le = location_editor;
    if (isEditing()) {
        auto cell = registry_card::reuse(tableView, le::kTextEditId);
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        auto& content = cell->contentView();
        // The text view is kept in a member and filled from entry_ just when it is made, so a
        // table reload during editing does not overwrite unfinished typing.
        if (!addressEdit_) {
            addressEdit_ = std::make_shared<platform::ui::TextView>(Rect{});
            addressEdit_->setFont(Font::systemFont(17));
            addressEdit_->setBackgroundColor(Color::clear());
            addressEdit_->setText(entry_->address().value_or(""));
            addressEdit_->setTextDelegate(self());
            addressEdit_->setTag(kAddressTag);
            addressEdit_->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        }
        // A reused cell may still hold the text view of another row.
        if (auto* old = content.viewWithTag(kAddressTag); old && old != addressEdit_.get()) old->removeFromSuperview();
        const Rect b = content.bounds();
        addressEdit_->setFrame({12, 5, std::max(0.0, b.width - 24), std::max(0.0, b.height - 10)});
        // The view is moved only if it sits in another cell or in none; taking it out of its
        // parent without need could interrupt typing.
        if (addressEdit_->superview() != &content) {
            addressEdit_->removeFromSuperview();
            content.addSubview(addressEdit_);
        }
        return cell;
    }
    auto cell = registry_card::reuse(tableView, le::kTextId);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    auto* label = registry_card::part<Label>(*cell, kAddressTag);
    if (!label) {
        const Rect b = cell->contentView().bounds();
        auto made = registry_card::addLabel(*cell, {20, 5, b.width - 40, b.height - 10}, Font::systemFont(17), kAddressTag);
        made->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        made->setNumberOfLines(0);
        label = made.get();
    }
    label->setText(entry_->address().value_or(""));
    return cell;
}

std::shared_ptr<TableViewCell> kivLocationController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    namespace le = location_editor;
    switch (indexPath.section) {
        case kNameSection: return nameCell(tableView);
        case kKeySection: return keyCell(tableView);
        case kRolesSection: {
            auto cell = std::dynamic_pointer_cast<kivLocationRolesCell>(tableView.dequeueReusableCell(le::kRolesId));
            if (!cell) cell = std::make_shared<kivLocationRolesCell>(CellStyle::Default, le::kRolesId);
            // The same cell serves reading and editing, so accessories and selection style are set
            // each time, not just when it is made.
            cell->setIsOneRole(false);
            cell->setDisabled(false);
            cell->setLocationRoles(entry_->locationRoles());
            const bool open = isEditing();
            cell->setAccessoryType(open ? AccessoryType::DisclosureIndicator : AccessoryType::None);
            cell->setEditingAccessoryType(open ? AccessoryType::DisclosureIndicator : AccessoryType::None);
            cell->setSelectionStyle(open ? platform::ui::CellSelectionStyle::Blue : platform::ui::CellSelectionStyle::None);
            return cell;
        }
        default: break;
    }
    if (indexPath.row == 0) return textCell(tableView);
    auto cell = registry_card::reuse(tableView, le::kActionId, CellStyle::Value1);
    cell->textLabel().setText(platform::localized(indexPath.row == kShowMapRow ? "Show map" : "Open URL"));
    cell->textLabel().setTextColor(platform::ui::look::tint());
    cell->setAccessoryType(AccessoryType::DisclosureIndicator);
    cell->setEditingAccessoryType(AccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::Blue);
    return cell;
}

// Returning nullopt refuses the selection. Action rows can be tapped in either state, the roles
// row just while editing, and the address text not at all, as its row is 0.
std::optional<IndexPath> kivLocationController::willSelectRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section == kRolesSection && isEditing()) return indexPath;
    if (indexPath.section == kTextSection && indexPath.row > 0) return indexPath;
    return std::nullopt;
}

void kivLocationController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    // Deselected before the action, so the row is not left highlighted when the user returns from
    // a pushed screen.
    tableView.deselectRow(indexPath, true);
    if (indexPath.section == kRolesSection) openRoles();
    else if (indexPath.section == kTextSection && indexPath.row == kShowMapRow) showMap();
    else if (indexPath.section == kTextSection && indexPath.row == kOpenURLRow) openURL();
}
