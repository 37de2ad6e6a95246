#include "management/kivMaterialResourceController.h"

#include <algorithm>

#include "core/kivMaterialResource.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/time/NumberFormatter.h"
#include "platform/graphics/Font.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Label.h"

using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Font;
using platform::ui::CellEditingStyle;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::Label;
using platform::ui::TableView;
using platform::ui::TableViewCell;
using platform::ui::TextField;

namespace material_editor {
constexpr const char* kNameId = "MaterialNameCell";
constexpr const char* kFieldId = "MaterialFieldCell";
constexpr const char* kDecimalsId = "MaterialDecimalsCell";

std::optional<std::string> nonEmpty(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

template <class V>
V* part(TableViewCell& cell, int tag) {
    return dynamic_cast<V*>(cell.contentView().viewWithTag(tag));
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

std::shared_ptr<TextField> addField(TableViewCell& cell, const Rect& frame, const Font& font, const char* placeholder,
                                    int tag, const std::shared_ptr<platform::ui::TextFieldDelegate>& delegate) {
    auto field = std::make_shared<TextField>(frame);
    field->setFont(font);
    field->setPlaceholder(platform::localized(placeholder));
    field->setClearButtonMode(platform::ui::TextFieldViewMode::Always);
    field->setAutoresizingMask(platform::ui::FlexibleWidth);
    field->setBackgroundColor(Color::clear());
    field->setDelegate(delegate);
    field->setTag(tag);
    cell.contentView().addSubview(field);
    return field;
}

struct FieldRow {
    const char* title;
    const char* placeholder;
    bool capitals;
};

FieldRow fieldRow(int tag) {
    switch (tag) {
        case kivMaterialResourceController::kKeyTag: return {"Key", "Enter unique key", false};
        case kivMaterialResourceController::kUnitsNameTag: return {"Units name", "Enter units name", true};
        default: return {"Designation", "Enter units designation", false};
    }
}

const OptString& fieldValue(const kivMaterialResource& r, int tag) {
    switch (tag) {
        case kivMaterialResourceController::kKeyTag: return r.key();
        case kivMaterialResourceController::kUnitsNameTag: return r.unitsName();
        default: return r.units();
    }
}
}  // namespace material_editor

std::shared_ptr<kivMaterialResourceController> kivMaterialResourceController::initWithMaterialResource(
    const std::shared_ptr<kivMaterialResource>& resource, bool canEdit) {
    if (!resource) return nullptr;
    return std::make_shared<kivMaterialResourceController>(resource, canEdit);
}

kivMaterialResourceController::kivMaterialResourceController(std::shared_ptr<kivMaterialResource> resource, bool canEdit)
    : TableViewController(platform::ui::TableViewStyle::Grouped), resource_(std::move(resource)), isCanEdit_(canEdit) {
    setTitle(kivMaterialResource::mtResourceTypeName(resource_->resourceType()));
    setPreferredContentSize({400, 460});
}

void kivMaterialResourceController::applyCurrencyKey(kivMaterialResource& r) {
    if (!r.isCurrency()) return;
    const std::string& code = *r.key();
    // ICU answers the code itself when it knows no name or symbol: the record keeps its own.
    if (auto name = platform::currencyDisplayName(code); !name.empty() && name != code) r.setName(name);
    if (auto symbol = platform::currencySymbol(code); !symbol.empty() && symbol != code) r.setUnits(symbol);
}

std::string kivMaterialResourceController::sampleFooter(const kivMaterialResource& r) {
    return platform::format(platform::localized("e.g. %@"), r.stringForValue(kSampleValue));
}

std::string kivMaterialResourceController::digitsText(int64_t digits) {
    return digits <= 5 ? std::to_string(digits) : std::string("∞");
}

void kivMaterialResourceController::hideKeyboard() {
    if (isViewLoaded()) tableView().endEditing(true);
}

void kivMaterialResourceController::decimalChanged(long index) {
    if (!isCanEdit_ || index < 0 || index > 6) return;
    resource_->setFractionDigits(index);
    resource_->setIsNeedSave(true);
    if (isViewLoaded()) tableView().reloadSections({kUnitsSection}, platform::ui::RowAnimation::None);
}

void kivMaterialResourceController::textFieldDidEndEditing(TextField& field) {
    field.resignFirstResponder();
    if (!isCanEdit_) return;
    const auto value = material_editor::nonEmpty(field.text());
    switch (field.tag()) {
        case kNameTag: resource_->setName(value); break;
        case kShortNameTag: resource_->setShortName(value); break;
        case kUnitsNameTag: resource_->setUnitsName(value); break;
        case kUnitsTag:
            resource_->setUnits(value);
            if (isViewLoaded()) tableView().reloadSections({kUnitsSection}, platform::ui::RowAnimation::None);
            break;
        case kKeyTag:
            resource_->setKey(value);
            if (resource_->resourceType() == 0) {
                applyCurrencyKey(*resource_);
                if (isViewLoaded()) tableView().reloadData();
            }
            break;
        default: return;
    }
    resource_->setIsNeedSave(true);
}

bool kivMaterialResourceController::textFieldShouldReturn(TextField& field) {
    field.resignFirstResponder();
    return false;
}

void kivMaterialResourceController::openImagePicker() {
    using platform::ui::ImagePickerController;
    if (!isCanEdit_) return;
    if (!ImagePickerController::isSourceTypeAvailable(platform::ui::ImagePickerSourceType::PhotoLibrary)) return;
    auto picker = ImagePickerController::create();
    picker->setSourceType(platform::ui::ImagePickerSourceType::PhotoLibrary);
    picker->setAllowsEditing(true);
    auto self = std::static_pointer_cast<kivMaterialResourceController>(shared_from_this());
    picker->setPickerDelegate(std::weak_ptr<platform::ui::ImagePickerControllerDelegate>(self));
    if (platform::ui::Device::isTablet()) {
        if (presentPopover_) presentPopover_->dismiss(true);
        presentPopover_ = platform::ui::PopoverController::create(picker);
        std::weak_ptr<kivMaterialResourceController> weak = self;
        presentPopover_->didDismiss = [weak](platform::ui::PopoverController&) {
            if (auto editor = weak.lock()) editor->presentPopover_.reset();
        };
        Rect anchor{};
        auto* anchorView = view().get();
        if (auto cell = tableView().cellForRow({kNameSection, 0}))
            if (auto* badge = cell->contentView().viewWithTag(kIconTag)) {
                anchor = badge->bounds();
                anchorView = badge;
            }
        presentPopover_->presentFromRect(anchor, anchorView, platform::ui::ArrowAny, true);
    } else {
        presentViewController(picker, true);
    }
}

void kivMaterialResourceController::setPicture(std::shared_ptr<platform::Image> picture) {
    resource_->setIcon(std::move(picture));
    resource_->setIsNeedSave(true);
    if (isViewLoaded()) tableView().reloadRows({{kNameSection, 0}}, platform::ui::RowAnimation::None);
}

void kivMaterialResourceController::didFinishPickingMedia(platform::ui::ImagePickerController&,
                                                          const platform::ui::ImagePickerInfo& info) {
    const auto& picked = info.editedImage ? info.editedImage : info.originalImage;
    setPicture(picked ? std::make_shared<platform::Image>(*picked) : nullptr);
    closePicker();
}

// Cancelling is how a user returns the resource to its type sign.
void kivMaterialResourceController::didCancel(platform::ui::ImagePickerController&) {
    setPicture(nullptr);
    closePicker();
}

void kivMaterialResourceController::closePicker() {
    if (platform::ui::Device::isTablet()) {
        auto popover = std::move(presentPopover_);
        if (popover) popover->dismiss(false);
    } else {
        dismissViewController(true);
    }
}

void kivMaterialResourceController::viewDidLoad() {
    TableViewController::viewDidLoad();
    if (isCanEdit_) navigationItem().setRightBarButtonItem(editButtonItem());
}

void kivMaterialResourceController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    tableView().reloadData();
}

void kivMaterialResourceController::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    if (isCanEdit_ && !resource_->name() && !isEditing()) setEditing(true, true);
}

