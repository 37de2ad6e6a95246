/*
 * Shows sections of rows in a scrolling view, holding cells only for the rows that cross its
 * bounds. rebuildModel reads counts, titles and heights from the data source and delegate into
 * sections_, which the geometry methods answer from; clearing modelRead_ makes the next layout
 * read them again. updateVisible compares the rows in view with visible_, pools the cells that
 * left and requests those that came. Row and section changes collect in pending_ until the
 * outermost endUpdates, when the data source must already hold the new data. Touches end in a tap,
 * a row move or a swipe to delete, which report to the data source and delegate.
 */
#include "platform/ui/tables/TableView.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/foundation/log/Log.h"
#include "platform/foundation/text/Strings.h"
#include "platform/graphics/Context.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Look.h"
#include "platform/ui/views/Touch.h"

namespace platform::ui {
namespace {

// Grouped sections without a title keep this much room above and below their rows.
constexpr double kGroupedPlainGap = look::kGroupedSectionGap / 2;
// Room between a grouped title and the edge facing its rows: below a header's text, above a
// footer's. The footer height computed in rebuildModel counts it twice, for above and below the
// text.
constexpr double kTitleMargin = 7;
constexpr std::size_t kPoolLimit = 64;  // cells kept per identifier
// Widens the detail button's hit area to the left and right only.
constexpr double kDetailHitSlop = 12;

// A section's built-in header or footer: its title in the look of the table's style.
class SectionTitleView : public View {
public:
    SectionTitleView(std::string text, bool grouped, bool header)
        : text_(std::move(text)), grouped_(grouped), header_(header) {
        setContentMode(ContentMode::Redraw);
        setUserInteractionEnabled(false);
        setAccessibilityIdentifier(text_);
        if (!grouped_) setBackgroundColor(look::plainHeaderBackground());
    }
    const std::string& text() const { return text_; }
    void drawRect(gfx::Context& ctx, const Rect&) override {
        Rect b = bounds();
        Rect r = b.inset(look::kCellInset, 0);
        if (!grouped_) {
            gfx::Font f = look::plainHeaderFont();
            // A fixed sample with a capital and a descender gives the same line height for any
            // title, so titles sit level whichever letters they hold.
            double h = gfx::measureText("Ag", f).height;
            ctx.drawText(text_, {r.x, b.midY() - h / 2, r.width, h}, f, look::text(), gfx::TextAlignment::Left,
                         gfx::LineBreakMode::TruncateTail);
            return;
        }
        gfx::Font f = look::headerFont();
        if (header_) {
            std::string shown = uppercase(text_);
            // A long title may wrap to more than the header can hold, so the height is capped. In
            // a header 40 points high, text measuring 50 gets 40 - 7 = 33 and starts at the very
            // top; shorter text sits against the bottom margin, close to its rows.
            double h = std::min(std::ceil(gfx::measureText(shown, f, {r.width, 0}).height), b.height - kTitleMargin);
            ctx.drawText(shown, {r.x, b.maxY() - kTitleMargin - h, r.width, h}, f, look::secondaryText(),
                         gfx::TextAlignment::Left, gfx::LineBreakMode::TruncateTail);
        } else {
            ctx.drawText(text_, {r.x, b.y + kTitleMargin, r.width, b.height - kTitleMargin}, f, look::secondaryText());
        }
    }

private:
    std::string text_;
    bool grouped_;
    bool header_;
};

long countIn(const std::vector<IndexPath>& list, long section) {
    return std::count_if(list.begin(), list.end(), [&](const IndexPath& ip) { return ip.section == section; });
}

}  // namespace

TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame), style_(style), rowHeight_(look::kRowHeight), separatorColor_(look::separator()) {
    setBackgroundColor(style == TableViewStyle::Grouped ? look::groupedBackground() : look::plainBackground());
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // A mostly sideways drag is a swipe on a row, not a scroll.
    panGestureRecognizer().shouldBegin = [this](GestureRecognizer& g) {
        // The pan's translation includes its hysteresis, so there is already a direction to judge
        // here. A drag of (-12, 5) is refused, while an even (8, 8) scrolls. A row being dragged
        // by its reorder control also holds off scrolling.
        Point t = static_cast<PanGestureRecognizer&>(g).translationInView(nullptr);
        return !reordering_ && std::abs(t.y) >= std::abs(t.x);
    };
    swipe_ = std::make_shared<SwipeGestureRecognizer>();
    swipe_->setDirection(SwipeLeft);
    swipe_->addAction(
        [this](GestureRecognizer& g) {
            if (g.state() != GestureRecognized) return;
            if (auto ip = indexPathForRowAtPoint(g.locationInView(this))) beginSwipeToDelete(*ip);
        },
        this);
    addGestureRecognizer(swipe_);
}

TableView::~TableView() = default;

// The new source is not asked anything here. The old rows stay on screen until the next layout
// finds the model unread and rebuilds it.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    modelRead_ = false;
    setNeedsLayout();
}

void TableView::setTableDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    delegate_ = delegate;
    // The one delegate serves both roles: the scroll view gets the same object under its base
    // type. An expired pointer locks to null, which leaves the scroll view without a delegate as
    // well.
    setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    modelRead_ = false;
    setNeedsLayout();
}

// Used for rows whose height the delegate leaves open, and as the step of the arrow keys.
void TableView::setRowHeight(double height) {
    rowHeight_ = height;
    modelRead_ = false;
    setNeedsLayout();
}

void TableView::setSeparatorStyle(SeparatorStyle style) {
    separatorStyle_ = style;
    // Cells on screen are set up again at once; the others pick the style up in configureCell when
    // their rows are shown.
    for (auto& [ip, cell] : visible_) configureCell(*cell, ip);
}

