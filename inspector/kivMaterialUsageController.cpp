/*
 * Shows one material usage and writes edits straight into it. The rows of the timing and amount
 * sections come from lists of row kinds computed from the usage, so counts, heights, cells and
 * taps follow a change of mode. The text fields are made once, kept as members and moved into
 * whichever cell shows them, and an ended edit is recognised by the field's address. Amount edits
 * pass through updateAmountsFields, which rereads the usage into the fields and notifies the host
 * with a delay. Code that changes the set of rows must also reload the amount section.
 */
#include "inspector/kivMaterialUsageController.h"

#include "core/kivDiagramm.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "core/kivObject.h"
#include "inspector/kivCardDelegate.h"
#include "management/kivMaterialResourceIconView.h"
#include "objects/ColorIdentifiers.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/views/Label.h"

using platform::ui::AccessoryType;
using platform::ui::CellSelectionStyle;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;
using platform::ui::TextField;

namespace material_usage_page {

// The section numbers are fixed: without timings the timing section stays and simply has no rows.
constexpr long kResourceSection = 0;
constexpr long kTimingSection = 1;
constexpr long kAmountSection = 2;
constexpr const char* kAmountCell = "CellMtUsageAmountIdentifier";
constexpr const char* kUnitsCell = "CellMtUsageUnitsIdentifier";
constexpr double kTallRow = 55;
constexpr double kRow = 45;
constexpr double kTabletFieldWidth = 230;
constexpr double kPhoneFieldWidth = 130;
constexpr double kFallbackWidth = 320;

double contentWidth(TableViewCell& cell) {
    const double w = cell.contentView().bounds().width;
    // A cell that has no width yet is taken as 320 wide. A phone field then starts at 320 - 130 -
    // 7 = 183 instead of at a negative position.
    return w > 0 ? w : kFallbackWidth;
}

double fieldWidth() { return platform::ui::Device::isTablet() ? kTabletFieldWidth : kPhoneFieldWidth; }

}  // namespace material_usage_page

namespace mup = material_usage_page;

// An empty result means no override colour; resourceCell passes it on even then, which clears the
// colour of a reused badge.
std::optional<platform::gfx::Color> kivMaterialUsageController::badgeColor(int32_t signColorType) {
    if (signColorType == ctBufferWarning) return platform::gfx::Color::rgba(0, 0, 1);
    if (signColorType == ctBufferAlert) return platform::gfx::Color::rgba(1, 0, 0);
    return std::nullopt;
}

kivMaterialUsageController::kivMaterialUsageController(std::shared_ptr<kivMaterialUsage> usage,
                                                       std::weak_ptr<kivCardDelegate> host, bool isCanEdit)
    : TableViewController(platform::ui::TableViewStyle::Grouped),
      kivDelegate_(std::move(host)),
      mtUsage_(std::move(usage)),
      isCanEdit_(isCanEdit) {
    setTitle(platform::localized("Material usage"));
    // The usage's own formatter (the material's currency and units), switched to plain
    // decimals with no negative amounts.
    if (mtUsage_) numberFormatter_ = mtUsage_->formatter();
    // Style and minimum are set after the assignment above, which would otherwise overwrite them,
    // and outside the condition, so they also hold without a usage.
    numberFormatter_.setStyle(platform::NumberStyle::Decimal);
    numberFormatter_.setMinimum(0.0);
    setPreferredContentSize({400, 460});
}

kivMaterialUsageController::~kivMaterialUsageController() {
    // Stops a pending opening of the list when the page goes away before the delay has passed.
    if (openTimer_) openTimer_->invalidate();
}

bool kivMaterialUsageController::isHaveTimings() const {
    auto obj = mtUsage_ ? mtUsage_->object() : nullptr;
    return obj && (obj->realTiming() || obj->planTiming());
}

// Lists the timings the object has, followed by one units row. With only a plan timing the result
// is the plan amount and the units; without timings it is empty.
std::vector<int32_t> kivMaterialUsageController::timingRows() const {
    if (!isHaveTimings()) return {};
    auto obj = mtUsage_->object();
    std::vector<int32_t> rows;
    if (obj->realTiming()) rows.push_back(kRealAmount);
    if (obj->planTiming()) rows.push_back(kPlanAmount);
    rows.push_back(kTimingUnits);
    return rows;
}

