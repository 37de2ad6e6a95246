/*
 * Fills a three-section table for one link and writes what the user picks straight back to it.
 * Rows are drawn from the link's present values, so the table keeps no copy of its own. A tapped
 * port goes through didSelectRow to choosePort; a flipped switch goes through the closure set up
 * in flagCell to one of three change handlers. Whether the link reads as input or output is worked
 * out on demand from the host's current object, and that decides the headers, the origin row and
 * how a port change is reported.
 */
#include "inspector/kivCardPortController.h"

#include "core/ShownName.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
#include "inspector/InspectorArtwork.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controls/Switch.h"

using platform::ui::AccessoryType;
using platform::ui::CellSelectionStyle;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace cardport {

// The five input ports: the default port and A to D.
constexpr long kPortCount = 5;
// The flag rows' switch: its distance to the cell's right edge, its top and its height.
constexpr double kSwitchRightInset = 5;
constexpr double kSwitchTop = 6;
constexpr double kSwitchHeight = 40;

// Indexed by flag row, so the order must follow kRowIterator, kRowEmergency and kRowTouched (0, 1,
// 2). The strings are keys for the lookup in flagCell, not the final text.
const char* const kFlagLabels[] = {"Iterator input", "Emergency link", "Adhere to points"};

}  // namespace cardport

kivCardPortController::kivCardPortController(std::shared_ptr<kivLink> link, std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)), link_(std::move(link)) {
    // isInput reads the host and the link, so the title is set in the body, once both members are
    // filled. The title is set only here and doesn't follow a later change of the host's object.
    setPreferredContentSize({400, 460});
    setTitle(platform::localized(isInput() ? "Input" : "Output"));
}

bool kivCardPortController::isInput() const {
    auto host = kivDelegate();
    if (!host || !link_) return true;
    auto obj = host->object();
    // For a link from A to B this gives false on A's card, where B is the far end, and true on B's
    // card. The ends are compared by identity, not by name.
    return !obj || link_->from() != obj;
}

long kivCardPortController::numberOfRows(TableView&, long section) {
    switch (section) {
        case kSectionOrigin: return 1;
        case kSectionPorts: return cardport::kPortCount;
        case kSectionFlags: return 3;
        default: return 0;
    }
}

std::optional<std::string> kivCardPortController::titleForHeader(TableView&, long section) {
    if (section == kSectionOrigin) return platform::localized(isInput() ? "Input source" : "Output destination");
    if (section == kSectionPorts) return platform::localized("Select input group");
    return std::nullopt;
}

std::shared_ptr<TableViewCell> kivCardPortController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section == kSectionOrigin) return originCell(tableView);
    if (indexPath.section == kSectionPorts) return portCell(tableView, indexPath.row);
    return flagCell(tableView, indexPath.row);
}

std::shared_ptr<TableViewCell> kivCardPortController::originCell(TableView& tableView) {
    auto cell = tableView.dequeueReusableCell(PortOriginCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Subtitle, PortOriginCellIdentifier);
    // This cell may last have been a port row, since both kinds share one identifier: its blue
    // selection, checkmark and picture have to be cleared here.
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->setAccessoryType(AccessoryType::None);
    cell->imageView().setImage(std::nullopt);
    std::shared_ptr<kivObject> end;
    // The row shows the far end: for a link from A to B, A's card shows B and B's card shows A.
    if (link_) end = isInput() ? link_->from() : link_->to();
    // No object at that end: the row stays empty; an unnamed one reads as its type, in grey.
    const ShownName name = end ? shownName(*end) : ShownName{};
    cell->textLabel().setText(name.text);
    cell->textLabel().setTextColor(name.color(platform::gfx::Color::black()));
    cell->detailTextLabel()->setText(end ? end->description().value_or("") : "");
    return cell;
}

std::shared_ptr<TableViewCell> kivCardPortController::portCell(TableView& tableView, long port) {
    // The origin row shares the identifier: every fill sets all a port row shows.
    auto cell = tableView.dequeueReusableCell(PortOriginCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Subtitle, PortOriginCellIdentifier);
    cell->setSelectionStyle(CellSelectionStyle::Blue);
    const auto p = static_cast<uint64_t>(port);
    cell->imageView().setImage(inspectorArtwork(kivLink::imageForPort(p)));
    cell->textLabel().setText(kivLink::labelForPort(p));
    cell->textLabel().setTextColor(platform::gfx::Color::black());
    cell->detailTextLabel()->setText("");
    const bool current = link_ && link_->port() == p;
    cell->setAccessoryType(current ? AccessoryType::Checkmark : AccessoryType::None);
    return cell;
}