void TableView::setSeparatorColor(const gfx::Color& color) {
    separatorColor_ = color;
    for (auto& [ip, cell] : visible_) configureCell(*cell, ip);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (headerView_) headerView_->removeFromSuperview();
    headerView_ = std::move(view);
    if (headerView_) addSubview(headerView_);
    // The view's height shifts every section, so the model must be read again. rebuildModel takes
    // that height from the view's frame at that time, so the frame should be set before the next
    // layout.
    modelRead_ = false;
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (footerView_) footerView_->removeFromSuperview();
    footerView_ = std::move(view);
    if (footerView_) addSubview(footerView_);
    modelRead_ = false;
    setNeedsLayout();
}

// --- the model ---

void TableView::rebuildModel() {
    // Set before the data source is asked, so a layout triggered by one of its answers does not
    // start a second rebuild.
    modelRead_ = true;
    auto ds = dataSource();
    auto dl = tableDelegate();
    sections_.clear();
    long count = ds ? std::max(0L, ds->numberOfSections(*this)) : 0;
    bool grouped = style_ == TableViewStyle::Grouped;
    double y = headerView_ ? headerView_->frame().height : 0;
    double width = bounds().width;
    for (long s = 0; s < count; ++s) {
        Section sec;
        sec.top = y;
        sec.headerTitle = ds->titleForHeader(*this, s);
        sec.footerTitle = ds->titleForFooter(*this, s);
        long rows = std::max(0L, ds->numberOfRows(*this, s));
        std::optional<double> hh = dl ? dl->heightForHeader(*this, s) : std::nullopt;
        std::optional<double> fh = dl ? dl->heightForFooter(*this, s) : std::nullopt;
        if (grouped) {
            // The delegate's height wins, then the title's, then a bare gap. The first group gets
            // the full gap above it. Later ones get half, because the untitled footer before them
            // supplies the other half: with a gap of 36, 18 + 18 again makes 36 between two
            // groups.
            sec.headerHeight = hh.value_or(sec.headerTitle ? look::kGroupedHeaderHeight
                                                           : (s == 0 ? look::kGroupedSectionGap : kGroupedPlainGap));
            // A footer's text wraps, so its height depends on the table's width less the insets on
            // both sides. The style's own footer height stays the minimum.
            double footerText = sec.footerTitle ? std::ceil(gfx::measureText(*sec.footerTitle, look::headerFont(),
                                                                             {width - 2 * look::kCellInset, 0})
                                                                .height) +
                                                      2 * kTitleMargin
                                                : 0;
            sec.footerHeight = fh.value_or(sec.footerTitle ? std::max(look::kGroupedFooterHeight, footerText) : kGroupedPlainGap);
        } else {
            sec.headerHeight = hh.value_or(sec.headerTitle ? look::kPlainHeaderHeight : 0);
            sec.footerHeight = fh.value_or(sec.footerTitle ? look::kPlainHeaderHeight : 0);
        }
        sec.headerHeight = std::max(0.0, sec.headerHeight);
        sec.footerHeight = std::max(0.0, sec.footerHeight);
        // One entry more than there are rows: the last one holds the total. Heights 44, 60 and 44
        // give 0, 44, 104, 148, so a row's height is the difference between its entry and the
        // next, and an empty section holds just 0.
        sec.rowTops.resize(static_cast<std::size_t>(rows) + 1);
        double r = 0;
        for (long i = 0; i < rows; ++i) {
            sec.rowTops[i] = r;
            std::optional<double> h = dl ? dl->heightForRow(*this, {s, i}) : std::nullopt;
            // Negative heights are raised to zero, because the binary searches over rowTops need
            // its values never to fall.
            r += std::max(0.0, h.value_or(rowHeight_));
        }
        sec.rowTops[rows] = r;
        // The bottom depends on the heights and row offsets, so it is taken only after they are
        // filled in; it becomes the next section's top.
        y = sec.bottom();
        sections_.push_back(std::move(sec));
    }
    if (footerView_) y += footerView_->frame().height;
    setContentSize({width, y});
}

// A section out of range counts as empty, so callers may pass an outdated section number.
long TableView::numberOfRows(long section) const {
    return section >= 0 && section < numberOfSections() ? sections_[section].rows() : 0;
}

std::optional<std::string> TableView::headerTitle(long section) const {
    return section >= 0 && section < numberOfSections() ? sections_[section].headerTitle : std::nullopt;
}

std::optional<std::string> TableView::footerTitle(long section) const {
    return section >= 0 && section < numberOfSections() ? sections_[section].footerTitle : std::nullopt;
}

bool TableView::isValid(const IndexPath& ip) const {
    return ip.section >= 0 && ip.section < numberOfSections() && ip.row >= 0 && ip.row < sections_[ip.section].rows();
}

// Computed from the model, not from a cell, so it also works for rows that are off screen. An
// invalid path gives an empty rect.
Rect TableView::rectForRow(const IndexPath& ip) const {
    if (!isValid(ip)) return {};
    const Section& s = sections_[ip.section];
    return {0, s.rowsTop() + s.rowTops[ip.row], bounds().width, s.rowTops[ip.row + 1] - s.rowTops[ip.row]};
}

Rect TableView::rectForSection(long section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& s = sections_[section];
    return {0, s.top, bounds().width, s.bottom() - s.top};
}

Rect TableView::rectForHeader(long section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& s = sections_[section];
    return {0, s.top, bounds().width, s.headerHeight};
}

Rect TableView::rectForFooter(long section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& s = sections_[section];
    return {0, s.rowsTop() + s.rowsHeight(), bounds().width, s.footerHeight};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const {
    // Sections by their tops, then rows by theirs: both sorted.
    auto sit = std::upper_bound(sections_.begin(), sections_.end(), p.y,
                                [](double y, const Section& s) { return y < s.top; });
    // The search finds the first section starting below the point, so the one wanted is just
    // before it. If there is none before, the point lies above the first section, for instance in
    // the table's header view.
    if (sit == sections_.begin()) return std::nullopt;
    --sit;
    double y = p.y - sit->rowsTop();
    // Points on a section's header give a negative y and those on its footer reach rowsHeight();
    // neither belongs to a row.
    if (y < 0 || y >= sit->rowsHeight() || sit->rows() == 0) return std::nullopt;
    // The closing total is left out of the search. With tops 0, 44, 104 and a y of 50, the first
    // greater top is at index 2, so the row is 1. A y of exactly 44 also gives row 1: a shared
    // edge belongs to the lower row.
    auto rit = std::upper_bound(sit->rowTops.begin(), sit->rowTops.end() - 1, y);
    long row = static_cast<long>(rit - sit->rowTops.begin()) - 1;
    return IndexPath{static_cast<long>(sit - sections_.begin()), row};
}

// Searches shown cells only, so a pooled or foreign cell gives no path; recycleCell relies on
// this.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    for (const auto& [ip, c] : visible_)
        if (c.get() == cell) return ip;
    return std::nullopt;
}

