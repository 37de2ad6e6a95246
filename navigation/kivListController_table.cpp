// The outline list's table and bars: four sections (search or first row, time scale, rows,
// footer strip), cells that find their one tagged view again when reused, the mode switch
// and the expand/collapse buttons in the navigation bar, and the delayed search.
#include <algorithm>

#include "canvas/screens/ScreenArtwork.h"
#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivWorkResource.h"
#include "navigation/kivListController.h"
#include "navigation/kivScaleLayer.h"
#include "objects/screens/kivGradLayer.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/tables/TableView.h"

using platform::Rect;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace kivlisttable {

// These numbers are the table's section order and must stay in step with the count of four that
// numberOfSections returns.
constexpr long kFirstSection = 0;
constexpr long kScaleSection = 1;
constexpr long kItemsSection = 2;
constexpr long kFooterSection = 3;

// Cells of different make-up get different identifiers, so a search cell is never handed out as an
// item row.
constexpr const char* kFirstCellID = "List0ItemCell";
constexpr const char* kSearchCellID = "ListSearchCell";
constexpr const char* kScaleCellID = "ListScaleCell";
constexpr const char* kItemCellID = "ListItemCell";
constexpr const char* kFooterCellID = "ListGragCell";

bool isDiagrammPicker(int32_t mode) {
    return mode == kivListController::kModeDrillDown || mode == kivListController::kModeMoveFolder;
}

// Modes 5 and 6 are neither browsing nor diagram pickers, so code that tests one of the two must
// not take the other for granted.
bool isBrowsing(int32_t mode) {
    return mode == kivListController::kModeBrief || mode == kivListController::kModeAll ||
           mode == kivListController::kModeDiagramm;
}

// A cell of the reuse identifier, made when the table has none to hand back.
std::shared_ptr<TableViewCell> reusedCell(TableView& table, const char* id,
                                          platform::ui::CellSelectionStyle selection,
                                          platform::ui::CellStyle style = platform::ui::CellStyle::Default) {
    auto cell = table.dequeueReusableCell(id);
    if (!cell) cell = std::make_shared<TableViewCell>(style, id);
    // Set on reused cells too, so the style always follows the caller.
    cell->setSelectionStyle(selection);
    return cell;
}

// The cell's tagged view of type V, filling the cell; made (and an alien one replaced) when
// missing.
template <class V>
std::shared_ptr<V> taggedView(TableViewCell& cell) {
    auto& content = cell.contentView();
    platform::ui::View* found = content.viewWithTag(kivListController::kContentTag);
    // A tag match on the content view itself is ruled out, and the loop accepts only a direct
    // child, whose shared pointer is needed for the typed result.
    if (found && found != &content) {
        for (const auto& sub : content.subviews()) {
            if (sub.get() == found) {
                if (auto typed = std::dynamic_pointer_cast<V>(sub)) {
                    typed->setFrame(content.bounds());
                    return typed;
                }
                // Removing the view changes the collection being walked, so the loop has to end
                // right after it.
                sub->removeFromSuperview();
                break;
            }
        }
    }
    auto view = std::make_shared<V>(content.bounds());
    view->setTag(kivListController::kContentTag);
    // Flexible in both directions, so the view keeps filling the cell when the row's size changes
    // between requests.
    view->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    content.addSubview(view);
    return view;
}

// The title of mode 6: the resource's short name, else its name, else "Assignments".
std::string resourceTitle(uint64_t resourceID) {
    if (auto r = kivWorkResource::workResourceByID(resourceID)) {
        if (r->shortName() && !r->shortName()->empty()) return *r->shortName();
        if (r->name() && !r->name()->empty()) return *r->name();
    }
    return platform::localized("Assignments");
}

std::shared_ptr<platform::ui::Button> barButton(const char* image, double x, std::function<void()> action) {
    auto button = platform::ui::Button::create(platform::ui::ButtonType::System, Rect{x, 0, 30, 30});
    // Without the artwork the button stays in place and works, only with no image.
    if (auto art = screenArtwork(image)) button->setImage(*art);
    button->addTarget(
        button.get(), [action = std::move(action)](platform::ui::Control&) { action(); },
        platform::ui::ControlEventTouchUpInside);
    return button;
}

}  // namespace kivlisttable

