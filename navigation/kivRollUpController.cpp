/*
 * Collects the diagrams from the open one upwards into a vector and serves that vector as table
 * rows. The chain is walked while the list is being created, and the table methods afterwards only
 * index it, so a row number is the distance in levels from the open diagram. The same walk
 * measures the names to set the preferred size. A pick goes back to the delegate, which is held
 * weakly and looked up again at each use.
 */
#include "navigation/kivRollUpController.h"

#include <algorithm>

#include "core/ShownName.h"
#include "core/kivDiagramm.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Text.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/tables/TableViewCell.h"

namespace rollup_list {
constexpr const char* kCellIdentifier = "RollUpHCell";
constexpr double kEmptyWidth = 60;
// Added to the widest name, because the measurement covers the bare text and not the rest of the
// cell.
constexpr double kWidthMargin = 60;
}  // namespace rollup_list

std::shared_ptr<kivRollUpController> kivRollUpController::initWithDelegateRoolUp(
    const std::shared_ptr<kivRollUpDelegate>& delegate) {
    if (!delegate) return nullptr;
    auto list = std::make_shared<kivRollUpController>();
    list->kivDelegate_ = delegate;
    // Needs kivDelegate_ to be set already: buildChain asks it for the open diagram and would
    // otherwise leave the chain empty.
    list->buildChain();
    if (!platform::ui::Device::isTablet()) list->setTitle(platform::localized("Select diagram"));
    // The button's handler captures a weak pointer, so the button does not keep the delegate alive
    // and Cancel does nothing once it is gone.
    std::weak_ptr<kivRollUpDelegate> weak = delegate;
    list->navigationItem().setLeftBarButtonItem(
        platform::ui::BarButtonItem::system(platform::ui::SystemItem::Cancel, [weak](platform::ui::BarButtonItem&) {
            if (auto d = weak.lock()) d->dismissRollUpList();
        }));
    return list;
}

// Up through the parents; a parent that lies in no diagram ends the chain, and so does a
// diagram met twice (a damaged tree must not loop).
void kivRollUpController::buildChain() {
    hierarhyList_.clear();
    hierarhyList_.reserve(5);
    auto d = kivDelegate() ? kivDelegate()->openDiagramm() : nullptr;
    if (!d) {
        setPreferredContentSize({rollup_list::kEmptyWidth, 0});
        return;
    }
    const platform::gfx::Font font = platform::gfx::Font::systemFont(kFontSize);
    double widest = 0, height = 0;
    while (d && std::find(hierarhyList_.begin(), hierarhyList_.end(), d) == hierarhyList_.end()) {
        hierarhyList_.push_back(d);
        height += kRowHeight;
        widest = std::max(widest, platform::gfx::measureText(shownName(*d).text, font).width);
        auto parent = d->parent();
        d = parent ? parent->diagramm() : nullptr;
    }
    // Both sides stop at kMaxSide: three rows ask for a height of 135, while sixteen would need
    // 720 and get 700. A widest name of 200 points gives a width of 260.
    setPreferredContentSize({std::min(widest + rollup_list::kWidthMargin, kMaxSide), std::min(height, kMaxSide)});
}

void kivRollUpController::loadView() {
    TableViewController::loadView();
    tableView().setSeparatorStyle(platform::ui::SeparatorStyle::None);
}

long kivRollUpController::numberOfRows(platform::ui::TableView&, long) {
    return static_cast<long>(hierarhyList_.size());
}

std::shared_ptr<platform::ui::TableViewCell> kivRollUpController::cellForRow(platform::ui::TableView& tableView,
                                                                            const platform::ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(rollup_list::kCellIdentifier);
    if (!cell) cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::CellStyle::Default, rollup_list::kCellIdentifier);
    cell->textLabel().setFont(platform::gfx::Font::systemFont(kFontSize));
    // A negative row turns into a huge unsigned value, so the bounds check below catches it too
    // and the cell gets an empty name.
    const auto row = static_cast<std::size_t>(indexPath.row);
    // An unnamed diagram reads as its type, in grey.
    const ShownName name = row < hierarhyList_.size() ? shownName(*hierarhyList_[row]) : ShownName{};
    cell->textLabel().setText(name.text);
    cell->textLabel().setTextColor(name.color(platform::gfx::Color::black()));
    cell->setAccessoryType(row == 0 ? platform::ui::AccessoryType::Checkmark
                                    : platform::ui::AccessoryType::DisclosureIndicator);
    return cell;
}

void kivRollUpController::didSelectRow(platform::ui::TableView&, const platform::ui::IndexPath& indexPath) {
    auto d = kivDelegate();
    if (!d) return;
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Row 0 matches neither branch, so picking the diagram already on screen only closes the list.
    if (row == 1) d->rollUp();
    else if (row >= 2 && row < hierarhyList_.size()) d->showDiagramm(hierarhyList_[row]->kivID());
    // Comes last because the branches above still read the chain, and closing may release this
    // list. The local `d` keeps the delegate alive until the call returns.
    d->dismissRollUpList();
}