// A rate has 4 rows. A plain amount has 7 rows when the object has timings and 8 when it has none,
// because the units row is then needed here and not in the timing section.
std::vector<int32_t> kivMaterialUsageController::exAmountRows() const {
    if (!mtUsage_) return {};
    if (mtUsage_->isRate()) return {kExpected, kAmountMode, kUnits, kPeriod};
    std::vector<int32_t> rows{kExpected, kAmountMode};
    if (!isHaveTimings()) rows.push_back(kUnits);
    for (int32_t kind : {kLowerEstimate, kMostLikely, kUpperEstimate, kReserve, kIterationShare}) rows.push_back(kind);
    return rows;
}

int32_t kivMaterialUsageController::exAmountRowTypeFor(long row) const {
    const auto rows = exAmountRows();
    // A row outside the list reads as the expected amount, so a late question from the table never
    // indexes past the end.
    return row >= 0 && row < static_cast<long>(rows.size()) ? rows[static_cast<std::size_t>(row)] : kExpected;
}

void kivMaterialUsageController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    // Rereads everything when the page comes back from a controller pushed over it, such as the
    // resource list or the units picker.
    tableView().reloadData();
}

void kivMaterialUsageController::viewDidAppear(bool animated) {
    // A usage just added has no material yet: the list opens by itself, once.
    if (mtUsage_ && !mtUsage_->resource() && isCanEdit_ && !isSwiped_) {
        // Set before the timer starts, so coming back from the list without a choice does not open
        // it again.
        isSwiped_ = true;
        // The timer holds the page weakly; a strong reference would keep a closed page alive until
        // the timer fires.
        std::weak_ptr<kivMaterialUsageController> self =
            std::static_pointer_cast<kivMaterialUsageController>(shared_from_this());
        openTimer_ = platform::Timer::scheduled(kOpenListDelay, false, [self](platform::Timer&) {
            if (auto page = self.lock()) page->openResourcesList();
        });
    }
    TableViewController::viewDidAppear(animated);
}

// Does nothing outside a navigation stack. The page hands itself to the list, so it must be owned
// by a shared_ptr when this runs.
void kivMaterialUsageController::openResourcesList() {
    auto* nav = navigationController();
    if (nav == nullptr) return;
    auto self = std::static_pointer_cast<kivMaterialUsageController>(shared_from_this());
    if (auto list = kivMaterialResourcesListController::initWithMode(kivMaterialResourcesListController::kModeSelect,
                                                                      self))
        nav->pushViewController(list, true);
}

long kivMaterialUsageController::numberOfRows(TableView&, long section) {
    // No rows without a usage. cellForRow and resourceCell depend on this, since they use the
    // usage without checking it.
    if (!mtUsage_) return 0;
    if (section == mup::kResourceSection) return 2;
    if (section == mup::kTimingSection) return static_cast<long>(timingRows().size());
    if (section == mup::kAmountSection) return static_cast<long>(exAmountRows().size());
    return 0;
}

std::optional<std::string> kivMaterialUsageController::titleForHeader(TableView&, long section) {
    const bool timings = isHaveTimings();
    if (section == mup::kResourceSection) return platform::localized("Material resource");
    // The title goes above the first section that holds amounts: the timing section if there are
    // timings, otherwise the amount section. It therefore appears once.
    if ((section == mup::kTimingSection && timings) || (section == mup::kAmountSection && !timings))
        return platform::localized("Amount of material");
    return std::nullopt;
}

std::optional<double> kivMaterialUsageController::heightForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section == mup::kResourceSection) return mup::kTallRow;
    if (indexPath.section == mup::kAmountSection) {
        const int32_t kind = exAmountRowTypeFor(indexPath.row);
        // These rows hold a segmented control 35 high placed at 10, so it ends at 45 and needs the
        // taller row of 55. A text field ends at 7 + 30 = 37 and fits the normal 45.
        if (kind == kAmountMode || kind == kPeriod) return mup::kTallRow;
    }
    return mup::kRow;
}