// Runs once, from the constructor, so the bar is fitted to the mode the screen was created with.
// Later switches between the browsing modes keep the same control.
void kivListController::setUpNavigationBar() {
    using namespace platform::ui;
    auto& item = navigationItem();
    if (kivlisttable::isBrowsing(mode_)) {
        // Asks the first layout pass with a real height to scroll the search row out of sight.
        startsPastSearch_ = true;
        // The button holds the delegate weakly and so does not prolong its life; if it is gone,
        // the tap does nothing.
        std::weak_ptr<kivListDelegate> target = delegate_;
        item.setLeftBarButtonItem(BarButtonItem::system(SystemItem::Stop, [target](BarButtonItem&) {
            if (auto d = target.lock()) d->dismissList();
        }));
        // The order of the titles is the contract with listModeChange and selectedSegment, which
        // work with bare segment numbers; all three must change together.
        modeControl_ = std::make_shared<SegmentedControl>(
            std::vector<std::string>{platform::localized("Brief"), platform::localized("Diagramm"),
                                     platform::localized("All")},
            Rect{0, 0, 250, 30});
    } else if (mode_ == kModeAssignments) {
        modeControl_ = std::make_shared<SegmentedControl>(
            std::vector<std::string>{platform::localized("Brief"), platform::localized("All")}, Rect{0, 0, 150, 30});
        auto d = delegate_.lock();
        setTitle(kivlisttable::resourceTitle(d ? d->listKivID() : 0));
    } else {
        // The remaining modes get no control, and returning here keeps the code below from using a
        // null one.
        return;
    }
    // Takes the starting segment from the current state. In the assignments mode the brief filter
    // starts off, so segment 1, "All", is selected.
    modeControl_->setSelectedSegmentIndex(selectedSegment());
    modeControl_->addTarget(
        this, [this](Control& c) { listModeChange(static_cast<int>(static_cast<SegmentedControl&>(c).selectedSegmentIndex())); },
        ControlEventValueChanged);
    if (kivlisttable::isBrowsing(mode_) && Device::isTablet()) {
        // The tablet's box is laid out by hand: buttons at 0 to 30 and 35 to 65, then the control
        // from 90 to 340, which is the box's full width.
        auto box = std::make_shared<View>(Rect{0, 0, 340, 30});
        box->setBackgroundColor(platform::gfx::Color::clear());
        box->addSubview(kivlisttable::barButton("dvePlus.png", 0, [this] { expandAll(); }));
        box->addSubview(kivlisttable::barButton("dveMinus.png", 35, [this] { collapseAll(); }));
        modeControl_->setFrame(Rect{90, 0, 250, 30});
        box->addSubview(modeControl_);
        item.setRightBarButtonItem(BarButtonItem::withCustomView(box));
    } else {
        item.setRightBarButtonItem(BarButtonItem::withCustomView(modeControl_));
    }
}

void kivListController::viewDidLoad() {
    TableViewController::viewDidLoad();
    auto& table = tableView();
    auto inset = table.contentInset();
    // Matches the footer row's height of 10 in heightForRow, so scrolling ends that much earlier.
    // Change the two together.
    inset.bottom = -10;
    table.setContentInset(inset);
    table.setSeparatorStyle(platform::ui::SeparatorStyle::None);
    table.setBackgroundColor(platform::gfx::Color::rgba(0.85, 0.85, 0.87));
}

