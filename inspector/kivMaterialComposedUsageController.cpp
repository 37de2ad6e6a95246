/*
 * Fills a fixed table of three sections from one material usage and takes no input. cellForRow
 * sends the first row to the resource cell, the last to the reserve bar and the others to
 * valueCell, which picks its text by a key made of section and row. Cells are reused, so their
 * subviews are made once, found again by tag and given new contents on each fill. Row counts,
 * heights and cell choice are separate switches over the same positions and must be changed
 * together.
 */
#include "inspector/kivMaterialComposedUsageController.h"

#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivMtUsageReserveView.h"
#include "management/kivMaterialResourceIconView.h"
#include "objects/ColorIdentifiers.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/views/Label.h"

using platform::ui::AccessoryType;
using platform::ui::CellSelectionStyle;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace composedusage {

// At least this many fraction digits on this page, whatever the material allows.
constexpr int kMinFractionDigits = 2;
constexpr double kResourceRowHeight = 55;
constexpr double kReserveRowHeight = 60;
constexpr double kRowHeight = 45;

constexpr const char* kNoAmount = "no amount";

platform::gfx::Color secondaryGrey() { return platform::gfx::Color::rgba(0.5, 0.5, 0.5); }

// The tag lets a reused cell find its label again, and the flexible width lets the label follow
// the cell when it is resized.
std::shared_ptr<platform::ui::Label> makeLabel(const platform::Rect& frame, const platform::gfx::Font& font, int tag) {
    auto label = std::make_shared<platform::ui::Label>(frame);
    label->setFont(font);
    label->setBackgroundColor(platform::gfx::Color::clear());
    label->setAutoresizingMask(platform::ui::FlexibleWidth);
    label->setTag(tag);
    return label;
}

}  // namespace composedusage

kivMaterialComposedUsageController::kivMaterialComposedUsageController(std::shared_ptr<kivMaterialUsage> usage,
                                                                       std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)), mtUsage_(std::move(usage)) {
    setTitle(platform::localized("Material usage"));
    setPreferredContentSize({400, 460});
    // Without a usage a plain decimal formatter takes its place, so the page can still be built.
    numberFormatter_ = mtUsage_ ? mtUsage_->formatter() : platform::NumberFormatter(platform::NumberStyle::Decimal);
    // This only raises the limit: a formatter with 0 digits gets 2, one with 3 keeps 3.
    if (numberFormatter_.maximumFractionDigits() < composedusage::kMinFractionDigits)
        numberFormatter_.setMaximumFractionDigits(composedusage::kMinFractionDigits);
}

// These counts must match the keys handled in valueCell, plus the two rows that cellForRow treats
// separately.
long kivMaterialComposedUsageController::numberOfRows(TableView&, long section) {
    switch (section) {
        case 0: return 2;
        case 1: return 3;
        case 2: return 3;
        default: return 0;
    }
}

std::optional<std::string> kivMaterialComposedUsageController::titleForHeader(TableView&, long section) {
    if (section == 0) return platform::localized("Material resource");
    if (section == 1) return platform::localized("Amount of material");
    return std::nullopt;
}

// The two special heights belong to the same positions that cellForRow gives to resourceCell and
// reserveCell.
std::optional<double> kivMaterialComposedUsageController::heightForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section == 0 && indexPath.row == 0) return composedusage::kResourceRowHeight;
    if (indexPath.section == 2 && indexPath.row == 2) return composedusage::kReserveRowHeight;
    return composedusage::kRowHeight;
}

// A missing usage counts as having no reserve. reserveCell relies on this twice: it reads the
// usage without a further check and divides by the buffer, which cannot be 0 past this test.
bool kivMaterialComposedUsageController::isWithoutReserve() const {
    return !mtUsage_ || mtUsage_->buffer() == 0 || mtUsage_->amount() == 0;
}

// The caller decides about `none`, since it does not always depend on the value shown. A stock of
// 0 against a reserve of 10 is printed as a number, while a stock of 5 with an expected amount of
// 0 reads "no amount".
std::string kivMaterialComposedUsageController::amountText(double value, bool none) const {
    return none ? platform::localized(composedusage::kNoAmount) : numberFormatter_.format(value);
}

std::shared_ptr<TableViewCell> kivMaterialComposedUsageController::cellForRow(TableView& tableView,
                                                                              const IndexPath& indexPath) {
    if (indexPath.section == 0 && indexPath.row == 0) return resourceCell(tableView);
    if (indexPath.section == 2 && indexPath.row == 2) return reserveCell(tableView);
    return valueCell(tableView, indexPath);
}

