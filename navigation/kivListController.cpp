/*
 * Keeps the outline list's rows and decides which of them show. Setting a mode takes a fresh
 * snapshot of rows, numbers them and derives the time range they share; the brief filter, the
 * search and the collapse state then only change flag bits on those rows. Each such change
 * rebuilds the visible rows before the table is reloaded, because row numbers from the table index
 * that list. Typing goes through a single delayed timer, and running the search at once cancels
 * it.
 */
#include "navigation/kivListController.h"

#include <algorithm>
#include <cctype>

#include "core/kivDiagramm.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/time/Clock.h"

namespace kivlistcontroller {

std::string lowered(std::string s) {
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Whether `text` holds `lowered` (already lower case), ignoring case, without a lowered copy
// of every row's texts on each search.
bool containsLowered(const std::string& text, const std::string& lowered) {
    auto at = std::search(text.begin(), text.end(), lowered.begin(), lowered.end(), [](char a, char b) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(a))) == b;
    });
    // An empty needle is found at the start of the text, which in an empty text is also its end;
    // the second test makes that case count as a match.
    return at != text.end() || lowered.empty();
}

// Found outweighs both other bits, so a search hit shows even inside a collapsed branch.
bool isVisible(const kivListItem& r) {
    return (r.flags & (kivListItem::kFiltered | kivListItem::kHidden)) == 0 || (r.flags & kivListItem::kFound) != 0;
}

}  // namespace kivlistcontroller

kivListController::kivListController(std::weak_ptr<kivListDelegate> delegate, int32_t mode)
    : TableViewController(platform::ui::TableViewStyle::Plain), delegate_(std::move(delegate)) {
    setPreferredContentSize({400, 460});
    // The mode must be set before the bar is built, since the bar's controls are chosen from it.
    // The reload inside does nothing until the view is loaded.
    setMode(mode);
    setUpNavigationBar();
}

// The timer's callback points at this screen: it must not outlive it.
kivListController::~kivListController() {
    if (searchDelay_) searchDelay_->invalidate();
}

void kivListController::setMode(int32_t mode) {
    mode_ = mode;
    auto d = delegate_.lock();
    switch (mode) {
    case kModeAll:
    case kModeProxyMaster: list_ = kivListItem::allList(); break;
    case kModeDiagramm: {
        auto open = d ? d->openDiagramm() : nullptr;
        list_ = open ? kivListItem::diagrammList(open->kivID()) : kivListItem::List{};
        break;
    }
    case kModeDrillDown:
    case kModeMoveFolder: list_ = kivListItem::mainList(); break;
    case kModeAssignments: list_ = kivListItem::resourceList(d ? static_cast<int64_t>(d->listKivID()) : 0); break;
    default: list_ = kivListItem::briefList(); break;
    }
    // 0 stands for "no date seen yet" in both bounds.
    startOfRange_ = endOfRange_ = 0;
    for (size_t i = 0; i < list_.size(); ++i) {
        auto& r = *list_[i];
        // switchItem uses this number to find a tapped row directly, so it must equal the position
        // in the list.
        r.index = static_cast<int64_t>(i);
        for (const OptDate& t : {r.start, r.end, r.planStart, r.planEnd}) {
            if (!t) continue;
            if (startOfRange_ == 0 || *t < startOfRange_) startOfRange_ = *t;
            if (endOfRange_ == 0 || *t > endOfRange_) endOfRange_ = *t;
        }
    }
    // The margin keeps the range from being empty: rows sharing one single time still get 10
    // units, and a list without dates gets 0 to 10.
    endOfRange_ += 10;
    filter();
    reloadTable();
}

void kivListController::listModeChange(int segment) {
    // In this mode the segments only switch the brief filter over the same snapshot; in the others
    // they load another list.
    if (mode_ == kModeAssignments) {
        isBriefFilter_ = segment == 0;
        filter();
        reloadRows();
        return;
    }
    setMode(segment == 0 ? kModeBrief : segment == 1 ? kModeDiagramm : kModeAll);
}

int kivListController::selectedSegment() const {
    if (mode_ == kModeAssignments) return isBriefFilter_ ? 0 : 1;
    return mode_ == kModeDiagramm ? 1 : mode_ == kModeAll ? 2 : 0;
}

void kivListController::setSearchText(std::string text) {
    searchText_ = std::move(text);
    // Text that came from the bar itself is not written back to it.
    if (searchBar_ && searchBar_->text() != searchText_) searchBar_->setText(searchText_);
    const double due = platform::Clock::now() + kSearchDelay;
    // A waiting timer is moved, not replaced: changes at 10.0 and 10.4 give one search at 11.9.
    if (searchDelay_ && searchDelay_->isValid()) {
        searchDelay_->setFireDate(due);
        return;
    }
    searchDelay_ = platform::Timer::scheduledAt(due, 0, false, [this](platform::Timer&) { searchNow(); });
}

std::optional<double> kivListController::searchDeadline() const {
    if (searchDelay_ && searchDelay_->isValid()) return searchDelay_->fireDate();
    return std::nullopt;
}