void kivMaterialResourceController::viewWillDisappear(bool animated) {
    TableViewController::viewWillDisappear(animated);
    hideKeyboard();
    if (isCanEdit_) resource_->save();
}

void kivMaterialResourceController::setEditing(bool editing, bool animated) {
    if (!isCanEdit_) return;
    hideKeyboard();
    TableViewController::setEditing(editing, animated);
    tableView().reloadData();
}

long kivMaterialResourceController::numberOfSections(TableView&) { return 3; }

long kivMaterialResourceController::numberOfRows(TableView&, long section) {
    if (section == kUnitsSection) return resource_->isCurrency() ? 2 : 3;
    return 1;
}

std::optional<std::string> kivMaterialResourceController::titleForHeader(TableView&, long section) {
    if (section == kUnitsSection) return platform::localized("Units of measurement");
    return std::nullopt;
}

std::optional<std::string> kivMaterialResourceController::titleForFooter(TableView&, long section) {
    if (section == kKeySection)
        return platform::localized(resource_->resourceType() == 0 ? "Key ccy footer" : "Key footer");
    if (section == kUnitsSection) return sampleFooter(*resource_);
    return std::nullopt;
}

std::optional<double> kivMaterialResourceController::heightForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section == kNameSection) return 80.0;
    if (indexPath.section == kUnitsSection && indexPath.row == kDecimalsRow && isEditing()) return 76.0;
    return 45.0;
}