void kivListController::viewWillAppear(bool animated) {
    // Coming back with the search made: the scale row goes to the top, the search row out of sight.
    const bool hideSearch = searchBar_ != nullptr;
    // The flag above is read before this call, so a search bar first created during it is not
    // mistaken for a return to the screen.
    TableViewController::viewWillAppear(animated);
    if (hideSearch) tableView().scrollToRow({kivlisttable::kScaleSection, 0}, platform::ui::TableScrollPosition::Top, false);
}

void kivListController::viewDidLayoutSubviews() {
    TableViewController::viewDidLayoutSubviews();
    // Early passes can come before the table has a size; the request then stays pending for a
    // later pass.
    if (!startsPastSearch_ || tableView().bounds().height <= 0) return;
    // Cleared before scrolling, so a layout pass caused by the scroll does not start another one.
    startsPastSearch_ = false;
    // A list shorter than the screen cannot scroll: there the search row stays in view.
    tableView().scrollToRow({kivlisttable::kScaleSection, 0}, platform::ui::TableScrollPosition::Top, false);
}

void kivListController::reloadTable() {
    // The constructor already reaches this through setMode; the test keeps it from touching the
    // table before the view is loaded.
    if (isViewLoaded()) tableView().reloadData();
}

// Used for search and filter changes: section 0 is left alone, so the search bar is not rebuilt
// while the user types in it.
void kivListController::reloadRows() {
    if (isViewLoaded()) tableView().reloadSections({kivlisttable::kItemsSection}, platform::ui::RowAnimation::None);
}

long kivListController::numberOfRows(TableView&, long section) {
    return section == kivlisttable::kItemsSection ? static_cast<long>(itemsCount()) : 1;
}

std::optional<std::string> kivListController::titleForHeader(TableView&, long section) {
    if (section == kivlisttable::kItemsSection && kivlisttable::isDiagrammPicker(mode_))
        return platform::localized("Select diagram to copy");
    return std::nullopt;
}

// Item rows grow with their content: 45 points plain, 60 with a description, and 20 more with
// assigned resources, so 80 with both. A row number past the visible rows still gets 45.
std::optional<double> kivListController::heightForRow(TableView&, const IndexPath& path) {
    switch (path.section) {
    case kivlisttable::kFirstSection: return kivlisttable::isDiagrammPicker(mode_) ? 45 : 40;
    case kivlisttable::kScaleSection: return 15;
    case kivlisttable::kItemsSection: {
        auto item = itemForRow(path.row);
        if (!item) return 45;
        return (item->description.empty() ? 45.0 : 60.0) + (item->workResourcesCount > 0 ? 20.0 : 0.0);
    }
    default: return 10;
    }
}

std::shared_ptr<TableViewCell> kivListController::cellForRow(TableView& table, const IndexPath& path) {
    using platform::ui::CellSelectionStyle;
    switch (path.section) {
    case kivlisttable::kFirstSection: {
        if (!kivlisttable::isDiagrammPicker(mode_)) return searchCell(table);
        auto cell = kivlisttable::reusedCell(table, kivlisttable::kFirstCellID, CellSelectionStyle::Default);
        cell->setAccessoryType(platform::ui::AccessoryType::DisclosureIndicator);
        std::string text = platform::localized("Add new diagram");
        // When moving a folder, the first row stands for the root diagram and carries its name, or
        // no text if there is no root or it has no name. When picking a drill-down it offers a new
        // diagram instead.
        if (mode_ == kModeMoveFolder) {
            auto app = AppDelegate_Base::sharedDelegate();
            auto root = app ? app->rootDiagramm() : nullptr;
            text = root && root->name() ? *root->name() : std::string();
        }
        cell->textLabel().setText(text);
        return cell;
    }
    case kivlisttable::kScaleSection: {
        auto cell = kivlisttable::reusedCell(table, kivlisttable::kScaleCellID, CellSelectionStyle::None);
        auto scale = kivlisttable::taggedView<kivScaleLayer>(*cell);
        // The scale gets the same range that itemCell hands to each row, which keeps the bars
        // aligned with the marks above them. It is set on every request because a change of mode
        // changes the range.
        scale->setStart(startOfRange_);
        scale->setEnd(endOfRange_);
        scale->setNeedsDisplay();
        return cell;
    }
    case kivlisttable::kItemsSection: return itemCell(table, path.row);
    default: {
        auto cell = kivlisttable::reusedCell(table, kivlisttable::kFooterCellID, CellSelectionStyle::None);
        kivlisttable::taggedView<kivGradLayer>(*cell);
        return cell;
    }
    }
}