void kivListController::searchNow() {
    if (searchDelay_) {
        // Moving the pointer out leaves the member empty, so no deadline is reported and the next
        // change starts a new timer.
        auto timer = std::move(searchDelay_);
        timer->invalidate();  // this may release the callback that called us: nothing of it is used after
    }
    filter();
    reloadRows();
}

// Recomputes the filtered and found bits from scratch and leaves the collapse bits alone, so
// clearing the search brings back the outline as it was folded.
void kivListController::filter() {
    const std::string needle = kivlistcontroller::lowered(searchText_);
    for (auto& item : list_) {
        auto& r = *item;
        r.flags &= ~(kivListItem::kFiltered | kivListItem::kFound);
        if (isBriefFilter_) {
            // A row counts as running when either its real or its planned times have a start, no
            // end and no stop; one of the two is enough.
            const bool realRuns = !r.isStopped && r.start && !r.end;
            const bool planRuns = !r.isPlanStopped && r.planStart && !r.planEnd;
            if (!realRuns && !planRuns) {
                r.flags |= kivListItem::kFiltered;
                // Skipping the search here means a row the brief filter rejects cannot come back
                // as a hit.
                continue;
            }
        }
        if (needle.empty()) continue;
        r.flags |= kivListItem::kFiltered;
        if (kivlistcontroller::containsLowered(r.name, needle) ||
            kivlistcontroller::containsLowered(r.description, needle)) {
            r.flags &= ~kivListItem::kFiltered;
            r.flags |= kivListItem::kFound;
        }
    }
    refreshVisible();
}

void kivListController::switchItem(const kivListItem::Item& item) {
    // A row's index is its place in the list: no search through all rows for a tap.
    auto at = list_.end();
    // The index is trusted only if that place still holds this very item; one from an earlier
    // snapshot falls through to the search and is then ignored.
    if (item && item->index >= 0 && static_cast<size_t>(item->index) < list_.size() &&
        list_[static_cast<size_t>(item->index)] == item) {
        at = list_.begin() + static_cast<std::ptrdiff_t>(item->index);
    } else {
        at = std::find(list_.begin(), list_.end(), item);
    }
    if (at == list_.end()) return;
    auto& r = **at;
    r.flags ^= kivListItem::kCollapsed;
    const bool expanded = (r.flags & kivListItem::kCollapsed) == 0;
    // A branch is the unbroken run of deeper rows after its parent. With levels 0, 1, 2, 1,
    // collapsing the first row hides the other three; expanding it shows the two at level 1,
    // marked collapsed, and keeps the level 2 row hidden. Expanding thus opens one level at a
    // time.
    for (auto it = at + 1; it != list_.end() && (*it)->indentLevel > r.indentLevel; ++it) {
        auto& c = **it;
        if (!expanded) {
            c.flags |= kivListItem::kHidden;
        } else if (c.indentLevel == r.indentLevel + 1) {
            c.flags = (c.flags | kivListItem::kCollapsed) & ~kivListItem::kHidden;
        } else {
            c.flags = (c.flags & ~kivListItem::kCollapsed) | kivListItem::kHidden;
        }
    }
    refreshVisible();
    reloadTable();
}

void kivListController::expandAll() {
    for (auto& r : list_) r->flags &= ~(kivListItem::kCollapsed | kivListItem::kHidden);
    refreshVisible();
    reloadTable();
}

void kivListController::collapseAll() {
    for (auto& r : list_) {
        r->flags |= kivListItem::kCollapsed;
        // Only top-level rows stay in view, apart from search hits.
        if (r->indentLevel != 0) r->flags |= kivListItem::kHidden;
    }
    refreshVisible();
    reloadTable();
}

void kivListController::refreshVisible() {
    visible_.clear();
    for (const auto& r : list_) {
        if (kivlistcontroller::isVisible(*r)) visible_.push_back(r);
    }
}

int64_t kivListController::itemsCount() const { return static_cast<int64_t>(visible_.size()); }

kivListItem::Item kivListController::itemForRow(int64_t row) const {
    if (row < 0 || row >= static_cast<int64_t>(visible_.size())) return nullptr;
    return visible_[static_cast<size_t>(row)];
}

void kivListController::selectRow(int64_t row) {
    auto item = itemForRow(row);
    auto d = delegate_.lock();
    if (item && d) d->selectedItem(*item);
}

void kivListController::selectFirstRow() {
    auto d = delegate_.lock();
    // The default-constructed row is the delegate's sign that no listed row was chosen.
    if ((mode_ == kModeDrillDown || mode_ == kModeMoveFolder) && d) d->selectedItem(kivListItem());
}

void kivListController::markOpenDiagramm(kivListItem& item) const {
    auto d = delegate_.lock();
    auto open = d ? d->openDiagramm() : nullptr;
    // Id 0 is ruled out, or every row whose drillDownID is 0 would be marked. The assignment also
    // clears a mark left from before.
    item.isOpenDiagramm = open && open->kivID() != 0 && item.drillDownID == open->kivID();
}
