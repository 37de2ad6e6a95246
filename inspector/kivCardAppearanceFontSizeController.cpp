/*
 * Offers the default size and a fixed run of point sizes, each previewed in one sample face chosen
 * when the list is made. indexPathOfSize turns a size into a row, and the cell and selection code
 * reverse it by adding kSmallest to the row, so the two directions must change together. The
 * object's size is read from the host's object for each cell and when the list appears, while the
 * sample text and face stay as the constructor found them.
 */
#include "inspector/kivCardAppearanceFontSizeController.h"

#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controllers/NavigationController.h"

using platform::ui::AccessoryType;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

kivCardAppearanceFontSizeController::kivCardAppearanceFontSizeController(std::weak_ptr<kivCardDelegate> host, long mode)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)), kind_(mode) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Select font size"));
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    sampleString_ = kind_.sampleText(obj.get());
    const OptString face = obj ? kind_.face(*obj) : std::nullopt;
    // Holds a name even when the object has no face, so fontAt has something to look up.
    sampleFace_ = face && !face->empty() ? *face : kind_.defaultFont().name();
}

// Size 9 gives section 1, row 0; 12 gives row 3 and 33 gives row 24. Both 0 and 40 fall outside
// the run and give the default row.
IndexPath kivCardAppearanceFontSizeController::indexPathOfSize(int64_t size) {
    if (size < kSmallest || size > kLargest) return {0, 0};
    return {1, static_cast<long>(size - kSmallest)};
}

long kivCardAppearanceFontSizeController::numberOfRows(TableView&, long section) {
    if (section == 0) return 1;
    // Both ends are included: 33 - 9 + 1 = 25 rows.
    return section == 1 ? static_cast<long>(kLargest - kSmallest + 1) : 0;
}

std::optional<double> kivCardAppearanceFontSizeController::heightForRow(TableView&, const IndexPath& indexPath) {
    // Rows grow with their sample: the row for 9 points is 30 high and the row for 33 points is
    // 54, always 21 more than the size.
    return indexPath.section == 0 ? 44.0 : static_cast<double>(indexPath.row + 30);
}

// The lookup yields nothing for a face the platform lacks; the default font then takes its place
// at the same size, so the rows still differ in size.
platform::gfx::Font kivCardAppearanceFontSizeController::fontAt(double size) const {
    if (auto f = platform::gfx::Font::named(sampleFace_, size)) return *f;
    return kind_.defaultFont().withSize(size);
}

std::shared_ptr<TableViewCell> kivCardAppearanceFontSizeController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(AppearanceSizeSelectCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Value2, AppearanceSizeSelectCellIdentifier);
    auto* detail = cell->detailTextLabel();
    detail->setText(sampleString_);
    detail->setNumberOfLines(1);
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    const int64_t own = obj ? kind_.size(*obj) : 0;
    bool checked = false;
    if (indexPath.section == 0) {
        cell->textLabel().setText(platform::localized("default"));
        // The default row keeps the default font at its own size, as no size is chosen there.
        detail->setFont(kind_.defaultFont());
        // own is also 0 when there is no object, so obj is tested to keep the row unchecked in
        // that case.
        checked = obj && own == 0;
    } else {
        // Row 3 gives 12 points.
        const int64_t size = indexPath.row + kSmallest;
        cell->textLabel().setText(platform::format("%li", size));
        detail->setFont(fontAt(static_cast<double>(size)));
        checked = obj && own == size;
    }
    cell->setAccessoryType(checked ? AccessoryType::Checkmark : AccessoryType::None);
    return cell;
}

void kivCardAppearanceFontSizeController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    auto h = kivDelegate();
    if (auto obj = h ? h->object() : nullptr) {
        // Writes the same number the row shows; the value has to be in place before objectChanged
        // lets the host read it.
        kind_.setSize(*obj, indexPath.section == 0 ? 0 : indexPath.row + kSmallest);
        obj->setIsNeedSave(true);
        h->objectChanged();
    }
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void kivCardAppearanceFontSizeController::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    auto h = kivDelegate();
    auto obj = h ? h->object() : nullptr;
    // No check of the path is needed, because a size without a row maps to the default row, which
    // is always there.
    tableView().scrollToRow(indexPathOfSize(obj ? kind_.size(*obj) : 0), platform::ui::TableScrollPosition::Middle, false);
}