std::shared_ptr<TableViewCell> kivCardPortController::flagCell(TableView& tableView, long row) {
    auto cell = tableView.dequeueReusableCell(PortFlagCellIdentifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, PortFlagCellIdentifier);
        auto control = std::make_shared<platform::ui::Switch>();
        control->sizeToFit();
        const double width = cell->contentView().bounds().width;
        // With a content width of 320 and a switch 50 wide, the left edge falls at 320 - 50 - 5 =
        // 265. The flexible left margin then keeps the gap of 5 on the right when the cell changes
        // width.
        control->setFrame({width - control->frame().width - cardport::kSwitchRightInset, cardport::kSwitchTop,
                           control->frame().width, cardport::kSwitchHeight});
        control->setAutoresizingMask(platform::ui::FlexibleLeftMargin);
        control->setTag(kSwitchTag);
        cell->contentView().addSubview(control);
    }
    cell->setSelectionStyle(CellSelectionStyle::None);
    cell->setAccessoryType(AccessoryType::None);
    cell->imageView().setImage(std::nullopt);
    cell->textLabel().setFont(platform::gfx::Font::boldSystemFont(17));
    cell->textLabel().setAdjustsFontSizeToFitWidth(false);
    // A row outside 0 to 2 falls back to the first flag, which keeps the index into kFlagLabels in
    // range.
    const long r = (row >= 0 && row < 3) ? row : kRowIterator;
    cell->textLabel().setText(platform::localized(cardport::kFlagLabels[r]));
    auto* control = dynamic_cast<platform::ui::Switch*>(cell->contentView().viewWithTag(kSwitchTag));
    if (control == nullptr) return cell;
    // A reused cell keeps the action of the row it showed before: only this row's may act.
    control->removeTarget(this);
    bool on = false;
    if (link_) {
        if (r == kRowIterator) on = link_->forsedLink();
        else if (r == kRowEmergency) on = link_->isEmergencyLink();
        else on = link_->isLinkTouched();
    }
    control->setOn(on);
    control->addTarget(
        this,
        [this, r](platform::ui::Control& sender) {
            auto& s = static_cast<platform::ui::Switch&>(sender);
            if (r == kRowIterator) iteratorChanged(s);
            else if (r == kRowEmergency) isEmergencyChanged(s);
            else touchedChanged(s);
        },
        platform::ui::ControlEventValueChanged);
    return cell;
}

void kivCardPortController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section != kSectionPorts) return;
    choosePort(tableView, indexPath.row);
}

void kivCardPortController::choosePort(TableView& tableView, long port) {
    // Done before the checks, so that the highlight fades even when the choice is then ignored.
    tableView.deselectRow({kSectionPorts, port}, true);
    if (!link_ || port < 0 || port >= cardport::kPortCount) return;
    // The old port has to be read before setPort: it decides whether there is anything to save and
    // which row loses its checkmark.
    const uint64_t before = link_->port();
    link_->setPort(static_cast<uint64_t>(port));
    if (static_cast<uint64_t>(port) != before) link_->setIsNeedSave(true);
    // Move the checkmark in the rows on screen.
    if (auto old = tableView.cellForRow({kSectionPorts, static_cast<long>(before)}))
        old->setAccessoryType(AccessoryType::None);
    // Set after the old mark is cleared: picking port 2 when it is already 2 clears and then
    // checks the same row, so the mark stays. A row off screen gives no cell here and gets its
    // mark from portCell later.
    if (auto chosen = tableView.cellForRow({kSectionPorts, port})) chosen->setAccessoryType(AccessoryType::Checkmark);
    if (auto target = link_->to()) target->checkSelfFull();
    auto host = kivDelegate();
    if (!host) return;
    if (isInput()) host->objectChanged();
    else host->update();
}

void kivCardPortController::iteratorChanged(const platform::ui::Switch& control) {
    if (!link_) return;
    // Compare first, then write: after setForsedLink the two values would agree and the link would
    // not be marked for saving.
    if (control.isOn() != link_->forsedLink()) link_->setIsNeedSave(true);
    link_->setForsedLink(control.isOn());
    auto host = kivDelegate();
    if (!host) return;
    if (auto obj = host->object()) obj->checkSelfFull();
    host->objectChanged();
}

void kivCardPortController::isEmergencyChanged(const platform::ui::Switch& control) {
    if (!link_) return;
    link_->setIsEmergencyLink(control.isOn());
    if (auto host = kivDelegate()) host->objectChanged();
}

void kivCardPortController::touchedChanged(const platform::ui::Switch& control) {
    if (!link_) return;
    if (control.isOn() != link_->isLinkTouched()) link_->setIsNeedSave(true);
    link_->setIsLinkTouched(control.isOn());
}
