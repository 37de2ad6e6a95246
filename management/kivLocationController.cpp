#include "management/kivLocationController.h"

#include <algorithm>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/kivLocation.h"
#include "management/kivLocationRolesCell.h"
#include "management/kivMapViewController.h"
#include "platform/foundation/files/Opener.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/Strings.h"
#include "platform/foundation/text/URL.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Look.h"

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

namespace location_editor {
constexpr const char* kNameId = "LocationNameCell";
constexpr const char* kNameEditId = "LocationNameEditCell";
constexpr const char* kKeyId = "LocationKeyCell";
constexpr const char* kKeyEditId = "LocationKeyEditCell";
constexpr const char* kRolesId = "LocationRolesCell";
constexpr const char* kTextId = "LocationTextCell";
constexpr const char* kTextEditId = "LocationTextEditCell";
constexpr const char* kActionId = "LocationActionCell";

// An empty text is stored as nothing.
std::optional<std::string> nonEmpty(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

template <class V>
V* part(TableViewCell& cell, int tag) {
    return dynamic_cast<V*>(cell.contentView().viewWithTag(tag));
}

std::shared_ptr<TableViewCell> reuse(TableView& table, const char* id, CellStyle style = CellStyle::Default) {
    auto cell = table.dequeueReusableCell(id);
    if (!cell) cell = std::make_shared<TableViewCell>(style, id);
    return cell;
}

std::shared_ptr<Label> addLabel(TableViewCell& cell, const Rect& frame, const Font& font, int tag) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(font);
    label->setBackgroundColor(Color::clear());
    label->setAutoresizingMask(platform::ui::FlexibleWidth);
    label->setTag(tag);
    cell.contentView().addSubview(label);
    return label;
}
}  // namespace location_editor

kivLocationController::kivLocationController(std::shared_ptr<kivLocation> location, bool canEdit)
    : TableViewController(platform::ui::TableViewStyle::Grouped), location_(std::move(location)), isCanEdit_(canEdit) {
    setTitle(kivLocation::locationTypeName(location_ ? location_->locationType() : -1));
    setPreferredContentSize({400, 460});
}

std::optional<std::string> kivLocationController::urlForAddress(const std::optional<std::string>& address) {
    if (!address) return std::nullopt;
    std::string text = platform::trimWhitespaceAndNewlines(*address);
    if (text.empty()) return std::nullopt;
    if (text.find(':') == std::string::npos) text = (text.front() == '/' ? "file://" : "http://") + text;
    if (!platform::URL::parse(text)) return std::nullopt;
    return text;
}

void kivLocationController::hideKeyboard() {
    if (isViewLoaded()) tableView().endEditing(true);
    if (addressEdit_) addressEdit_->endEditing(true);
}

void kivLocationController::openURL() {
    if (addressEdit_) addressEdit_->endEditing(true);
    const auto url = urlForAddress(location_->address());
    if (!url) return;
    // The opener serves only http, https, mailto, file and our own scheme; a refusal is said.
    if (auto result = platform::Opener::openURL(*url); !result)
        AppDelegate_Base::reportShared(errortext::make(errortext::kLinkNotOpened, result.reason));
}

void kivLocationController::openImagePicker() {
    using platform::ui::ImagePickerController;
    if (!isCanEdit_) return;
    if (!ImagePickerController::isSourceTypeAvailable(platform::ui::ImagePickerSourceType::PhotoLibrary)) return;
    auto picker = ImagePickerController::create();
    picker->setSourceType(platform::ui::ImagePickerSourceType::PhotoLibrary);
    picker->setAllowsEditing(true);
    auto self = std::static_pointer_cast<kivLocationController>(shared_from_this());
    picker->setPickerDelegate(std::weak_ptr<platform::ui::ImagePickerControllerDelegate>(self));
    if (platform::ui::Device::isTablet()) {
        if (presentPopover_) presentPopover_->dismiss(true);
        presentPopover_ = platform::ui::PopoverController::create(picker);
        std::weak_ptr<kivLocationController> weak = self;
        presentPopover_->didDismiss = [weak](platform::ui::PopoverController&) {
            if (auto editor = weak.lock()) editor->presentPopover_.reset();
        };
        Rect anchor{};
        auto* anchorView = view().get();
        if (auto cell = tableView().cellForRow({kNameSection, 0}))
            if (auto* icon = cell->contentView().viewWithTag(kIconTag)) {
                anchor = icon->bounds();
                anchorView = icon;
            }
        presentPopover_->presentFromRect(anchor, anchorView, platform::ui::ArrowAny, true);
    } else {
        presentViewController(picker, true);
    }
}