std::string kivMaterialUsageController::amountText(double value) const {
    // Zero gives an empty text, which lets the field's placeholder "no amount" show. Going the
    // other way, an empty field is read as 0.
    return value == 0 ? std::string() : numberFormatter_.format(value);
}

std::string kivMaterialUsageController::bufferText() const {
    // The reserve also reads "no amount" when the expected amount is 0, even if the buffer itself
    // is not.
    if (!mtUsage_ || mtUsage_->amount() == 0 || mtUsage_->buffer() == 0) return platform::localized("no amount");
    return numberFormatter_.format(mtUsage_->buffer());
}

// The position worked out here is provisional, based on the fallback width; amountCell sets the
// real frame once the cell is known. shared_from_this means this cannot be called from the
// constructor.
std::shared_ptr<TextField> kivMaterialUsageController::makeField(double value) {
    const double w = mup::fieldWidth();
    auto field = std::make_shared<TextField>(platform::Rect{mup::kFallbackWidth - w - 7, 7, w, 30});
    field->setAutoresizingMask(platform::ui::FlexibleLeftMargin | platform::ui::FlexibleHeight);
    field->setPlaceholder(platform::localized("no amount"));
    field->setFont(platform::gfx::Font::systemFont(20));
    field->setAdjustsFontSizeToFitWidth(true);
    field->setMinimumFontSize(12);
    field->setBorderStyle(platform::ui::TextBorderStyle::RoundedRect);
    field->setTextAlignment(platform::gfx::TextAlignment::Right);
    field->setKeyboardType(platform::ui::KeyboardType::NumbersAndPunctuation);
    field->setTag(kFieldTag);
    field->setDelegate(std::weak_ptr<platform::ui::TextFieldDelegate>(
        std::static_pointer_cast<kivMaterialUsageController>(shared_from_this())));
    // A locked card shows its amounts but takes none.
    field->setEnabled(isCanEdit_);
    field->setText(amountText(value));
    return field;
}

// `field` refers to the page's member, so the first call creates the field and later calls reuse
// it. `value` is used only at that creation; afterwards updateAmountsFields sets the text, and a
// table reload does not overwrite what is being typed.
std::shared_ptr<TableViewCell> kivMaterialUsageController::amountCell(TableView& table, const std::string& text,
                                                                      std::shared_ptr<TextField>& field, double value) {
    auto cell = table.dequeueReusableCell(mup::kAmountCell);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Value1, mup::kAmountCell);
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->textLabel().setText(text);
    if (auto* detail = cell->detailTextLabel()) detail->setText("");
    if (!field) field = makeField(value);
    auto& content = cell->contentView();
    // A reused cell may still hold the field of another row. All amount fields share one tag, so
    // whichever is there is removed first.
    if (auto* shown = content.viewWithTag(kFieldTag)) shown->removeFromSuperview();
    // The field may also still sit in the cell that showed it before, so it is taken out of there
    // too.
    field->removeFromSuperview();
    const double w = mup::fieldWidth();
    // Keeps the field 7 points from the right edge: in a tablet cell 400 wide it starts at 400 -
    // 230 - 7 = 163.
    field->setFrame({mup::contentWidth(*cell) - w - 7, 7, w, 30});
    content.addSubview(field);
    return cell;
}

std::shared_ptr<TableViewCell> kivMaterialUsageController::valueCell(TableView& table, const char* identifier,
                                                                     const std::string& text, const std::string& detail) {
    auto cell = table.dequeueReusableCell(identifier);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Value1, identifier);
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->textLabel().setText(text);
    if (auto* d = cell->detailTextLabel()) d->setText(detail);
    // Accessories are cleared on each fill; the iteration share row sets its own after this
    // returns.
    cell->setAccessoryType(AccessoryType::None);
    cell->setEditingAccessoryType(AccessoryType::None);
    return cell;
}

