/*
 * Edits one material resource in a table of three sections: name with icon, key, and units of
 * measurement. cellForRow leads to a view cell or a kept edit cell, depending on isEditing().
 * Edits come back through textFieldDidEndEditing, decimalChanged and setPicture, which write
 * straight into the entry, mark it as needing a save and reload what depends on the change. A text
 * field is known by its tag alone, which links its title, value, kept cell and setter. For a means
 * of payment a new key can also replace the name and the designation.
 */
#include "management/kivMaterialResourceController.h"

#include <algorithm>

#include "core/kivMaterialResource.h"
#include "management/RegistryCardController_impl.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/time/NumberFormatter.h"
#include "platform/ui/controls/SegmentedControl.h"

// Generates the base class's members for this controller here, where the implementation header and
// the complete resource type are both visible.
template class RegistryCardController<kivMaterialResourceController, kivMaterialResource, kivMaterialResourceIconView>;

namespace material_editor {
// Each row's view cell and its kept edit cell have identifiers of their own.
constexpr const char* kNameId = "MaterialNameCell";
constexpr const char* kNameEditId = "MaterialNameEditCell";
constexpr const char* kFieldId = "MaterialFieldCell";
constexpr const char* kFieldEditId = "MaterialFieldEditCell";
constexpr const char* kDecimalsId = "MaterialDecimalsCell";
constexpr const char* kDecimalsEditId = "MaterialDecimalsEditCell";

struct FieldRow {
    const char* title;
    const char* placeholder;
    bool capitals;
};

// The default branch serves the designation, here and in fieldValue. A new field needs its own
// case in both, in textFieldDidEndEditing, and a kept cell in fieldCell.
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

// The resource must not be null, since its type is read for the title; initWithMaterialResource
// checks this. It is passed to the base as a copy, not moved, because the same initializer still
// reads it.
kivMaterialResourceController::kivMaterialResourceController(std::shared_ptr<kivMaterialResource> resource, bool canEdit)
    : RegistryCardController(resource, canEdit, kivMaterialResource::mtResourceTypeName(resource->resourceType()),
                             {material_editor::kNameId, material_editor::kNameEditId, kIconTag, kNameTag, kShortNameTag,
                              &kivMaterialResourceIconView::setMtResource}) {}

// Replaces the name and designation by those known for the currency code: in an English locale
// "USD" gives "US Dollar" and "$". Does nothing for other resources. The key is dereferenced
// directly, so isCurrency() must imply that there is one.
void kivMaterialResourceController::applyCurrencyKey(kivMaterialResource& r) {
    if (!r.isCurrency()) return;
    const std::string& code = *r.key();
    // ICU answers the code itself when it knows no name or symbol: the record keeps its own.
    if (auto name = platform::currencyDisplayName(code); !name.empty() && name != code) r.setName(name);
    // Name and symbol are judged separately, so a code with a known name but no symbol of its own
    // changes only the name.
    if (auto symbol = platform::currencySymbol(code); !symbol.empty() && symbol != code) r.setUnits(symbol);
}

// The sample is formatted by the resource itself, so the units section is reloaded when
// designation or digits change.
std::string kivMaterialResourceController::sampleFooter(const kivMaterialResource& r) {
    return platform::format(platform::localized("e.g. %@"), r.stringForValue(kSampleValue));
}

// 5 gives "5"; 6 and above give "∞", matching the last segment of the edit control.
std::string kivMaterialResourceController::digitsText(int64_t digits) {
    return digits <= 5 ? std::to_string(digits) : std::string("∞");
}

// The segment index is stored as the number of digits: 0 to 5 stand for themselves and 6 for "∞".
// An index outside that range, such as -1 for no selection, is ignored.
void kivMaterialResourceController::decimalChanged(long index) {
    if (!isCanEdit_ || index < 0 || index > 6) return;
    entry_->setFractionDigits(index);
    entry_->setIsNeedSave(true);
    // Refreshes the sample in the section's footer, not just the row.
    if (isViewLoaded()) tableView().reloadSections({kUnitsSection}, platform::ui::RowAnimation::None);
}

void kivMaterialResourceController::textFieldDidEndEditing(TextField& field) {
    // The keyboard is given up even in a read-only card; only the writing below depends on the
    // right to edit.
    field.resignFirstResponder();
    if (!isCanEdit_) return;
    const auto value = registry_card::nonEmpty(field.text());
    switch (field.tag()) {
        case kNameTag: entry_->setName(value); break;
        case kShortNameTag: entry_->setShortName(value); break;
        case kUnitsNameTag: entry_->setUnitsName(value); break;
        case kUnitsTag:
            entry_->setUnits(value);
            // The designation appears in the sample below the section, so the footer has to be
            // built again.
            if (isViewLoaded()) tableView().reloadSections({kUnitsSection}, platform::ui::RowAnimation::None);
            break;
        case kKeyTag:
            entry_->setKey(value);
            // A currency key can change the name, the designation and, through isCurrency(), the
            // number of unit rows. These lie in different sections, so the whole table is
            // reloaded.
            if (entry_->resourceType() == MaterialMeansOfPayment) {
                applyCurrencyKey(*entry_);
                if (isViewLoaded()) tableView().reloadData();
            }
            break;
        // An unknown tag returns at once, so the entry is not marked as changed.
        default: return;
    }
    entry_->setIsNeedSave(true);
}

// Used for a picked picture and, with null, for removing the icon; either way the entry is marked
// as changed and only the name row is reloaded.
void kivMaterialResourceController::setPicture(std::shared_ptr<platform::Image> picture) {
    entry_->setIcon(std::move(picture));
    entry_->setIsNeedSave(true);
    reloadNameRow();
}

void kivMaterialResourceController::didFinishPickingMedia(platform::ui::ImagePickerController&,
                                                          const platform::ui::ImagePickerInfo& info) {
    setPicture(registry_card::pickedImage(info));
    closePicker();
}

// Cancelling is how a user returns the resource to its type sign.
void kivMaterialResourceController::didCancel(platform::ui::ImagePickerController&) {
    setPicture(nullptr);
    closePicker();
}

long kivMaterialResourceController::numberOfSections(TableView&) { return 3; }

long kivMaterialResourceController::numberOfRows(TableView&, long section) {
    // A currency has one row fewer than other units. The answer must agree with cellForRow
    // whenever the key changes, hence the full reload after a key edit.
    if (section == kUnitsSection) return entry_->isCurrency() ? 2 : 3;
    return 1;
}

std::optional<std::string> kivMaterialResourceController::titleForHeader(TableView&, long section) {
    if (section == kUnitsSection) return platform::localized("Units of measurement");
    return std::nullopt;
}

// The key's footer depends on the resource type, not on whether the present key is a known
// currency.
std::optional<std::string> kivMaterialResourceController::titleForFooter(TableView&, long section) {
    if (section == kKeySection)
        return platform::localized(entry_->resourceType() == MaterialMeansOfPayment ? "Key ccy footer" : "Key footer");
    if (section == kUnitsSection) return sampleFooter(*entry_);
    return std::nullopt;
}

std::optional<double> kivMaterialResourceController::heightForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section == kNameSection) return 80.0;
    // The edit cell stacks a title above the segments, which end at 30 + 35 = 65, so the usual 45
    // would cut them off.
    if (indexPath.section == kUnitsSection && indexPath.row == kDecimalsRow && isEditing()) return 76.0;
    return 45.0;
}