void kivLocationController::didFinishPickingMedia(platform::ui::ImagePickerController&,
                                                  const platform::ui::ImagePickerInfo& info) {
    const auto& picked = info.editedImage ? info.editedImage : info.originalImage;
    if (picked) {
        location_->setIcon(std::make_shared<platform::Image>(*picked));
        location_->setIsNeedSave(true);
        reloadNameRow();
    }
    closePicker();
}

// Cancelling is how a user clears the icon.
void kivLocationController::didCancel(platform::ui::ImagePickerController&) {
    location_->setIcon(nullptr);
    location_->setIsNeedSave(true);
    reloadNameRow();
    closePicker();
}

void kivLocationController::closePicker() {
    if (platform::ui::Device::isTablet()) {
        auto popover = std::move(presentPopover_);
        if (popover) popover->dismiss(false);
    } else {
        dismissViewController(true);
    }
}

void kivLocationController::reloadNameRow() {
    if (isViewLoaded()) tableView().reloadRows({{kNameSection, 0}}, platform::ui::RowAnimation::None);
}

void kivLocationController::openRoles() {
    if (!isCanEdit_ || !isEditing()) return;
    auto picker = kivLocationRolesController::initWithDelegate(
        std::static_pointer_cast<kivLocationController>(shared_from_this()));
    if (auto* nav = navigationController(); nav && picker) nav->pushViewController(picker, true);
}

void kivLocationController::showMap() {
    if (addressEdit_) addressEdit_->endEditing(true);
    auto picker = kivMapViewController::initWithDelegate(
        std::static_pointer_cast<kivLocationController>(shared_from_this()), isCanEdit_);
    if (auto* nav = navigationController(); nav && picker) nav->pushViewController(picker, true);
}

uint64_t kivLocationController::locationRoles() { return location_->locationRoles(); }

void kivLocationController::locationRolesChanged(uint64_t mask) {
    if (!isCanEdit_) return;
    location_->setLocationRoles(mask);
    location_->setIsNeedSave(true);
    if (!isViewLoaded()) return;
    if (auto cell = std::dynamic_pointer_cast<kivLocationRolesCell>(tableView().cellForRow({kRolesSection, 0})))
        cell->setLocationRoles(mask);
}

void kivLocationController::locationDidChanged() {
    if (isViewLoaded()) tableView().reloadData();
}

void kivLocationController::textFieldDidEndEditing(platform::ui::TextField& field) {
    if (!isCanEdit_) return;
    const auto value = location_editor::nonEmpty(field.text());
    switch (field.tag()) {
        case kNameTag: location_->setName(value); break;
        case kShortNameTag: location_->setShortName(value); break;
        case kKeyTag: location_->setKey(value); break;
        default: return;
    }
    location_->setIsNeedSave(true);
}

bool kivLocationController::textFieldShouldReturn(platform::ui::TextField& field) {
    field.resignFirstResponder();
    return false;
}

void kivLocationController::textViewDidEndEditing(platform::ui::TextView& view) {
    if (!isCanEdit_) return;
    location_->setAddress(location_editor::nonEmpty(view.text()));
    location_->setIsNeedSave(true);
}

void kivLocationController::viewDidLoad() {
    TableViewController::viewDidLoad();
    if (isCanEdit_) navigationItem().setRightBarButtonItem(editButtonItem());
    tableView().setAllowsSelectionDuringEditing(true);
}

void kivLocationController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    tableView().reloadData();
}

void kivLocationController::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    if (isCanEdit_ && !location_->name() && !isEditing()) setEditing(true, true);
}

// Also when the map, roles or image picker covers the editor: what they changed is kept.
void kivLocationController::viewWillDisappear(bool animated) {
    TableViewController::viewWillDisappear(animated);
    hideKeyboard();
    if (isCanEdit_) location_->save();
}

void kivLocationController::setEditing(bool editing, bool animated) {
    if (!isCanEdit_) return;
    hideKeyboard();
    TableViewController::setEditing(editing, animated);
    tableView().reloadData();
}

long kivLocationController::numberOfSections(TableView&) { return 4; }

long kivLocationController::numberOfRows(TableView&, long section) {
    if (section == kTextSection) return location_->locationType() == 1 ? 3 : 2;
    return 1;
}

std::optional<std::string> kivLocationController::titleForHeader(TableView&, long section) {
    if (section == kRolesSection) return platform::localized("Roles");
    if (section != kTextSection) return std::nullopt;
    switch (location_->locationType()) {
        case 1: return platform::localized("URL");
        case 2: return platform::localized("Description");
        default: return platform::localized("Address");
    }
}

std::optional<std::string> kivLocationController::titleForFooter(TableView&, long section) {
    if (section == kKeySection) return platform::localized("Location key footer");
    return std::nullopt;
}