// --- cells ---

std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& ip) const {
    // Rows off screen have no cell here, so callers must expect null even for a valid path.
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (const auto& [ip, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    for (const auto& [ip, c] : visible_) out.push_back(ip);
    return out;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    return dequeueReusableCell(identifier, nullptr);
}

// Takes the most recently pooled cell that `fits` accepts. A refused cell is dropped, not put
// back, so the same mismatch is not met again. Null tells the caller to make a new cell.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier,
                                                              const std::function<bool(TableViewCell&)>& fits) {
    auto it = pool_.find(identifier);
    while (it != pool_.end() && !it->second.empty()) {
        auto cell = std::move(it->second.back());
        it->second.pop_back();
        if (fits && !fits(*cell)) {
            log::error("a pooled table cell \"" + identifier +
                       "\" lacks the parts its row fills: two kinds of cell share the identifier; a new cell is made");
            continue;
        }
        cell->prepareForReuse();
        return cell;
    }
    return nullptr;
}

// Takes a cell off the table and keeps it for reuse. The highlight is cleared first, so a row
// scrolled away while pressed does not lend its pressed look to the next one.
void TableView::enqueue(std::shared_ptr<TableViewCell> cell) {
    if (!cell) return;
    if (cell->superview() == this) cell->removeFromSuperview();
    cell->setHighlighted(false);
    // Without an identifier no dequeue could ask for the cell by name, so it is let go.
    if (cell->reuseIdentifier().empty()) return;
    auto& list = pool_[cell->reuseIdentifier()];
    // A cell pooled twice could be handed out for two rows at once, hence the search for
    // duplicates.
    if (list.size() < kPoolLimit && std::find(list.begin(), list.end(), cell) == list.end()) list.push_back(std::move(cell));
}

// Never returns null: an empty cell stands in when the data source is gone or gives none, so
// callers can use the result unchecked.
std::shared_ptr<TableViewCell> TableView::requestCell(const IndexPath& ip) {
    ++cellRequests_;
    auto ds = dataSource();
    std::shared_ptr<TableViewCell> cell = ds ? ds->cellForRow(*this, ip) : nullptr;
    if (!cell) {
        log::error("the table's data source gave no cell for row " + ip.description() + "; showing an empty row");
        cell = std::make_shared<TableViewCell>(CellStyle::Default, "");
    }
    // A cell the data source keeps (not dequeued) may still lie in the pool from an earlier reload.
    if (auto pooled = pool_.find(cell->reuseIdentifier()); pooled != pool_.end())
        std::erase(pooled->second, cell);
    return cell;
}

// Builds a laid-out cell for a row without adding it to visible_ or to the table. The caller holds
// it and can give it back through recycleCell.
std::shared_ptr<TableViewCell> TableView::makeCellForRow(const IndexPath& ip) {
    if (!isValid(ip)) return nullptr;
    auto cell = requestCell(ip);
    configureCell(*cell, ip);
    cell->layoutIfNeeded();
    return cell;
}

void TableView::recycleCell(std::shared_ptr<TableViewCell> cell) {
    if (!cell || indexPathForCell(cell.get())) return;  // a shown cell stays where it is
    enqueue(std::move(cell));
}

// Brings a cell fully in line with the table's present state. Cells are reused, so both branches
// set the editing style and reorder control; otherwise a cell from an editing table could keep
// them after editing ends.
void TableView::configureCell(TableViewCell& cell, const IndexPath& ip) {
    Rect r = rectForRow(ip);
    cell.setFrame(r);
    cell.setEditing(editing_);
    auto ds = dataSource();
    if (editing_) {
        cell.setEditingStyle(editingStyleForRow(ip));
        auto dl = tableDelegate();
        cell.setShouldIndentWhileEditing(dl ? dl->shouldIndentWhileEditing(*this, ip) : true);
        cell.setShowsReorderControl(ds && ds->canMoveRow(*this, ip));
    } else {
        cell.setEditingStyle(CellEditingStyle::None);
        cell.setShowsReorderControl(false);
    }
    cell.setSelected(selected_ == ip);
    cell.setDeleteConfirmation(confirming_ == ip);
    // In a grouped table the line under the last row is drawn by the table's own drawRect, across
    // the full width, so the cell leaves its own out.
    bool lastInSection = ip.row + 1 == numberOfRows(ip.section);
    cell.drawsSeparator = separatorStyle_ != SeparatorStyle::None &&
                          !(lastInSection && style_ == TableViewStyle::Grouped);
    cell.separatorInsetLeft = look::kCellInset;
    cell.separatorColor = separatorColor_;
    // The separator values are plain fields, and setting them does not by itself ask for a redraw.
    cell.setNeedsDisplay();
}

// --- showing the rows on screen ---

void TableView::layoutSubviews() {
    if (!modelRead_) rebuildModel();
    else if (contentSize().width != bounds().width) setContentSize({bounds().width, contentSize().height});
    updateVisible(false);
}

// New rows appear as soon as the offset changes, without waiting for a layout. placing_ is set
// while updateVisible runs, so an offset change made from inside it does not start a nested pass.
void TableView::contentOffsetChanged() {
    if (!placing_) updateVisible(false);
}

// Matches the shown cells to the rows in the bounds. With refreshAll every cell is pooled and
// requested anew, otherwise cells of rows still in view are kept. A nested call returns at once,
// since the outer one is walking and changing visible_.
void TableView::updateVisible(bool refreshAll) {
    if (placing_) return;
    placing_ = true;
    // The data source and delegate are called below and might let go of the table. Locking the
    // weak pointer holds it until the end, and merely gives null if no shared pointer owns the
    // table.
    auto keep = weak_from_this().lock();
    if (!modelRead_) rebuildModel();
    Rect vis = bounds();
    std::vector<IndexPath> wanted;
    for (long s = 0; s < numberOfSections(); ++s) {
        const Section& sec = sections_[s];
        double top = sec.rowsTop();
        if (top + sec.rowsHeight() <= vis.minY()) continue;
        // Sections lie in order from top to bottom, so none after this one can be in view.
        if (top >= vis.maxY()) break;
        // Finds the row under the top edge. For rows starting at y 30 with tops 0, 44, 88 and a
        // view from y 100, the search value is 70, the first greater top is at index 2, and row 1
        // (74 to 118) comes first. When the section starts inside the view the value is negative
        // and the index is raised to 0.
        auto first = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end() - 1, vis.minY() - top);
        long row = std::max(0L, static_cast<long>(first - sec.rowTops.begin()) - 1);
        for (; row < sec.rows() && top + sec.rowTops[row] < vis.maxY(); ++row) wanted.push_back({s, row});
    }
    std::set<IndexPath> want(wanted.begin(), wanted.end());
    // Cells that left are pooled before new ones are requested, so a row scrolling in can reuse
    // the cell of one that just scrolled out.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (refreshAll || want.count(it->first) == 0) {
            auto cell = std::move(it->second);
            it = visible_.erase(it);
            enqueue(std::move(cell));
        } else {
            ++it;
        }
    }
    auto dl = tableDelegate();
    for (const IndexPath& ip : wanted) {
        auto it = visible_.find(ip);
        if (it != visible_.end()) {
            // Unmoved rows stay as drawn: only a real change of place asks for a redraw.
            Rect r = rectForRow(ip);
            if (it->second->frame() != r) it->second->setFrame(r);
            continue;
        }
        auto cell = requestCell(ip);
        if (!isValid(ip)) break;  // the data source changed under us while asked
        configureCell(*cell, ip);
        // Cells lie under the header and footer views, which may overlap them.
        insertSubview(cell, 0);
        // Stored before the delegate hears of it, so cellForRow already finds the cell from within
        // willDisplayCell.
        visible_[ip] = cell;
        if (dl) dl->willDisplayCell(*this, *cell, ip);
    }
    updateHeaderFooterViews();
    if (headerView_) headerView_->setFrame({0, 0, vis.width, headerView_->frame().height});
    if (footerView_) {
        // The footer view follows the last section, or the header view when there are no sections.
        // Both views are stretched to the table's width but keep their own height.
        double y = sections_.empty() ? (headerView_ ? headerView_->frame().height : 0) : sections_.back().bottom();
        footerView_->setFrame({0, y, vis.width, footerView_->frame().height});
    }
    placing_ = false;
}

