/*
 * Lists the objects a new link can reach and turns a tap into that link. The row count, the cells
 * and the tap all go through candidates, so a row number means the same object in each as long as
 * the diagram stays unchanged between them. A tap makes the link through the diagram, reports it
 * to the host and then swaps this controller for the new link's card; if a step yields nothing,
 * the steps after it are left out.
 */
#include "inspector/kivCardPortObjectController.h"

#include "core/ShownName.h"
#include "core/Vocabulary.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "inspector/InspectorArtwork.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivCardPortController.h"
#include "objects/kivIconView.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controllers/NavigationController.h"

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

kivCardPortObjectController::kivCardPortObjectController(bool isInput, std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)), isInput_(isInput) {
    setTitle(platform::localized(isInput ? "Select predecessor" : "Select successor"));
    setPreferredContentSize({400, 460});
}

std::vector<std::shared_ptr<kivObject>> kivCardPortObjectController::candidates() const {
    std::vector<std::shared_ptr<kivObject>> out;
    auto host = kivDelegate();
    if (!host) return out;
    auto obj = host->object();
    auto diagramm = host->diagramm();
    if (!obj || !diagramm) return out;
    // For a diagram holding A, the card's object, a group and B, this gives A and B: row 1 is B,
    // though it stands fourth in the diagram.
    for (const auto& o : diagramm->kivObjects())
        if (o && o != obj && o->kivType() != ObjectTypeGroup) out.push_back(o);
    return out;
}

std::shared_ptr<kivObject> kivCardPortObjectController::objectForRow(long row) const {
    auto list = candidates();
    if (row < 0 || row >= static_cast<long>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(row)];
}

long kivCardPortObjectController::numberOfRows(TableView&, long) { return static_cast<long>(candidates().size()); }

std::shared_ptr<TableViewCell> kivCardPortObjectController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(PortObjectCellIdentifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Subtitle, PortObjectCellIdentifier);
        cell->setAccessoryType(platform::ui::AccessoryType::DisclosureIndicator);
        cell->textLabel().setFont(platform::gfx::Font::systemFont(18));
        cell->detailTextLabel()->setFont(platform::gfx::Font::systemFont(15));
        auto icon = std::make_shared<kivIconView>(platform::Rect{10, 10, 18, 18});
        icon->setTag(kIconTag);
        cell->contentView().addSubview(icon);
    }
    // The reuse reset drops the accessory and the image: set them for every row.
    cell->setAccessoryType(platform::ui::AccessoryType::DisclosureIndicator);
    cell->imageView().setImage(inspectorArtwork("space20.png"));
    auto obj = objectForRow(indexPath.row);
    // An unnamed candidate reads as its type, in grey, so that two of them differ.
    const ShownName name = obj ? shownName(*obj) : ShownName{};
    cell->textLabel().setText(name.text);
    cell->textLabel().setTextColor(name.color(platform::gfx::Color::black()));
    cell->detailTextLabel()->setText(obj ? obj->description().value_or("") : "");
    // The icon view stays with a reused cell, so its code is set on each fill; a row without a
    // candidate gets iconResource.
    if (auto* icon = dynamic_cast<kivIconView*>(cell->contentView().viewWithTag(kIconTag)))
        icon->setIconCode(obj ? static_cast<int64_t>(obj->kivType()) : static_cast<int64_t>(iconResource));
    return cell;
}

void kivCardPortObjectController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    auto candidate = objectForRow(indexPath.row);
    auto host = kivDelegate();
    auto obj = host ? host->object() : nullptr;
    auto diagramm = host ? host->diagramm() : nullptr;
    tableView.deselectRow(indexPath, true);
    if (!candidate || !obj || !diagramm) return;
    // Argument order sets the direction: the candidate comes first when a predecessor is picked,
    // the card's object comes first for a successor.
    auto link = isInput_ ? diagramm->linkFrom(candidate, obj) : diagramm->linkFrom(obj, candidate);
    // No link was made: the picker stays on screen and the host is told nothing.
    if (!link) return;
    host->linkDidAdded(link);
    auto* nav = navigationController();
    if (nav == nullptr) return;
    // Keep the picker alive until the stack no longer holds it.
    auto self = shared_from_this();
    // The stack is edited as a copy and handed back in one call, so card and picker become card
    // and port card in a single transition. The picker is taken to be on top, since the last entry
    // is the one dropped.
    auto stack = nav->viewControllers();
    if (!stack.empty()) stack.pop_back();
    stack.push_back(std::make_shared<kivCardPortController>(link, kivDelegate_));
    nav->setViewControllers(std::move(stack), true);
}