std::optional<double> kivLocationController::heightForRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section == kNameSection) return 80.0;
    if (indexPath.section == kTextSection && indexPath.row == 0) {
        if (isEditing()) return 90.0;
        const auto& address = location_->address();
        if (!address) return 45.0;
        const double width = std::max(1.0, tableView.bounds().width - 20);
        const double h = platform::gfx::measureText(*address, Font::systemFont(17), {width, 0}).height;
        return std::min(h, 200.0) + 12;
    }
    return 45.0;
}

bool kivLocationController::canEditRow(TableView&, const IndexPath&) { return true; }

CellEditingStyle kivLocationController::editingStyleForRow(TableView&, const IndexPath&) {
    return CellEditingStyle::None;
}

bool kivLocationController::shouldIndentWhileEditing(TableView&, const IndexPath&) { return false; }

double kivLocationController::keyColumnWidth() const {
    return platform::ui::Device::isTablet() ? 150 : 135;
}

std::shared_ptr<TableViewCell> kivLocationController::nameCell(TableView& tableView) {
    namespace le = location_editor;
    auto self = std::static_pointer_cast<kivLocationController>(shared_from_this());
    if (isEditing()) {
        if (!nameEditCell_) {
            nameEditCell_ = std::make_shared<TableViewCell>(CellStyle::Default, le::kNameEditId);
            nameEditCell_->setSelectionStyle(platform::ui::CellSelectionStyle::None);
            auto& content = nameEditCell_->contentView();
            const double w = content.bounds().width - 90;
            auto icon = std::make_shared<kivLocationIconView>(location_, Rect{10, 10, 60, 60});
            icon->setTag(kIconTag);
            content.addSubview(icon);
            auto addField = [&](const Rect& frame, const Font& font, const char* placeholder, int tag) {
                auto field = std::make_shared<platform::ui::TextField>(frame);
                field->setFont(font);
                field->setPlaceholder(platform::localized(placeholder));
                field->setClearButtonMode(platform::ui::TextFieldViewMode::Always);
                field->setAutoresizingMask(platform::ui::FlexibleWidth);
                field->setBackgroundColor(Color::clear());
                field->setDelegate(self);
                field->setTag(tag);
                content.addSubview(field);
            };
            addField({80, 15, w, 27}, Font::boldSystemFont(18), "Enter resource name", kNameTag);
            addField({80, 48, w, 20}, Font::systemFont(15), "Enter resource short name", kShortNameTag);
        }
        auto* icon = le::part<kivLocationIconView>(*nameEditCell_, kIconTag);
        icon->setLocation(location_);
        icon->setIsEdit(true);
        icon->setReceiver(std::weak_ptr<kivLocationIconReceiver>(self));
        le::part<platform::ui::TextField>(*nameEditCell_, kNameTag)->setText(location_->name().value_or(""));
        le::part<platform::ui::TextField>(*nameEditCell_, kShortNameTag)->setText(location_->shortName().value_or(""));
        return nameEditCell_;
    }
    auto cell = tableView.dequeueReusableCell(le::kNameId);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, le::kNameId);
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        const double w = cell->contentView().bounds().width - 90;
        auto icon = std::make_shared<kivLocationIconView>(location_, Rect{10, 10, 60, 60});
        icon->setTag(kIconTag);
        cell->contentView().addSubview(icon);
        le::addLabel(*cell, {80, 12, w, 27}, Font::boldSystemFont(18), kNameTag);
        le::addLabel(*cell, {80, 47, w, 20}, Font::systemFont(15), kShortNameTag);
    }
    le::part<kivLocationIconView>(*cell, kIconTag)->setLocation(location_);
    le::part<Label>(*cell, kNameTag)->setText(location_->name().value_or(""));
    le::part<Label>(*cell, kShortNameTag)->setText(location_->shortName().value_or(""));
    cell->setAccessoryType(AccessoryType::None);
    return cell;
}