// Together with shouldIndentWhileEditing, this lets edit mode swap the cells without delete
// controls or a shift to the right.
CellEditingStyle kivMaterialResourceController::editingStyleForRow(TableView&, const IndexPath&) {
    return CellEditingStyle::None;
}

bool kivMaterialResourceController::shouldIndentWhileEditing(TableView&, const IndexPath&) { return false; }

// Returning no path prevents selection: rows are edited through their own fields and controls.
std::optional<IndexPath> kivMaterialResourceController::willSelectRow(TableView&, const IndexPath&) {
    return std::nullopt;
}

double kivMaterialResourceController::columnWidth() const { return platform::ui::Device::isTablet() ? 150 : 135; }

// The section is tested first, since row numbers have a meaning only within the units section. A
// row there that is neither name nor designation is the decimals row.
std::shared_ptr<TableViewCell> kivMaterialResourceController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section == kNameSection) return nameCell(tableView);
    if (indexPath.section == kKeySection) return fieldCell(tableView, kKeyTag);
    if (indexPath.row == kUnitsNameRow) return fieldCell(tableView, kUnitsNameTag);
    if (indexPath.row == kDesignationRow) return fieldCell(tableView, kUnitsTag);
    return decimalsCell(tableView);
}

// Serves the three plain text rows. The tag is appended to the identifiers, so a cell made for one
// field is not reused for another.
std::shared_ptr<TableViewCell> kivMaterialResourceController::fieldCell(TableView& tableView, int tag) {
    namespace me = material_editor;
    const auto field = me::fieldRow(tag);
    const registry_card::TextRow row{std::string(me::kFieldId) + std::to_string(tag),
                                     std::string(me::kFieldEditId) + std::to_string(tag),
                                     kTitleTag,
                                     tag,
                                     field.title,
                                     field.placeholder,
                                     columnWidth(),
                                     5,
                                     20,
                                     true,
                                     field.capitals};
    const OptString& value = me::fieldValue(*entry_, tag);
    if (isEditing()) {
        // Bound by reference, so that textRowEditCell works on the member itself and each field
        // keeps its own edit cell.
        auto& kept = tag == kKeyTag ? keyEditCell_ : tag == kUnitsNameTag ? unitsNameEditCell_ : unitsEditCell_;
        return registry_card::textRowEditCell(kept, row, value, self());
    }
    return registry_card::textRowCell(tableView, row, value);
}