CellEditingStyle kivMaterialResourceController::editingStyleForRow(TableView&, const IndexPath&) {
    return CellEditingStyle::None;
}

bool kivMaterialResourceController::shouldIndentWhileEditing(TableView&, const IndexPath&) { return false; }

std::optional<IndexPath> kivMaterialResourceController::willSelectRow(TableView&, const IndexPath&) {
    return std::nullopt;
}

double kivMaterialResourceController::columnWidth() const { return platform::ui::Device::isTablet() ? 150 : 135; }

std::shared_ptr<TableViewCell> kivMaterialResourceController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section == kNameSection) return nameCell(tableView);
    if (indexPath.section == kKeySection) return fieldCell(tableView, kKeyTag);
    if (indexPath.row == kUnitsNameRow) return fieldCell(tableView, kUnitsNameTag);
    if (indexPath.row == kDesignationRow) return fieldCell(tableView, kUnitsTag);
    return decimalsCell(tableView);
}

std::shared_ptr<TableViewCell> kivMaterialResourceController::nameCell(TableView& tableView) {
    namespace me = material_editor;
    auto self = std::static_pointer_cast<kivMaterialResourceController>(shared_from_this());
    if (isEditing()) {
        if (!nameEditCell_) {
            nameEditCell_ = std::make_shared<TableViewCell>(CellStyle::Default, me::kNameId);
            nameEditCell_->setSelectionStyle(platform::ui::CellSelectionStyle::None);
            const double w = nameEditCell_->contentView().bounds().width - 90;
            auto badge = std::make_shared<kivMaterialResourceIconView>(resource_, Rect{10, 10, 60, 60});
            badge->setTag(kIconTag);
            nameEditCell_->contentView().addSubview(badge);
            me::addField(*nameEditCell_, {80, 15, w, 27}, Font::boldSystemFont(18), "Enter resource name", kNameTag, self);
            me::addField(*nameEditCell_, {80, 48, w, 20}, Font::systemFont(15), "Enter resource short name",
                         kShortNameTag, self);
        }
        auto* badge = me::part<kivMaterialResourceIconView>(*nameEditCell_, kIconTag);
        badge->setMtResource(resource_);
        badge->setIsEdit(true);
        badge->setReceiver(std::weak_ptr<kivMaterialResourceIconReceiver>(self));
        me::part<TextField>(*nameEditCell_, kNameTag)->setText(resource_->name().value_or(""));
        me::part<TextField>(*nameEditCell_, kShortNameTag)->setText(resource_->shortName().value_or(""));
        return nameEditCell_;
    }
    auto cell = tableView.dequeueReusableCell(me::kNameId);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, me::kNameId);
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        const double w = cell->contentView().bounds().width - 90;
        auto badge = std::make_shared<kivMaterialResourceIconView>(resource_, Rect{10, 10, 60, 60});
        badge->setTag(kIconTag);
        cell->contentView().addSubview(badge);
        me::addLabel(*cell, {80, 12, w, 27}, Font::boldSystemFont(18), kNameTag);
        me::addLabel(*cell, {80, 47, w, 20}, Font::systemFont(15), kShortNameTag);
    }
    me::part<kivMaterialResourceIconView>(*cell, kIconTag)->setMtResource(resource_);
    me::part<Label>(*cell, kNameTag)->setText(resource_->name().value_or(""));
    me::part<Label>(*cell, kShortNameTag)->setText(resource_->shortName().value_or(""));
    return cell;
}