// The titles are used only when the control is first made, so each kind of row needs its own
// identifier. With a shared one, a reused cell would show the titles of another row.
std::shared_ptr<TableViewCell> kivMaterialUsageController::segmentsCell(TableView& table, const char* identifier,
                                                                        const std::vector<std::string>& titles,
                                                                        long selected,
                                                                        void (kivMaterialUsageController::*action)(long)) {
    auto cell = table.dequeueReusableCell(identifier);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, identifier);
    cell->setSelectionStyle(CellSelectionStyle::None);
    auto& content = cell->contentView();
    auto* control = dynamic_cast<platform::ui::SegmentedControl*>(content.viewWithTag(kSegmentsTag));
    if (control == nullptr) {
        const double w = cell->bounds().width > 0 ? cell->bounds().width : mup::kFallbackWidth;
        auto made = std::make_shared<platform::ui::SegmentedControl>(titles, platform::Rect{10, 10, w - 20, 35});
        made->setTag(kSegmentsTag);
        made->setAutoresizingMask(platform::ui::FlexibleWidth);
        control = made.get();
        content.addSubview(made);
    }
    control->setSelectedSegmentIndex(selected);
    control->setEnabled(isCanEdit_);
    // Exactly one action: the one of this row.
    control->removeTarget(this);
    // The action is a pointer to a member function, which lets the usage mode, amount mode and
    // period rows share this code. The handler receives the chosen segment's index.
    control->addTarget(
        this,
        [this, action](platform::ui::Control& c) {
            (this->*action)(static_cast<platform::ui::SegmentedControl&>(c).selectedSegmentIndex());
        },
        platform::ui::ControlEventValueChanged);
    return cell;
}

std::shared_ptr<TableViewCell> kivMaterialUsageController::resourceCell(TableView& table) {
    constexpr const char* kIdentifier = "CellViewMtResourceIdentifier";
    auto cell = table.dequeueReusableCell(kIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, kIdentifier);
    cell->setSelectionStyle(CellSelectionStyle::None);
    auto resource = mtUsage_->resource();
    auto& content = cell->contentView();
    const double w = mup::contentWidth(*cell);
    auto* badge = dynamic_cast<kivMaterialResourceIconView*>(content.viewWithTag(kBadgeTag));
    if (badge == nullptr) {
        auto made = std::make_shared<kivMaterialResourceIconView>(resource, platform::Rect{7, 7, 40, 40});
        made->setTag(kBadgeTag);
        badge = made.get();
        content.addSubview(made);
    }
    // The colour first: the badge redraws when it gets its resource.
    badge->setColor(badgeColor(mtUsage_->signColorType()));
    badge->setMtResource(resource);
    // Finds the label by its tag or makes it. Frame and font count only when it is made, while the
    // texts are set below on each fill.
    auto label = [&](int tag, const platform::Rect& frame, const platform::gfx::Font& font) -> platform::ui::Label& {
        if (auto* found = dynamic_cast<platform::ui::Label*>(content.viewWithTag(tag))) return *found;
        auto made = std::make_shared<platform::ui::Label>(frame);
        made->setTag(tag);
        made->setFont(font);
        made->setBackgroundColor(platform::gfx::Color::clear());
        made->setAutoresizingMask(platform::ui::FlexibleWidth);
        content.addSubview(made);
        return *made;
    };
    auto& name = label(kNameTag, {52, 5, w - 50, 30}, platform::gfx::Font::boldSystemFont(20));
    auto& key = label(kKeyTag, {52, 34, w - 50, 17}, platform::gfx::Font::systemFont(12));
    key.setTextColor(platform::gfx::Color::white(0.5));
    // A missing resource reads "[undefined]" and "?", which tells it apart from a resource whose
    // name or key is empty.
    name.setText(resource ? resource->name().value_or("") : platform::localized("[undefined]"));
    key.setText(resource ? resource->key().value_or("") : std::string("?"));
    const AccessoryType accessory = isCanEdit_ ? AccessoryType::DisclosureIndicator : AccessoryType::None;
    cell->setAccessoryType(accessory);
    cell->setEditingAccessoryType(accessory);
    return cell;
}