// A view from the delegate comes first, then a built-in one for the title. Null means the space
// stays blank, even if the section has a header or footer height.
std::shared_ptr<View> TableView::makeTitleView(long section, bool header) {
    auto dl = tableDelegate();
    std::shared_ptr<View> v = dl ? (header ? dl->viewForHeader(*this, section) : dl->viewForFooter(*this, section)) : nullptr;
    if (v) return v;
    auto title = header ? headerTitle(section) : footerTitle(section);
    if (!title) return nullptr;
    return std::make_shared<SectionTitleView>(*title, style_ == TableViewStyle::Grouped, header);
}

// Runs once for headers and once for footers: first the views out of sight are dropped and the
// rest moved, then missing ones are made. Dropped views are not pooled, so the delegate is asked
// again each time a header or footer comes back into view.
void TableView::updateHeaderFooterViews() {
    Rect vis = bounds();
    for (int pass = 0; pass < 2; ++pass) {
        bool header = pass == 0;
        auto& views = header ? headerViews_ : footerViews_;
        for (auto it = views.begin(); it != views.end();) {
            // A section number beyond the present count gives an empty rect, so views of sections
            // that no longer exist are removed here as well.
            Rect r = header ? rectForHeader(it->first) : rectForFooter(it->first);
            if (r.isEmpty() || !r.intersects(vis)) {
                it->second->removeFromSuperview();
                it = views.erase(it);
            } else {
                it->second->setFrame(r);
                ++it;
            }
        }
        for (long s = 0; s < numberOfSections(); ++s) {
            Rect r = header ? rectForHeader(s) : rectForFooter(s);
            if (r.isEmpty() || !r.intersects(vis) || views.count(s) != 0) continue;
            auto v = makeTitleView(s, header);
            if (!v) continue;
            v->setFrame(r);
            addSubview(v);
            views[s] = v;
        }
    }
}

