/*
 * Fills a table in which the row index is the list number itself, so no separate list of choices
 * is kept. Fills and taps fetch what they need anew through the weakly held host, and a host that
 * is gone leaves just the row for 0. A tap stores the number first, then tells the host, then pops
 * the page, so the host already finds the new number.
 */
#include "inspector/kivCardListOrderController.h"

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controllers/NavigationController.h"

using platform::ui::AccessoryType;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

kivCardListOrderController::kivCardListOrderController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Number"));
}

// Row 0 is there even without a diagram; five objects give six rows, 0 to 5.
long kivCardListOrderController::numberOfRows(TableView&, long) {
    auto host = kivDelegate();
    auto diagramm = host ? host->diagramm() : nullptr;
    return 1 + (diagramm ? static_cast<long>(diagramm->kivObjects().size()) : 0);
}

std::shared_ptr<TableViewCell> kivCardListOrderController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(ListNumberCellIdentifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Value2, ListNumberCellIdentifier);
        cell->textLabel().setFont(platform::gfx::Font::boldSystemFont(18));
        cell->textLabel().setTextColor(platform::gfx::Color::black());
        cell->detailTextLabel()->setFont(platform::gfx::Font::systemFont(18));
        cell->detailTextLabel()->setTextColor(platform::gfx::Color::white(2.0 / 3.0));
    }
    auto host = kivDelegate();
    auto obj = host ? host->object() : nullptr;
    auto diagramm = host ? host->diagramm() : nullptr;
    const int64_t number = indexPath.row;
    const int64_t own = obj ? obj->listOrder() : 0;
    cell->textLabel().setText(number == 0 ? platform::localized("None #") : std::to_string(number));
    std::string holder;
    // The card's object is tested before the search, so its name wins even if another object holds
    // the same number. On row 0 it is the only name that can appear: other objects without a
    // number are not listed.
    if (obj && own == number) {
        holder = obj->safeName();
    } else if (number != 0 && diagramm) {
        for (const auto& o : diagramm->kivObjects()) {
            if (o->listOrder() == number) {
                holder = o->safeName();
                break;
            }
        }
    }
    cell->detailTextLabel()->setText(holder);
    cell->setAccessoryType(own == number ? AccessoryType::Checkmark : AccessoryType::None);
    return cell;
}

void kivCardListOrderController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    auto host = kivDelegate();
    auto obj = host ? host->object() : nullptr;
    if (obj) {
        // The row index goes in unchanged as the number, so row 0 stores 0, the value cellForRow
        // shows as "None #".
        if (auto diagramm = host->diagramm()) diagramm->setListOrder(indexPath.row, obj);
        else obj->setListOrder(indexPath.row);
    }
    if (host) host->objectChanged();
    if (auto* nav = navigationController()) nav->popViewController(true);
}