std::shared_ptr<TableViewCell> kivMaterialUsageController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto& u = *mtUsage_;
    if (indexPath.section == mup::kResourceSection) {
        if (indexPath.row == 0) return resourceCell(table);
        // Segment 1 stands for production, and usageModeChanged reads it the same way.
        return segmentsCell(table, "CellMtUsageModeIdentifier",
                            {platform::localized("Consumption"), platform::localized("Production")},
                            u.isProducing() ? 1 : 0, &kivMaterialUsageController::usageModeChanged);
    }
    if (indexPath.section == mup::kTimingSection) {
        const auto rows = timingRows();
        // A row past the end of the list falls back to the units row.
        const int32_t kind = indexPath.row < static_cast<long>(rows.size()) ? rows[static_cast<std::size_t>(indexPath.row)]
                                                                            : kTimingUnits;
        if (kind == kRealAmount) return amountCell(table, platform::localized("Real amount"), realAmountField_, u.amountReal());
        if (kind == kPlanAmount) {
            // Noted before amountCell runs, because that call creates the field. The check below
            // therefore runs only when the field is new.
            const bool made = planAmountField_ != nullptr;
            auto cell = amountCell(table, platform::localized("Plan amount"), planAmountField_, u.amountPlan());
            // The plan follows the run in a synchronised diagram: its amount is not typed.
            auto obj = u.object();
            auto diagramm = obj ? obj->diagramm() : nullptr;
            // The plan field is locked only if the diagram synchronises the plan and the object
            // has a real timing. `obj` needs no test of its own, since a diagram was found only
            // through it.
            if (!made && diagramm && diagramm->isSyncPlan() && obj->realTiming()) planAmountField_->setEnabled(false);
            return cell;
        }
        return valueCell(table, mup::kUnitsCell, platform::localized("Resource units"), u.unitsName());
    }
    const bool producing = u.isProducing();
    switch (exAmountRowTypeFor(indexPath.row)) {
        case kExpected: return amountCell(table, platform::localized("Expected amount"), expectedField_, u.amount());
        case kAmountMode:
            return segmentsCell(table, "CellMtUsageExModeIdentifier",
                                {platform::localized("Amount"), platform::localized("Rate")}, u.isRate() ? 1 : 0,
                                &kivMaterialUsageController::exAmountModeChanged);
        case kUnits: return valueCell(table, mup::kUnitsCell, platform::localized("Resource units"), u.amountUnitsName());
        case kPeriod: {
            std::vector<std::string> names;
            // Units 1 to 6 become segments 0 to 5, so a period of 3 selects segment 2, and
            // unitsChanged adds the 1 back. Unit 0 has no segment: it is what exAmountModeChanged
            // stores for a plain amount.
            for (int32_t unit = 1; unit <= 6; ++unit)
                names.push_back(kivObject::periodTypeString(unit, !platform::ui::Device::isTablet()));
            return segmentsCell(table, "CellMtUsageExPeriodIdentifier", names, u.periodUnits() - 1,
                                &kivMaterialUsageController::unitsChanged);
        }
        case kLowerEstimate:
            // Only the title depends on the direction: for production the low estimate is the
            // pessimistic one. The field and the value stay those of optimistic(), and the upper
            // row mirrors this with pessimistic().
            return amountCell(table, platform::localized(producing ? "Pessimistic" : "Optimistic"), optimisticField_,
                              u.optimistic());
        case kMostLikely: return amountCell(table, platform::localized("Most likely"), mostLikelyField_, u.mostLikely());
        case kUpperEstimate:
            return amountCell(table, platform::localized(producing ? "Optimistic" : "Pessimistic"), pessimisticField_,
                              u.pessimistic());
        case kReserve: {
            auto cell = valueCell(table, "CellMtUsageExBufferIdentifier", platform::localized("Reserve"), bufferText());
            // The label is remembered so that updateAmountsFields can refresh the reserve without
            // reloading the row.
            if (auto* detail = cell->detailTextLabel()) bufferField_ = detail->shared_from_this();
            return cell;
        }
        // Handles the iteration share, the one kind without a case of its own. A ratio of 40 reads
        // "40%".
        default: {
            auto cell = valueCell(table, "CellIRIdentifier", platform::localized("Share of Iteration"),
                                  platform::format("%li%%", static_cast<long>(u.iterationRatio())));
            const AccessoryType accessory = isCanEdit_ ? AccessoryType::DisclosureIndicator : AccessoryType::None;
            cell->setAccessoryType(accessory);
            cell->setEditingAccessoryType(accessory);
            return cell;
        }
    }
}