std::shared_ptr<TableViewCell> kivLocationController::keyCell(TableView& tableView) {
    namespace le = location_editor;
    const double W = keyColumnWidth();
    auto addTitle = [&](TableViewCell& cell) {
        auto title = le::addLabel(cell, {10, 10, W - 20, 25}, Font::boldSystemFont(16), kKeyTitleTag);
        title->setAutoresizingMask(0);
        title->setText(platform::localized("Key"));
        title->setTextAlignment(platform::gfx::TextAlignment::Right);
        title->setAdjustsFontSizeToFitWidth(true);
        title->setMinimumScaleFactor(0.5);
    };
    if (isEditing()) {
        if (!keyEditCell_) {
            keyEditCell_ = std::make_shared<TableViewCell>(CellStyle::Default, le::kKeyEditId);
            keyEditCell_->setSelectionStyle(platform::ui::CellSelectionStyle::None);
            addTitle(*keyEditCell_);
            auto& content = keyEditCell_->contentView();
            auto field = std::make_shared<platform::ui::TextField>(Rect{W + 5, 11, content.bounds().width - W - 15, 25});
            field->setFont(Font::systemFont(16));
            field->setPlaceholder(platform::localized("Enter unique key"));
            field->setAutocapitalizationType(platform::ui::AutocapitalizationType::None);
            field->setClearButtonMode(platform::ui::TextFieldViewMode::Always);
            field->setAutoresizingMask(platform::ui::FlexibleWidth);
            field->setBackgroundColor(Color::clear());
            field->setDelegate(std::static_pointer_cast<kivLocationController>(shared_from_this()));
            field->setTag(kKeyTag);
            content.addSubview(field);
        }
        le::part<platform::ui::TextField>(*keyEditCell_, kKeyTag)->setText(location_->key().value_or(""));
        return keyEditCell_;
    }
    auto cell = tableView.dequeueReusableCell(le::kKeyId);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, le::kKeyId);
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        addTitle(*cell);
        le::addLabel(*cell, {W + 5, 10, cell->contentView().bounds().width - W - 15, 25}, Font::systemFont(16), kKeyTag);
    }
    le::part<Label>(*cell, kKeyTag)->setText(location_->key().value_or(""));
    return cell;
}

std::shared_ptr<TableViewCell> kivLocationController::textCell(TableView& tableView) {
    namespace le = location_editor;
    if (isEditing()) {
        auto cell = le::reuse(tableView, le::kTextEditId);
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        auto& content = cell->contentView();
        if (!addressEdit_) {
            addressEdit_ = std::make_shared<platform::ui::TextView>(Rect{});
            addressEdit_->setFont(Font::systemFont(17));
            addressEdit_->setBackgroundColor(Color::clear());
            addressEdit_->setText(location_->address().value_or(""));
            addressEdit_->setTextDelegate(std::static_pointer_cast<kivLocationController>(shared_from_this()));
            addressEdit_->setTag(kAddressTag);
            addressEdit_->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        }
        // A reused cell may still hold the text view of another row.
        if (auto* old = content.viewWithTag(kAddressTag); old && old != addressEdit_.get()) old->removeFromSuperview();
        const Rect b = content.bounds();
        addressEdit_->setFrame({12, 5, std::max(0.0, b.width - 24), std::max(0.0, b.height - 10)});
        if (addressEdit_->superview() != &content) {
            addressEdit_->removeFromSuperview();
            content.addSubview(addressEdit_);
        }
        return cell;
    }
    auto cell = le::reuse(tableView, le::kTextId);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    auto* label = le::part<Label>(*cell, kAddressTag);
    if (!label) {
        const Rect b = cell->contentView().bounds();
        auto made = le::addLabel(*cell, {20, 5, b.width - 40, b.height - 10}, Font::systemFont(17), kAddressTag);
        made->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        made->setNumberOfLines(0);
        label = made.get();
    }
    label->setText(location_->address().value_or(""));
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
            cell->setIsOneRole(false);
            cell->setDisabled(false);
            cell->setLocationRoles(location_->locationRoles());
            const bool open = isEditing();
            cell->setAccessoryType(open ? AccessoryType::DisclosureIndicator : AccessoryType::None);
            cell->setEditingAccessoryType(open ? AccessoryType::DisclosureIndicator : AccessoryType::None);
            cell->setSelectionStyle(open ? platform::ui::CellSelectionStyle::Blue : platform::ui::CellSelectionStyle::None);
            return cell;
        }
        default: break;
    }
    if (indexPath.row == 0) return textCell(tableView);
    auto cell = le::reuse(tableView, le::kActionId, CellStyle::Value1);
    cell->textLabel().setText(platform::localized(indexPath.row == kShowMapRow ? "Show map" : "Open URL"));
    cell->textLabel().setTextColor(platform::ui::look::tint());
    cell->setAccessoryType(AccessoryType::DisclosureIndicator);
    cell->setEditingAccessoryType(AccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::Blue);
    return cell;
}

std::optional<IndexPath> kivLocationController::willSelectRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section == kRolesSection && isEditing()) return indexPath;
    if (indexPath.section == kTextSection && indexPath.row > 0) return indexPath;
    return std::nullopt;
}

void kivLocationController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (indexPath.section == kRolesSection) openRoles();
    else if (indexPath.section == kTextSection && indexPath.row == kShowMapRow) showMap();
    else if (indexPath.section == kTextSection && indexPath.row == kOpenURLRow) openURL();
}