std::shared_ptr<TableViewCell> kivMaterialComposedUsageController::resourceCell(TableView& tableView) {
    auto resource = mtUsage_ ? mtUsage_->resource() : nullptr;
    auto cell = tableView.dequeueReusableCell(MtUsageResourceCellIdentifier);
    // Only a new cell gets its subviews; adding them on each fill would pile up copies in reused
    // cells.
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, MtUsageResourceCellIdentifier);
        auto& content = cell->contentView();
        const double width = content.bounds().width - 50;
        auto badge = std::make_shared<kivMaterialResourceIconView>(resource, platform::Rect{7, 7, 40, 40});
        badge->setTag(kBadgeTag);
        content.addSubview(badge);
        content.addSubview(composedusage::makeLabel({52, 5, width, 30}, platform::gfx::Font::boldSystemFont(20), kNameTag));
        auto second = composedusage::makeLabel({52, 34, width, 17}, platform::gfx::Font::systemFont(12), kDetailTag);
        second->setTextColor(composedusage::secondaryGrey());
        content.addSubview(second);
    }
    auto& content = cell->contentView();
    if (auto* badge = dynamic_cast<kivMaterialResourceIconView*>(content.viewWithTag(kBadgeTag))) {
        badge->setMtResource(resource);
        // Without a usage the colour falls to the plain case below.
        const int32_t colour = mtUsage_ ? mtUsage_->signColorType() : ctBaseText;
        // Blue marks the warning level and red the alert level. Other values clear the override,
        // so a reused badge does not keep an earlier colour.
        if (colour == ctBufferWarning) badge->setColor(platform::gfx::Color::rgba(0, 0, 1));
        else if (colour == ctBufferAlert) badge->setColor(platform::gfx::Color::rgba(1, 0, 0));
        else badge->setColor(std::nullopt);
    }
    // A missing resource reads "[undefined]" with "?" as its key, while a resource without a name
    // or key just leaves that line empty.
    if (auto* name = dynamic_cast<platform::ui::Label*>(content.viewWithTag(kNameTag)))
        name->setText(resource ? resource->name().value_or("") : platform::localized("[undefined]"));
    if (auto* key = dynamic_cast<platform::ui::Label*>(content.viewWithTag(kDetailTag)))
        key->setText(resource ? resource->key().value_or("") : "?");
    cell->setAccessoryType(AccessoryType::None);
    cell->setEditingAccessoryType(AccessoryType::None);
    return cell;
}

std::shared_ptr<TableViewCell> kivMaterialComposedUsageController::reserveCell(TableView& tableView) {
    auto cell = tableView.dequeueReusableCell(MtUsageReserveCellIdentifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, MtUsageReserveCellIdentifier);
        auto& content = cell->contentView();
        // The 20 points are the margins of 10 on the left and right of both the bar and the label.
        const double width = content.bounds().width - 20;
        auto bar = std::make_shared<kivMtUsageReserveView>(platform::Rect{10, 25, width, 25});
        bar->setBackgroundColor(platform::gfx::Color::clear());
        bar->setAutoresizingMask(platform::ui::FlexibleWidth);
        // The bar's tag has the same number as the badge's. They do not clash because the two
        // cells have different reuse identifiers, so neither lookup meets the other view.
        bar->setTag(kBarTag);
        content.addSubview(bar);
        auto label = composedusage::makeLabel({10, 5, width, 17}, platform::gfx::Font::systemFont(12), kDetailTag);
        label->setTextColor(composedusage::secondaryGrey());
        label->setTextAlignment(platform::gfx::TextAlignment::Center);
        content.addSubview(label);
    }
    cell->setSelectionStyle(CellSelectionStyle::None);
    auto& content = cell->contentView();
    auto* bar = dynamic_cast<kivMtUsageReserveView*>(content.viewWithTag(kBarTag));
    auto* label = dynamic_cast<platform::ui::Label*>(content.viewWithTag(kDetailTag));
    if (isWithoutReserve()) {
        // -1 is passed in place of a share. Bar and label are both reset here, so a reused cell
        // does not keep an earlier percentage.
        if (bar) bar->setReservePrec(-1);
        if (label) label->setText(platform::localized(composedusage::kNoAmount));
        return cell;
    }
    const platform::NumberFormatter percent(platform::NumberStyle::Percent);
    const double reserve = mtUsage_->reserve();
    const double buffer = mtUsage_->buffer();
    // The share is capped at 1. With a buffer of 20, a reserve() of 5 gives 0.25 and one of 30
    // gives 1.0.
    const double share = reserve >= buffer ? 1.0 : reserve / buffer;
    if (bar) bar->setReservePrec(share);
    if (label) label->setText(percent.format(share));
    return cell;
}

std::shared_ptr<TableViewCell> kivMaterialComposedUsageController::valueCell(TableView& tableView, const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(MtUsageRowCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Value1, MtUsageRowCellIdentifier);
    cell->setSelectionStyle(CellSelectionStyle::None);
    auto& text = cell->textLabel();
    auto& value = *cell->detailTextLabel();
    // Both texts are cleared first, because a reused cell still holds those of another row;
    // without a usage the cell stays blank.
    text.setText("");
    value.setText("");
    if (!mtUsage_) return cell;
    auto& u = *mtUsage_;
    // Joins the position into one number: section 1, row 2 gives 12, and section 0, row 1 gives 1.
    // This stays unique while a section has at most ten rows.
    const long key = indexPath.section * 10 + indexPath.row;
    switch (key) {
        case 1:
            text.setText(platform::localized(u.isProducing() ? "Production" : "Consumption"));
            value.setText(u.unitsName());
            break;
        case 10:
            text.setText(platform::localized("Real amount"));
            value.setText(amountText(u.amountReal(), u.amountReal() == 0));
            break;
        case 11:
            text.setText(platform::localized("Plan amount"));
            value.setText(amountText(u.amountPlan(), u.amountPlan() == 0));
            break;
        case 12:
            text.setText(platform::localized("Expected amount"));
            value.setText(amountText(u.amount(), u.amount() == 0));
            break;
        case 20:
            // Mind the naming: the row titled "Reserve" shows buffer(), and the row titled "Stock"
            // shows reserve(). reserveCell divides the second by the first.
            text.setText(platform::localized("Reserve"));
            value.setText(amountText(u.buffer(), isWithoutReserve()));
            break;
        case 21:
            text.setText(platform::localized("Stock"));
            value.setText(amountText(u.reserve(), isWithoutReserve()));
            break;
        default: break;
    }
    return cell;
}