std::shared_ptr<TableViewCell> kivMaterialResourceController::fieldCell(TableView& tableView, int tag) {
    namespace me = material_editor;
    const double C = columnWidth();
    const auto row = me::fieldRow(tag);
    auto addTitle = [&](TableViewCell& cell) {
        auto title = me::addLabel(cell, {10, 10, C - 20, 25}, Font::boldSystemFont(16), kTitleTag);
        title->setAutoresizingMask(0);
        title->setTextAlignment(platform::gfx::TextAlignment::Right);
        title->setAdjustsFontSizeToFitWidth(true);
        title->setMinimumScaleFactor(0.5);
    };
    if (isEditing()) {
        auto& kept = tag == kKeyTag ? keyEditCell_ : tag == kUnitsNameTag ? unitsNameEditCell_ : unitsEditCell_;
        if (!kept) {
            kept = std::make_shared<TableViewCell>(CellStyle::Default, me::kFieldId);
            kept->setSelectionStyle(platform::ui::CellSelectionStyle::None);
            addTitle(*kept);
            auto field = me::addField(*kept, {C + 5, 11, kept->contentView().bounds().width - C - 20, 25},
                                      Font::systemFont(16), row.placeholder, tag,
                                      std::static_pointer_cast<kivMaterialResourceController>(shared_from_this()));
            if (!row.capitals) field->setAutocapitalizationType(platform::ui::AutocapitalizationType::None);
        }
        me::part<Label>(*kept, kTitleTag)->setText(platform::localized(row.title));
        me::part<TextField>(*kept, tag)->setText(me::fieldValue(*resource_, tag).value_or(""));
        return kept;
    }
    const std::string id = std::string(me::kFieldId) + std::to_string(tag);
    auto cell = tableView.dequeueReusableCell(id);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, id);
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        addTitle(*cell);
        me::addLabel(*cell, {C + 5, 10, cell->contentView().bounds().width - C - 20, 25}, Font::systemFont(16), tag);
    }
    me::part<Label>(*cell, kTitleTag)->setText(platform::localized(row.title));
    me::part<Label>(*cell, tag)->setText(me::fieldValue(*resource_, tag).value_or(""));
    return cell;
}

std::shared_ptr<TableViewCell> kivMaterialResourceController::decimalsCell(TableView& tableView) {
    namespace me = material_editor;
    const char* text = "Number of digits after the decimal separator";
    if (isEditing()) {
        if (!decimalsEditCell_) {
            decimalsEditCell_ = std::make_shared<TableViewCell>(CellStyle::Default, me::kDecimalsId);
            decimalsEditCell_->setSelectionStyle(platform::ui::CellSelectionStyle::None);
            const double W = decimalsEditCell_->contentView().bounds().width;
            auto title = me::addLabel(*decimalsEditCell_, {15, 5, W - 30, 21}, Font::systemFont(16), kTitleTag);
            title->setText(platform::localized(text));
            title->setAdjustsFontSizeToFitWidth(true);
            title->setMinimumScaleFactor(0.5);
            auto control = std::make_shared<platform::ui::SegmentedControl>(
                std::vector<std::string>{"0", "1", "2", "3", "4", "5", "∞"}, Rect{10, 30, W - 20, 35});
            control->setTag(kDecimalsTag);
            control->setAutoresizingMask(platform::ui::FlexibleWidth);
            std::weak_ptr<kivMaterialResourceController> weak =
                std::static_pointer_cast<kivMaterialResourceController>(shared_from_this());
            control->addTarget(this, [weak](platform::ui::Control& c) {
                if (auto editor = weak.lock())
                    editor->decimalChanged(static_cast<platform::ui::SegmentedControl&>(c).selectedSegmentIndex());
            }, platform::ui::ControlEventValueChanged);
            decimalsEditCell_->contentView().addSubview(control);
        }
        me::part<platform::ui::SegmentedControl>(*decimalsEditCell_, kDecimalsTag)
            ->setSelectedSegmentIndex(static_cast<long>(std::min<int64_t>(resource_->fractionDigits(), 6)));
        return decimalsEditCell_;
    }
    auto cell = tableView.dequeueReusableCell(me::kDecimalsId);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, me::kDecimalsId);
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        const double W = cell->contentView().bounds().width;
        auto title = me::addLabel(*cell, {10, 10, W - 70, 25}, Font::boldSystemFont(16), kTitleTag);
        title->setText(platform::localized(text));
        title->setTextAlignment(platform::gfx::TextAlignment::Right);
        title->setAdjustsFontSizeToFitWidth(true);
        title->setMinimumScaleFactor(0.5);
        auto digits = me::addLabel(*cell, {W - 50, 10, 40, 25}, Font::systemFont(16), kDigitsTag);
        digits->setAutoresizingMask(platform::ui::FlexibleLeftMargin);
        digits->setTextAlignment(platform::gfx::TextAlignment::Right);
    }
    me::part<Label>(*cell, kDigitsTag)->setText(digitsText(resource_->fractionDigits()));
    return cell;
}