// There is one search bar for the whole life of the screen, and it moves to whichever cell the
// table hands out. That way its text and delegate survive cell reuse.
std::shared_ptr<TableViewCell> kivListController::searchCell(TableView& table) {
    auto cell = kivlisttable::reusedCell(table, kivlisttable::kSearchCellID, platform::ui::CellSelectionStyle::None);
    auto& content = cell->contentView();
    if (searchBar_ && searchBar_->superview() == &content) {
        searchBar_->setFrame(content.bounds());
        return cell;
    }
    // Another tagged view (or this screen's bar in a cell gone by) gives way to the bar.
    for (const auto& sub : std::vector(content.subviews())) {
        // The loop walks a copy of the subviews, since removing a view changes the original
        // collection.
        if (sub->tag() == kContentTag || sub->tag() == kSearchBarTag) sub->removeFromSuperview();
    }
    if (!searchBar_) {
        searchBar_ = std::make_shared<platform::ui::SearchBar>(content.bounds());
        searchBar_->setTag(kSearchBarTag);
        searchBar_->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        searchBar_->setPlaceholder(platform::localized("Enter search string"));
        // Carries over a search text that was set before the bar existed.
        searchBar_->setText(searchText_);
        // Needs a shared pointer to this screen, so the bar can only be made once the screen is
        // owned by one, not in the constructor.
        searchBar_->setDelegate(std::dynamic_pointer_cast<kivListController>(shared_from_this()));
    } else {
        // The bar still sits in another cell here and is taken out of it before it joins the new
        // one.
        searchBar_->removeFromSuperview();
        searchBar_->setFrame(content.bounds());
    }
    content.addSubview(searchBar_);
    return cell;
}

// Sets every property of the row's view on each request, because a reused cell still carries the
// values of the row it showed before.
std::shared_ptr<TableViewCell> kivListController::itemCell(TableView& table, long row) {
    auto cell = kivlisttable::reusedCell(table, kivlisttable::kItemCellID, platform::ui::CellSelectionStyle::Gray);
    auto layer = kivlisttable::taggedView<kivListItemLayer>(*cell);
    auto item = itemForRow(row);
    // The mark is renewed just before drawing, so it follows the diagram open now and not the one
    // open when the snapshot was taken.
    if (item) markOpenDiagramm(*item);
    layer->setRangeFrom(startOfRange_, endOfRange_);
    layer->setParent(std::dynamic_pointer_cast<kivListController>(shared_from_this()));
    layer->setItem(item);
    // Row parity counts visible rows, so the striping stays regular after filtering or collapsing.
    layer->setIsFade(row % 2 == 1);
    layer->setNeedsDisplay();
    return cell;
}

void kivListController::didSelectRow(TableView&, const IndexPath& path) {
    if (path.section == kivlisttable::kItemsSection) {
        selectRow(path.row);
    } else if (path.section == kivlisttable::kFirstSection) {
        // Outside modes 3 and 4 this has no effect, so a tap on the search row hands nothing to
        // the delegate.
        selectFirstRow();
    }
}

void kivListController::textDidChange(platform::ui::SearchBar&, const std::string& text) { setSearchText(text); }

void kivListController::searchButtonClicked(platform::ui::SearchBar& bar) {
    // Searches without waiting and cancels the pending timer, so the same text is not searched a
    // second time.
    searchNow();
    bar.resignFirstResponder();
}