void kivMaterialUsageController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    // Deselects before the edit check, so a tap on a locked page leaves no row highlighted.
    table.deselectRow(indexPath, true);
    if (!isCanEdit_) return;
    if (indexPath.section == mup::kResourceSection && indexPath.row == 0) openResourcesList();
    if (indexPath.section == mup::kAmountSection && exAmountRowTypeFor(indexPath.row) == kIterationShare)
        openUnits(table, indexPath);
}

void kivMaterialUsageController::openUnits(TableView& table, const IndexPath& indexPath) {
    auto picker = kivUnitsController::initWithDelegate(std::static_pointer_cast<kivMaterialUsageController>(shared_from_this()));
    if (!picker) return;
    // Away from a tablet the picker is pushed on the navigation stack and no popover is kept.
    if (!platform::ui::Device::isTablet()) {
        if (auto* nav = navigationController()) nav->pushViewController(picker, true);
        return;
    }
    // A popover that is still open is dismissed before the member is given the new one.
    if (presentPopover_) presentPopover_->dismiss(true);
    presentPopover_ = platform::ui::PopoverController::create(picker);
    presentPopover_->setPopoverContentSize({200, 216});
    std::weak_ptr<kivMaterialUsageController> self = std::static_pointer_cast<kivMaterialUsageController>(shared_from_this());
    // The page owns the popover, so a strong capture here would form a cycle and neither would be
    // freed.
    presentPopover_->didDismiss = [self](platform::ui::PopoverController&) {
        if (auto page = self.lock()) page->popoverControllerDidDismissPopover();
    };
    // A row off the screen gives the popover no anchor to point at.
    const platform::Rect anchor = table.cellForRow(indexPath) ? table.rectForRow(indexPath) : platform::Rect{};
    presentPopover_->presentFromRect(anchor, &table, platform::ui::ArrowAny, true);
}

// Lets go of the popover once it is closed, so openUnits does not try to dismiss it again.
void kivMaterialUsageController::popoverControllerDidDismissPopover() { presentPopover_.reset(); }

bool kivMaterialUsageController::textFieldShouldReturn(TextField& field) {
    // Giving up the focus ends the editing, so the Return key commits the amount through
    // textFieldDidEndEditing.
    field.resignFirstResponder();
    return true;
}

void kivMaterialUsageController::textFieldDidEndEditing(TextField& field) {
    auto host = kivDelegate();
    // Without a host, an object or a usage, or on a locked page, the typed text is not stored.
    if (!host || !host->object() || !mtUsage_ || !isCanEdit_) return;
    double value = 0;
    // Empty text and text that cannot be parsed both count as 0, meaning no amount. The number is
    // cut to float precision before it is stored, so 0.1 becomes about 0.1000000015.
    if (!field.text().empty()) value = static_cast<float>(numberFormatter_.parse(field.text()).value_or(0));
    auto& u = *mtUsage_;
    // The field is identified by its address, which works because each amount keeps one field for
    // the life of the page. An unknown field returns before the host is told.
    if (&field == planAmountField_.get())
        u.setAmountPlan(value);
    else if (&field == realAmountField_.get())
        u.setAmountReal(value);
    else if (&field == expectedField_.get())
        u.setAmount(value);
    else if (&field == optimisticField_.get())
        u.setOptimistic(value);
    else if (&field == mostLikelyField_.get())
        u.setMostLikely(value);
    else if (&field == pessimisticField_.get())
        u.setPessimistic(value);
    else
        return;
    updateAmountsFields();
}