std::shared_ptr<View> TableView::headerViewForSection(long section) const {
    auto it = headerViews_.find(section);
    return it == headerViews_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(long section) const {
    auto it = footerViews_.find(section);
    return it == footerViews_.end() ? nullptr : it->second;
}

void TableView::drawRect(gfx::Context& ctx, const Rect& dirty) {
    if (style_ != TableViewStyle::Grouped || separatorStyle_ == SeparatorStyle::None) return;
    // The hairlines above and below each group of rows.
    ctx.setFillColor(separatorColor_);
    for (const Section& s : sections_) {
        if (s.rows() == 0) continue;
        double top = s.rowsTop(), bottom = top + s.rowsHeight();
        // The lines lie just outside the rows' span, so the test allows a point on either side;
        // without it a narrow dirty strip could miss them.
        if (bottom < dirty.minY() - 1 || top > dirty.maxY() + 1) continue;
        ctx.fillRect({0, top - look::kHairline, bounds().width, look::kHairline});
        ctx.fillRect({0, bottom, bounds().width, look::kHairline});
    }
}

// --- reloads and updates ---

void TableView::reloadData() {
    // The stored paths refer to the old data and could now name other rows, so the selection, an
    // open delete confirmation and changes not yet applied are all forgotten.
    selected_.reset();
    confirming_.reset();
    pending_ = {};
    rebuildModel();
    updateVisible(true);
    // updateVisible keeps header and footer views that are still in sight, with their old titles.
    // They are dropped so that the next call builds them from the new model.
    for (auto& [s, v] : headerViews_) v->removeFromSuperview();
    for (auto& [s, v] : footerViews_) v->removeFromSuperview();
    headerViews_.clear();
    footerViews_.clear();
    updateHeaderFooterViews();
    setContentOffset(contentOffset());  // clamps to the new content
    setNeedsDisplay();
}

void TableView::reloadSections(const std::vector<long>& sections, RowAnimation) {
    beginUpdates();
    pending_.reloadedSections.insert(pending_.reloadedSections.end(), sections.begin(), sections.end());
    // Uses the row counts from before the change, as the model is not read again until the updates
    // are applied.
    for (long s : sections)
        for (long r = 0; r < numberOfRows(s); ++r) pending_.reloaded.push_back({s, r});
    // An empty list still asks for a refresh: the negative section matches no row but steers
    // applyUpdates to its full path, where every shown cell is requested anew.
    if (sections.empty()) pending_.reloaded.push_back({-1, -1});
    endUpdates();
    for (long s : sections) {
        for (auto* views : {&headerViews_, &footerViews_}) {
            auto it = views->find(s);
            if (it == views->end()) continue;
            it->second->removeFromSuperview();
            views->erase(it);
        }
    }
    updateHeaderFooterViews();
}

// Like the other change methods it wraps itself in beginUpdates and endUpdates. Called alone it
// takes effect at once; inside an outer pair it only adds to the batch.
void TableView::reloadRows(const std::vector<IndexPath>& rows, RowAnimation) {
    beginUpdates();
    pending_.reloaded.insert(pending_.reloaded.end(), rows.begin(), rows.end());
    endUpdates();
}

void TableView::insertRows(const std::vector<IndexPath>& rows, RowAnimation) {
    beginUpdates();
    pending_.inserted.insert(pending_.inserted.end(), rows.begin(), rows.end());
    endUpdates();
}

void TableView::deleteRows(const std::vector<IndexPath>& rows, RowAnimation) {
    beginUpdates();
    pending_.deleted.insert(pending_.deleted.end(), rows.begin(), rows.end());
    endUpdates();
}

// `from` counts rows as they were before the batch, `to` as they are after it.
void TableView::moveRow(const IndexPath& from, const IndexPath& to) {
    beginUpdates();
    pending_.moved.push_back({from, to});
    endUpdates();
}

void TableView::insertSections(const std::vector<long>& sections, RowAnimation) {
    beginUpdates();
    pending_.insertedSections.insert(pending_.insertedSections.end(), sections.begin(), sections.end());
    endUpdates();
}

void TableView::deleteSections(const std::vector<long>& sections, RowAnimation) {
    beginUpdates();
    pending_.deletedSections.insert(pending_.deletedSections.end(), sections.begin(), sections.end());
    endUpdates();
}

void TableView::beginUpdates() { ++updateDepth_; }

// Only the outermost call applies the batch, and a call without a matching beginUpdates does
// nothing. An empty batch is still useful: it reads the heights again and moves the rows while
// their cells are kept.
void TableView::endUpdates() {
    if (updateDepth_ == 0) return;
    if (--updateDepth_ > 0) return;
    // Emptied before the changes are applied, so updates made from a callback meanwhile collect in
    // a fresh batch.
    PendingUpdates u = std::move(pending_);
    pending_ = {};
    applyUpdates(std::move(u));
}

// Tells where a row lies after a batch, or nothing if it was deleted. Deletions and the starts of
// moves use the old numbering, insertions and the ends of moves the new one. So removals are
// counted first, then additions in ascending order. With row 1 deleted and row 0 inserted, old row
// 3 becomes 2 and then 3 again.
std::optional<IndexPath> TableView::mapAfterUpdates(const IndexPath& old, const PendingUpdates& u) const {
    for (long s : u.deletedSections)
        if (s == old.section) return std::nullopt;
    if (std::find(u.deleted.begin(), u.deleted.end(), old) != u.deleted.end()) return std::nullopt;
    for (const auto& [from, to] : u.moved)
        if (from == old) return to;
    long section = old.section;
    section -= std::count_if(u.deletedSections.begin(), u.deletedSections.end(), [&](long s) { return s < old.section; });
    std::vector<long> ins(u.insertedSections);
    // Each insertion can push the section onto the next inserted place, so the order matters. For
    // section 2 with 2 and 3 inserted, ascending order gives 3, then 4; taking 3 first would stop
    // at 3.
    std::sort(ins.begin(), ins.end());
    for (long s : ins)
        if (s <= section) ++section;
    long row = old.row;
    for (const auto& d : u.deleted)
        if (d.section == old.section && d.row < old.row) --row;
    for (const auto& [from, to] : u.moved)
        if (from.section == old.section && from.row < old.row) --row;
    // `section` is already in the new numbering here, which is what inserted rows and the ends of
    // moves use.
    std::vector<long> added;
    for (const auto& i : u.inserted)
        if (i.section == section) added.push_back(i.row);
    for (const auto& [from, to] : u.moved)
        if (to.section == section) added.push_back(to.row);
    std::sort(added.begin(), added.end());
    for (long r : added)
        if (r <= row) ++row;
    return IndexPath{section, row};
}

void TableView::applyUpdates(PendingUpdates u) {
    // The old counts must be saved now, as rebuildModel overwrites sections_.
    std::vector<long> before;
    for (const Section& s : sections_) before.push_back(s.rows());
    double oldHeight = contentSize().height;
    bool wasRead = modelRead_;
    rebuildModel();
    // If the model was already out of date, its old counts prove nothing about the changes, so
    // everything is shown afresh without a check.
    if (!wasRead) {
        updateVisible(true);
        return;
    }
    // The counts the changes promise against those the data source now gives.
    bool consistent = true;
    long expectSections = static_cast<long>(before.size()) - static_cast<long>(u.deletedSections.size()) +
                          static_cast<long>(u.insertedSections.size());
    if (expectSections != numberOfSections()) consistent = false;
    // Counts are compared section by section only while section numbers mean the same before and
    // after. Once sections come or go, just the number of sections is checked.
    if (consistent && u.deletedSections.empty() && u.insertedSections.empty()) {
        for (long s = 0; s < numberOfSections(); ++s) {
            if (std::find(u.reloadedSections.begin(), u.reloadedSections.end(), s) != u.reloadedSections.end())
                continue;
            long expect = before[s] - countIn(u.deleted, s) + countIn(u.inserted, s);
            // A move adds one to the section it enters and takes one from the section it leaves;
            // within one section this cancels out. Five rows with two deleted, one inserted and
            // one moved in should again be five.
            for (const auto& [from, to] : u.moved) expect += (to.section == s) - (from.section == s);
            if (expect != numberOfRows(s)) consistent = false;
        }
    }
    if (!consistent) {
        log::error("the table's rows do not match the changes it was told of; reloading the whole table");
        reloadData();
        return;
    }
    // The selection follows its row to the new place and is lost if the row was deleted.
    if (selected_) selected_ = mapAfterUpdates(*selected_, u);
    if (selected_ && !isValid(*selected_)) selected_.reset();
    // Nothing changed its index path, so the shown cells can stay keyed as they are. The negative
    // section that an empty reloadSections adds rules this path out.
    bool onlyRows = u.inserted.empty() && u.deleted.empty() && u.moved.empty() && u.insertedSections.empty() &&
                    u.deletedSections.empty() &&
                    std::none_of(u.reloaded.begin(), u.reloaded.end(), [](const IndexPath& ip) { return ip.section < 0; });
    if (onlyRows) {
        // Reloading rows or whole sections (or only re-reading heights): the rows of other
        // sections keep their cells (and what a cell holds, a field being edited say), and only
        // what changed is drawn again.
        auto reloadedSection = [&](long s) {
            return std::find(u.reloadedSections.begin(), u.reloadedSections.end(), s) != u.reloadedSections.end();
        };
        for (auto it = visible_.begin(); it != visible_.end();) {
            if (reloadedSection(it->first.section) ||
                std::find(u.reloaded.begin(), u.reloaded.end(), it->first) != u.reloaded.end()) {
                // Taking the cell out of visible_ is what makes updateVisible ask the data source
                // for this row again.
                auto cell = std::move(it->second);
                it = visible_.erase(it);
                enqueue(std::move(cell));
            } else {
                ++it;
            }
        }
        if (confirming_ && !isValid(*confirming_)) confirming_.reset();
        updateVisible(false);
        setContentOffset(contentOffset());
        // The table draws the group hairlines itself, and a changed height means they have moved.
        if (contentSize().height != oldHeight) setNeedsDisplay();
        return;
    }
    confirming_.reset();
    // Rows may have new paths, so the old keys in visible_ no longer hold and every cell is
    // requested again.
    updateVisible(true);
    if (!u.deletedSections.empty() || !u.insertedSections.empty() || !u.reloaded.empty()) {
        for (auto& [s, v] : headerViews_) v->removeFromSuperview();
        for (auto& [s, v] : footerViews_) v->removeFromSuperview();
        headerViews_.clear();
        footerViews_.clear();
        updateHeaderFooterViews();
    }
    if (Animations::enabled()) {
        for (const auto& ip : u.inserted) {
            // Only inserted rows that are on screen have a cell to fade in. The cell starts clear
            // outside the animation block, so the change to opaque is what is animated.
            auto cell = cellForRow(ip);
            if (!cell) continue;
            cell->setAlpha(0);
            Animations::animate(look::kRowAnimationDuration, [cell] { cell->setAlpha(1); });
        }
    }
    setContentOffset(contentOffset());
    setNeedsDisplay();
}

// --- selection ---

void TableView::selectRow(const std::optional<IndexPath>& ip, bool animated, TableScrollPosition position) {
    // Selection from code: the delegate is not asked or told, unlike in userSelect. No path, or an
    // invalid one, just clears the selection.
    if (selected_) {
        if (auto c = cellForRow(*selected_)) c->setSelected(false, animated);
    }
    selected_.reset();
    if (!ip || !isValid(*ip)) return;
    selected_ = ip;
    if (auto c = cellForRow(*ip)) c->setSelected(true, animated);
    if (position != TableScrollPosition::None) scrollToRow(*ip, position, animated);
}

void TableView::deselectRow(const IndexPath& ip, bool animated) {
    // A path that is not the selected one changes nothing, so the call may be made freely.
    if (selected_ != ip) return;
    selected_.reset();
    if (auto c = cellForRow(ip)) c->setSelected(false, animated);
}

// Selection by a tap, with the delegate asked first. It may return another row to select instead,
// or nothing to refuse. Tapping the row already selected skips the deselection step but still
// reports didSelectRow.
void TableView::userSelect(const IndexPath& ip) {
    if (editing_ ? !allowsSelectionDuringEditing_ : !allowsSelection_) return;
    auto keep = weak_from_this().lock();
    auto dl = tableDelegate();
    std::optional<IndexPath> target = dl ? dl->willSelectRow(*this, ip) : std::optional<IndexPath>(ip);
    if (!target || !isValid(*target)) return;
    if (selected_ && *selected_ != *target) {
        // Copied, because deselectRow clears selected_ before didDeselectRow is reported.
        IndexPath old = *selected_;
        std::optional<IndexPath> d = dl ? dl->willDeselectRow(*this, old) : std::optional<IndexPath>(old);
        if (d) {
            deselectRow(*d, false);
            if (dl) dl->didDeselectRow(*this, *d);
        }
    }
    // Stored before didSelectRow, so the delegate already finds the new selection in place.
    selected_ = target;
    if (auto c = cellForRow(*target)) c->setSelected(true);
    if (dl) dl->didSelectRow(*this, *target);
}

void TableView::tapRow(const IndexPath& ip) {
    if (!isValid(ip)) return;
    // Scrolls at once, without animation, because handleTap needs the row's cell and only rows in
    // view have one.
    scrollToRow(ip, TableScrollPosition::None, false);
    auto cell = cellForRow(ip);
    if (!cell) return;
    // The middle of the content view is tapped, as a finger on the row's text would be.
    Rect c = cell->contentView().frame();
    handleTap(ip, {c.midX(), c.midY()});
}

void TableView::tapAccessory(const IndexPath& ip) {
    if (!isValid(ip)) return;
    auto keep = weak_from_this().lock();
    if (auto dl = tableDelegate()) dl->accessoryButtonTapped(*this, ip);
}

// Decides what a tap means, in order: an open delete confirmation, the editing control, the detail
// button, then selection. `inCell` is in the cell's own coordinates.
void TableView::handleTap(const IndexPath& ip, Point inCell) {
    auto keep = weak_from_this().lock();
    auto cell = cellForRow(ip);
    if (!cell) return;
    // While a confirmation is open, a tap either confirms it or closes it and goes no further, so
    // dismissing it does not also select a row.
    if (confirming_) {
        if (*confirming_ == ip && cell->deleteConfirmationRect().contains(inCell)) commitEditing(ip);
        else endSwipeToDelete();
        return;
    }
    if (editing_) {
        Rect e = cell->editingControlRect();
        if (!e.isEmpty() && e.contains(inCell)) {
            CellEditingStyle style = editingStyleForRow(ip);
            // Deleting takes two taps: this one only shows the confirmation. Inserting is carried
            // out at once.
            if (style == CellEditingStyle::Delete) setDeleteShown(ip);
            else if (style == CellEditingStyle::Insert) commitEditing(ip);
            return;
        }
    }
    AccessoryType a = cell->displayedAccessory();
    if ((a == AccessoryType::DetailButton || a == AccessoryType::DetailDisclosureButton) &&
        cell->accessoryRect().inset(-kDetailHitSlop, 0).contains(inCell)) {
        tapAccessory(ip);
        return;
    }
    userSelect(ip);
}

// --- editing ---

void TableView::setEditing(bool editing, bool animated) {
    if (editing == editing_) return;
    auto keep = weak_from_this().lock();
    // Must come before editing_ changes: endSwipeToDelete tells the delegate that the row's
    // editing ended only while the table is not in editing mode.
    if (confirming_ && !editing_) endSwipeToDelete();
    editing_ = editing;
    confirming_.reset();
    for (auto& [ip, cell] : visible_) configureCell(*cell, ip);
    if (editing && !allowsSelectionDuringEditing_ && selected_) deselectRow(*selected_, false);
}

// The data source can rule editing out; otherwise the delegate picks the style. Without a
// delegate, rows that may be edited can be deleted.
CellEditingStyle TableView::editingStyleForRow(const IndexPath& ip) {
    auto ds = dataSource();
    if (!isValid(ip) || (ds && !ds->canEditRow(*this, ip))) return CellEditingStyle::None;
    auto dl = tableDelegate();
    return dl ? dl->editingStyleForRow(*this, ip) : CellEditingStyle::Delete;
}

void TableView::commitEditing(const IndexPath& ip) {
    CellEditingStyle style = editingStyleForRow(ip);
    auto ds = dataSource();
    if (style == CellEditingStyle::None || !ds) return;
    auto keep = weak_from_this().lock();
    // Noted now, since the next line clears confirming_. Only a swiped row was announced with
    // willBeginEditingRow, so only it gets the matching end.
    bool swiped = confirming_ && !editing_;
    // The confirmation is closed before the commit because the data source may delete the row
    // there, after which `ip` would name another row or none.
    setDeleteShown(std::nullopt);
    ds->commitEditingStyle(*this, style, ip);
    if (swiped) {
        if (auto dl = tableDelegate()) dl->didEndEditingRow(*this, ip);
    }
}

// Opens the delete confirmation on one row outside editing mode. It returns false, with nothing
// changed, when the table is being edited, the data source cannot commit, or the row's style is
// not Delete.
bool TableView::beginSwipeToDelete(const IndexPath& ip) {
    auto ds = dataSource();
    if (editing_ || !ds || !ds->supportsCommit() || editingStyleForRow(ip) != CellEditingStyle::Delete) return false;
    // Only one row can be confirming, so the earlier one is closed and reported first.
    if (confirming_) endSwipeToDelete();
    if (auto dl = tableDelegate()) dl->willBeginEditingRow(*this, ip);
    setDeleteShown(ip);
    return true;
}

void TableView::endSwipeToDelete() {
    if (!confirming_) return;
    IndexPath old = *confirming_;
    setDeleteShown(std::nullopt);
    if (!editing_) {
        if (auto dl = tableDelegate()) dl->didEndEditingRow(*this, old);
    }
}

// Moves the confirmation from one row to another, or away when `ip` is empty. A row off screen has
// no cell to tell; configureCell sets the look when it comes into view.
void TableView::setDeleteShown(const std::optional<IndexPath>& ip) {
    if (confirming_) {
        if (auto c = cellForRow(*confirming_)) c->setDeleteConfirmation(false);
    }
    confirming_ = ip;
    if (ip) {
        if (auto c = cellForRow(*ip)) c->setDeleteConfirmation(true);
    }
}

std::optional<IndexPath> TableView::moveRowByUser(const IndexPath& from, const IndexPath& proposed) {
    auto ds = dataSource();
    if (!ds || !isValid(from) || !ds->canMoveRow(*this, from)) return std::nullopt;
    auto clamp = [&](IndexPath ip) {
        ip.section = std::clamp(ip.section, 0L, numberOfSections() - 1);
        // Within its own section the row leaves its place first, so one place fewer is left: with
        // five rows the last index is 4. In another section of five rows, 5 is allowed and appends
        // the row.
        long rows = numberOfRows(ip.section) - (ip.section == from.section ? 1 : 0);
        ip.row = std::clamp(ip.row, 0L, std::max(0L, rows));
        return ip;
    };
    IndexPath target = clamp(proposed);
    // The delegate's answer is brought into range too, as it may name a place that does not exist.
    if (auto dl = tableDelegate()) target = clamp(dl->targetIndexPathForMove(*this, from, target));
    if (target == from) return from;
    auto keep = weak_from_this().lock();
    // The data source moves its data first, because moveRow can apply the change at once and then
    // checks the new counts.
    ds->moveRow(*this, from, target);
    moveRow(from, target);
    return target;
}

// --- scrolling ---

void TableView::scrollToRow(const IndexPath& ip, TableScrollPosition position, bool animated) {
    if (!isValid(ip)) return;
    Rect r = rectForRow(ip);
    Rect b = bounds();
    const EdgeInsets& in = contentInset();
    // The part of the bounds not covered by the insets. With a height of 400 and a top inset of
    // 20, a row ending at 544 placed at the bottom gives y = 544 - 20 - 380 = 144, and the clear
    // area then runs from 164 to 544.
    double visibleTop = b.minY() + in.top, visibleHeight = b.height - in.top - in.bottom;
    double y = b.minY();
    switch (position) {
        case TableScrollPosition::Top: y = r.minY() - in.top; break;
        case TableScrollPosition::Middle: y = r.midY() - in.top - visibleHeight / 2; break;
        case TableScrollPosition::Bottom: y = r.maxY() - in.top - visibleHeight; break;
        case TableScrollPosition::None:
            // With None the table moves only if the row is partly or wholly out of sight, and just
            // far enough to show it.
            if (r.minY() < visibleTop) y = r.minY() - in.top;
            else if (r.maxY() > visibleTop + visibleHeight) y = r.maxY() - in.top - visibleHeight;
            break;
    }
    setContentOffset({b.minX(), y}, animated);
}

void TableView::scrollToNearestSelectedRow(TableScrollPosition position, bool animated) {
    if (selected_) scrollToRow(*selected_, position, animated);
}

// --- touches ---

void TableView::touchesBegan(const TouchSet& touches, const Event&) {
    Point p = touches.anyObject()->locationInView(this);
    pressed_ = indexPathForRowAtPoint(p);
    reordering_.reset();
    if (!pressed_) return;
    auto cell = cellForRow(*pressed_);
    if (!cell) return;
    Point inCell = cell->convertPointFrom(p, this);
    // A touch on the right-hand strip of a movable row starts a reorder. Setting reordering_ also
    // stops the pan from scrolling, and the early return leaves the row without a highlight.
    if (editing_ && cell->showsReorderControl() && inCell.x >= cell->bounds().width - 38) {
        reordering_ = pressed_;
        return;
    }
    bool selectable = editing_ ? allowsSelectionDuringEditing_ : allowsSelection_;
    // A press highlights the row unless it lands on the editing control, which acts by itself
    // without selecting.
    if (selectable && !confirming_ && cell->editingControlRect().isEmpty()) cell->setHighlighted(true);
    else if (selectable && !confirming_ && !cell->editingControlRect().contains(inCell)) cell->setHighlighted(true);
}

// A dragged row is not followed on the way; touchesEnded works out its new place from where the
// finger lifts.
void TableView::touchesMoved(const TouchSet&, const Event&) {}

void TableView::touchesEnded(const TouchSet& touches, const Event&) {
    Point p = touches.anyObject()->locationInView(this);
    // Copied and cleared first, so the touch state is already fresh when the calls below reach the
    // data source or delegate.
    auto pressed = pressed_;
    auto reordering = reordering_;
    pressed_.reset();
    reordering_.reset();
    if (pressed) {
        if (auto c = cellForRow(*pressed)) c->setHighlighted(false);
    }
    if (reordering) {
        // A finger lifted off the rows still gives a place in the row's own section: the start if
        // it is above the row, otherwise the end. The row count is one past the last index, and
        // moveRowByUser brings it into range.
        IndexPath proposed = indexPathForRowAtPoint(p).value_or(
            IndexPath{reordering->section, p.y < rectForRow(*reordering).minY() ? 0L : numberOfRows(reordering->section)});
        moveRowByUser(*reordering, proposed);
        return;
    }
    // A tap outside the rows closes an open delete confirmation.
    if (!pressed) {
        endSwipeToDelete();
        return;
    }
    // Lifting on another row is not a tap on either of them.
    if (indexPathForRowAtPoint(p) != pressed) return;
    auto cell = cellForRow(*pressed);
    if (!cell) return;
    handleTap(*pressed, cell->convertPointFrom(p, this));
}

// Drops the press without a tap or a move, leaving the row unhighlighted.
void TableView::touchesCancelled(const TouchSet&, const Event&) {
    if (pressed_) {
        if (auto c = cellForRow(*pressed_)) c->setHighlighted(false);
    }
    pressed_.reset();
    reordering_.reset();
}

bool TableView::keyDown(const KeyEvent& event) {
    // A page is the height left between the insets, so PageDown brings up what lay just below the
    // clear area. The arrow keys step by the table's common row height, even where the delegate
    // gives rows other heights.
    double page = bounds().height - contentInset().top - contentInset().bottom;
    double dy = 0;
    switch (event.key) {
        case Key::Up: dy = -rowHeight_; break;
        case Key::Down: dy = rowHeight_; break;
        case Key::PageUp: dy = -page; break;
        case Key::PageDown: dy = page; break;
        default: return ScrollView::keyDown(event);
    }
    setContentOffset({contentOffset().x, contentOffset().y + dy});
    return true;
}

}  // namespace platform::ui