std::shared_ptr<TableViewCell> kivMaterialResourceController::decimalsCell(TableView& tableView) {
    namespace me = material_editor;
    namespace rc = registry_card;
    const char* text = "Number of digits after the decimal separator";
    if (isEditing()) {
        // Built once and kept; later calls only set the selected segment again.
        if (!decimalsEditCell_) {
            decimalsEditCell_ = std::make_shared<TableViewCell>(CellStyle::Default, me::kDecimalsEditId);
            decimalsEditCell_->setSelectionStyle(platform::ui::CellSelectionStyle::None);
            const double W = decimalsEditCell_->contentView().bounds().width;
            auto title = rc::addLabel(*decimalsEditCell_, {15, 5, W - 30, 21}, Font::systemFont(16), kTitleTag);
            title->setText(platform::localized(text));
            title->setAdjustsFontSizeToFitWidth(true);
            title->setMinimumScaleFactor(0.5);
            auto control = std::make_shared<platform::ui::SegmentedControl>(
                std::vector<std::string>{"0", "1", "2", "3", "4", "5", "∞"}, Rect{10, 30, W - 20, 35});
            control->setTag(kDecimalsTag);
            control->setAutoresizingMask(platform::ui::FlexibleWidth);
            // The controller owns the kept cell and with it the control, so a strong pointer in
            // the callback would form a cycle.
            std::weak_ptr<kivMaterialResourceController> weak = self();
            control->addTarget(this, [weak](platform::ui::Control& c) {
                if (auto editor = weak.lock())
                    editor->decimalChanged(static_cast<platform::ui::SegmentedControl&>(c).selectedSegmentIndex());
            }, platform::ui::ControlEventValueChanged);
            decimalsEditCell_->contentView().addSubview(control);
        }
        // Set on each call, because the entry may have changed since the cell was built. A stored
        // value of 8 is cut to 6 and selects "∞".
        rc::part<platform::ui::SegmentedControl>(*decimalsEditCell_, kDecimalsTag)
            ->setSelectedSegmentIndex(static_cast<long>(std::min<int64_t>(entry_->fractionDigits(), 6)));
        return decimalsEditCell_;
    }
    // A reused cell is accepted only if it has the digits label that is filled in below.
    auto cell = tableView.dequeueReusableCell(me::kDecimalsId,
                                              [](TableViewCell& c) { return rc::part<Label>(c, kDigitsTag) != nullptr; });
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, me::kDecimalsId);
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        const double W = cell->contentView().bounds().width;
        // For a width of 320 the title runs from 10 to 260 and the digits from 270 to 310, so the
        // two never overlap.
        auto title = rc::addLabel(*cell, {10, 10, W - 70, 25}, Font::boldSystemFont(16), kTitleTag);
        title->setText(platform::localized(text));
        title->setTextAlignment(platform::gfx::TextAlignment::Right);
        title->setAdjustsFontSizeToFitWidth(true);
        title->setMinimumScaleFactor(0.5);
        auto digits = rc::addLabel(*cell, {W - 50, 10, 40, 25}, Font::systemFont(16), kDigitsTag);
        digits->setAutoresizingMask(platform::ui::FlexibleLeftMargin);
        digits->setTextAlignment(platform::gfx::TextAlignment::Right);
    }
    // Outside the creation block, so that a reused cell also shows the present value.
    rc::part<Label>(*cell, kDigitsTag)->setText(digitsText(entry_->fractionDigits()));
    return cell;
}