// Rereads all amounts and not just the edited one, because a setter of the usage may affect
// others. It ends by notifying the host, so its callers do not call changed() themselves.
void kivMaterialUsageController::updateAmountsFields() {
    if (!mtUsage_) return;
    auto& u = *mtUsage_;
    auto show = [this](const std::shared_ptr<TextField>& field, double value) {
        // A field whose row has not been shown yet does not exist and is skipped; amountCell gives
        // it the current value when it is made.
        if (field) field->setText(amountText(value));
    };
    show(planAmountField_, u.amountPlan());
    show(realAmountField_, u.amountReal());
    show(expectedField_, u.amount());
    show(optimisticField_, u.optimistic());
    show(pessimisticField_, u.pessimistic());
    show(mostLikelyField_, u.mostLikely());
    // The label belongs to a table cell and may be gone by now, so it is locked first and skipped
    // if it no longer exists.
    if (auto view = bufferField_.lock())
        if (auto* label = dynamic_cast<platform::ui::Label*>(view.get())) label->setText(bufferText());
    changed();
}

void kivMaterialUsageController::changed() {
    // The host is asked for a delayed update, with 1.0 as the delay; without a host nothing
    // happens.
    if (auto host = kivDelegate()) host->objectChangedWithDelay(1.0);
}

void kivMaterialUsageController::reloadAmounts() {
    // The text fields survive the reload because the page holds them, and amountCell puts them
    // into the new cells.
    tableView().reloadSections({mup::kAmountSection}, platform::ui::RowAnimation::Fade);
}

void kivMaterialUsageController::usageModeChanged(long segment) {
    if (!mtUsage_ || !isCanEdit_) return;
    mtUsage_->setIsProducing(segment == 1);
    reloadAmounts();  // the estimate labels swap
    // Called directly here, because this path does not go through updateAmountsFields.
    changed();
}

void kivMaterialUsageController::exAmountModeChanged(long segment) {
    if (!mtUsage_ || !isCanEdit_) return;
    // A period of 0 stands for a plain amount; choosing the rate starts with kRatePeriod, which
    // the period row can then change.
    mtUsage_->setPeriodUnits(segment == 0 ? 0 : kRatePeriod);
    // The fields are refreshed before the reload, because amountCell does not update the text of a
    // field that already exists. The reload is needed as the row list changes, for example from 8
    // rows to 4.
    updateAmountsFields();
    reloadAmounts();
}

void kivMaterialUsageController::unitsChanged(long segment) {
    if (!mtUsage_ || !isCanEdit_) return;
    // Segments count from 0 and periods from 1, so segment 2 stores 3. The set of rows stays the
    // same, so no reload follows.
    mtUsage_->setPeriodUnits(static_cast<int32_t>(segment) + 1);
    updateAmountsFields();
}

void kivMaterialUsageController::selectedMaterialResource(const std::shared_ptr<kivMaterialResource>& resource) {
    if (!mtUsage_) return;
    // On a locked page the choice is ignored, but the list is still popped. The new name appears
    // through the reload in viewWillAppear.
    if (isCanEdit_) mtUsage_->setResource(resource);
    if (auto* nav = navigationController()) nav->popViewController(true);
    if (isCanEdit_) changed();
}

// Here the picker's "units" are the usage's iteration ratio in percent; without a usage it is 0.
int64_t kivMaterialUsageController::units() { return mtUsage_ ? mtUsage_->iterationRatio() : 0; }

void kivMaterialUsageController::setUnits(int64_t units) {
    if (!mtUsage_ || !isCanEdit_) return;
    mtUsage_->setIterationRatio(units);
    updateAmountsFields();
    // The share is shown in a plain value row that updateAmountsFields does not touch, so the
    // section has to be reloaded. The host has already been told by the call before.
    reloadAmounts();
}

std::string kivMaterialUsageController::unitsTitle() { return platform::localized("Share of Iteration"); }
std::string kivMaterialUsageController::unitsName() { return platform::localized("Share of Iteration, %"); }
