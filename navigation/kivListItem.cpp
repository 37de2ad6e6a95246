/*
 * Loads the outline list's rows from the database and shapes them into the lists a screen can
 * show. The loaders go through runRows, which steps a held statement, turns result rows into
 * items, lets a ListFlattener set order and depth, then attaches the work assignments from a
 * second query. The statements carry no ORDER BY, so display order rests on the flattener.
 * diagrammList and resourceList load the complete list first and cut it down afterwards, changing
 * levels and flags on freshly made rows.
 */
#include "navigation/kivListItem.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/AppDelegate_Base.h"
#include "core/RowSupport.h"
#include "navigation/ListFlattener.h"
#include "platform/foundation/database/HeldStatement.h"

namespace kivlistitem {

// Every object row but the diagrams' own.
const std::string kRowsSql =
    "SELECT object_id,kiv_type,diagramm_id,name,description,object_flags,drilldown_id,rect_x,rect_y,timing,"
    "r.start_date,r.end_date,r.progress,r.timing_flags,plan_timing,p.start_date,p.end_date,p.progress,"
    "p.timing_flags FROM kiv_object left outer join kiv_timing r on timing=r.timing_id left outer join "
    "kiv_timing p on plan_timing=p.timing_id WHERE kiv_type!=" + std::to_string(ObjectTypeDiagram);

// Built on first use and kept for later calls. The text of kRowsSql already ends in a WHERE
// clause, so the narrower statements append their conditions with "and".
platform::HeldStatement& allStatement() {
    static platform::HeldStatement held(kRowsSql);
    return held;
}
platform::HeldStatement& mainStatement() {
    static platform::HeldStatement held(kRowsSql + " and drilldown_id!=0");
    return held;
}
platform::HeldStatement& briefStatement() {
    // An object without a timing row has nulls on the left-joined side, and a comparison with null
    // is not true, so only unfinished, unstopped timings pass.
    static platform::HeldStatement held(kRowsSql +
                                        " and timing!=0 and r.progress<1 and r.timing_flags&1==0");
    return held;
}
platform::HeldStatement& assignmentsStatement() {
    static platform::HeldStatement held(
        "SELECT ol_object_id,linked_id,ol_int_parm,ol_float_parm,link_subtype FROM kiv_object_link l WHERE "
        "link_type=1");
    return held;
}

OptDate dateColumn(const platform::Statement& st, int column) {
    double v = st.columnDouble(column);
    if (v == 0) return std::nullopt;
    return v;
}

// Runs one row query and flattens its rows; a failed prepare or step is reported and ends
// the rows read so far.
kivListItem::List runRows(platform::HeldStatement& held, bool userGuideFilter) {
    kivListItem::List out;
    platform::Database* db = rowsupport::database();
    if (db == nullptr) return out;
    auto delegate = AppDelegate_Base::sharedDelegate();
    // Guide rows stay only when the delegate exists and asks for them; with no delegate they are
    // dropped.
    bool hideGuide = userGuideFilter && !(delegate && delegate->isUserGuideInLists());
    {
        // The enclosing block ends this use before addAssignmentsTo starts one of its own on the
        // same database.
        auto use = held.use(*db);
        if (!use) {
            rowsupport::reportPrepareFailure(use);
            return out;
        }
        ListFlattener rows;
        platform::SqlResult last = use->step();
        while (last.isRow()) {
            auto item = kivListItem::loadFrom(&*use);
            if (!(hideGuide && (item->flags & kivListItem::kSystemObject))) rows.add(item);
            last = use->step();
        }
        rowsupport::endOfRows(last);
        out = rows.take();
    }
    kivListItem::addAssignmentsTo(out);
    return out;
}

// Level-1 rows that open a diagram collapse; deeper rows hide.
void foldBelowFirstLevel(kivListItem::List& list) {
    for (auto& r : list) {
        if (r->indentLevel == 1 && r->opensDiagramm()) r->flags |= kivListItem::kCollapsed;
        if (r->indentLevel >= 2) r->flags |= kivListItem::kHidden;
    }
}

// -1 / 1 by the timing ordering, 0 when it does not decide.
int compareTiming(uint64_t idA, float progA, const OptDate& sA, const OptDate& eA, uint64_t idB, float progB,
                  const OptDate& sB, const OptDate& eB) {
    // A row with a timing goes before one without, and an unfinished one before a finished one,
    // whatever the dates. Dates count only when both rows have a start; ends then break a tie
    // between equal starts.
    bool hasA = idA != 0, hasB = idB != 0;
    if (hasA != hasB) return hasA ? -1 : 1;
    if (!hasA) return 0;
    bool finA = progA == 1.0f, finB = progB == 1.0f;
    if (finA != finB) return finA ? -1 : 1;
    if (sA && sB) {
        if (*sA != *sB) return *sA < *sB ? -1 : 1;
        if (eA && eB && *eA != *eB) return *eA < *eB ? -1 : 1;
    }
    return 0;
}

}  // namespace kivlistitem

// The column numbers follow the select list of kRowsSql: 0 to 8 are the object's own, 9 to 13 the
// real timing's identifier and values, 14 to 18 the plan's.
kivListItem::Item kivListItem::loadFrom(platform::Statement* st) {
    if (st == nullptr) return nullptr;
    auto r = std::make_shared<kivListItem>();
    // Identifiers and flags are 64-bit columns: read them whole.
    r->kivID = static_cast<uint64_t>(st->columnInt64(0));
    r->kivType = static_cast<int32_t>(st->columnInt64(1));
    r->diagrammID = static_cast<uint64_t>(st->columnInt64(2));
    r->name = st->columnText(3).value_or("");
    r->description = st->columnText(4).value_or("");
    // The display bits add up to 23, so a stored 133 (128 + 4 + 1) is kept as 128 and the row
    // starts out visible and unmarked.
    r->flags = st->columnInt64(5) & ~kDisplayBits;
    r->drillDownID = static_cast<uint64_t>(st->columnInt64(6));
    r->point = {st->columnDouble(7), st->columnDouble(8)};
    r->timingID = static_cast<uint64_t>(st->columnInt64(9));
    r->start = kivlistitem::dateColumn(*st, 10);
    r->end = kivlistitem::dateColumn(*st, 11);
    r->progress = static_cast<float>(st->columnDouble(12));
    r->isStopped = (st->columnInt64(13) & 1) != 0;
    r->planTimingID = static_cast<uint64_t>(st->columnInt64(14));
    r->planStart = kivlistitem::dateColumn(*st, 15);
    r->planEnd = kivlistitem::dateColumn(*st, 16);
    r->planProgress = static_cast<float>(st->columnDouble(17));
    r->isPlanStopped = (st->columnInt64(18) & 1) != 0;
    return r;
}

// ListSiblingSummary mirrors these steps to pass whole blocks of siblings: change both together.
int kivListItem::compare(const kivListItem& b) const {
    if (diagrammID != b.diagrammID) return diagrammID < b.diagrammID ? -1 : 1;
    if (int c = kivlistitem::compareTiming(timingID, progress, start, end, b.timingID, b.progress, b.start, b.end))
        return c;
    if (int c = kivlistitem::compareTiming(planTimingID, planProgress, planStart, planEnd, b.planTimingID,
                                           b.planProgress, b.planStart, b.planEnd))
        return c;
    // Heights less than 100 apart count as one line and read left to right: y 40 and 120 are
    // ordered by x, y 40 and 140 by y. Equal x gives 1 whichever row is asked.
    if (std::fabs(point.y - b.point.y) < 100) return point.x < b.point.x ? -1 : 1;
    return point.y < b.point.y ? -1 : 1;
}

void kivListItem::addItem(const Item& r, List& a) {
    ListFlattener rows(a);
    rows.add(r);
    a = rows.take();
}

// The count rises together with the vector, so readers can use it as the bound when indexing
// workResources. Identifier 0 means no resource, and an eleventh entry is dropped silently.
void kivListItem::addWorkResource(const Assignment& entry) {
    if (entry.workResource == 0 || workResourcesCount >= static_cast<int64_t>(kMaxWorkResources)) return;
    workResources.push_back(entry);
    ++workResourcesCount;
}

kivListItem::Item kivListItem::itemFrom(const List& list, uint64_t kivID) {
    for (const auto& r : list) {
        if (r->kivID == kivID) return r;
    }
    return nullptr;
}

void kivListItem::addAssignmentsTo(List& list) {
    platform::Database* db = rowsupport::database();
    if (db == nullptr) return;
    auto use = kivlistitem::assignmentsStatement().use(*db);
    if (!use) {
        rowsupport::reportPrepareFailure(use);
        return;
    }
    // The assignments, few next to the rows, by object in the order they are read; then one
    // walk hands each object's assignments to its first row, as itemFrom finds it.
    std::unordered_map<uint64_t, std::vector<Assignment>> byObject;
    platform::SqlResult last = use->step();
    while (last.isRow()) {
        Assignment e;
        e.workResource = use->columnInt64(1);
        e.addType = use->columnInt64(2);
        e.units = static_cast<float>(use->columnDouble(3));
        e.originType = use->columnInt64(4);
        byObject[static_cast<uint64_t>(use->columnInt64(0))].push_back(e);
        last = use->step();
    }
    rowsupport::endOfRows(last);
    // Erasing a group once it is handed out keeps a second row of the same object without
    // assignments, and lets the loop end as soon as no groups are left.
    for (size_t i = 0; i < list.size() && !byObject.empty(); ++i) {
        auto found = byObject.find(list[i]->kivID);
        if (found == byObject.end()) continue;
        for (const Assignment& e : found->second) list[i]->addWorkResource(e);
        byObject.erase(found);
    }
}

const char* kivListItem::rowsSql() { return kivlistitem::kRowsSql.c_str(); }

kivListItem::List kivListItem::allList() { return kivlistitem::runRows(kivlistitem::allStatement(), true); }

kivListItem::List kivListItem::briefList() { return kivlistitem::runRows(kivlistitem::briefStatement(), true); }

kivListItem::List kivListItem::mainList() { return kivlistitem::runRows(kivlistitem::mainStatement(), false); }

kivListItem::List kivListItem::diagrammList(uint64_t d) {
    List all = allList();
    if (d == 1) {
        kivlistitem::foldBelowFirstLevel(all);
        return all;
    }
    List out;
    auto p = std::find_if(all.begin(), all.end(), [&](const Item& x) { return x->drillDownID == d; });
    if (p == all.end()) return out;
    const Item parent = *p;
    out.push_back(parent);
    auto first = std::find_if(all.begin(), all.end(), [&](const Item& x) { return x->diagrammID == d; });
    if (first != all.end()) {
        // The diagram's rows need not sit right under this parent, so their levels are moved to
        // fit. With the parent at level 2 and the first row at level 1, the shift is 2 + 1 - 1 = 2
        // and the row lands on 3.
        const int64_t shift = parent->indentLevel + 1 - (*first)->indentLevel;
        for (auto it = first; it != all.end(); ++it) {
            // The subtree ends where a shifted level is back at the parent's or shallower. Meeting
            // the parent itself also ends it, since it is already in the result and must not be
            // shifted.
            if ((*it)->indentLevel + shift <= parent->indentLevel || *it == parent) break;
            (*it)->indentLevel += shift;
            out.push_back(*it);
        }
    }
    // Read before the loop because the parent is the first row of out: its level becomes 0 in the
    // first step, and subtracting that would leave the others unchanged.
    const int64_t base = parent->indentLevel;
    for (auto& r : out) r->indentLevel -= base;
    // Folding tests for levels 1 and 2, so it has to come after the parent was brought to level 0.
    kivlistitem::foldBelowFirstLevel(out);
    return out;
}

// Marks each assigned row and its ancestors (at each shallower level, the nearest row above),
// then keeps the marked rows. The nearest shallower row above every row comes from one pass
// with a stack of open levels; a chain stops at a row already marked, whose own chain is.
kivListItem::List kivListItem::resourceList(int64_t w) {
    List all = allList();
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<size_t> above(all.size(), kNone);
    std::vector<size_t> open;
    // For rows at levels 0, 1, 2, 1 the indexes found are none, 0, 1, 0: the last row pops rows 2
    // and 1 before it looks up its own parent.
    for (size_t i = 0; i < all.size(); ++i) {
        while (!open.empty() && all[open.back()]->indentLevel >= all[i]->indentLevel) open.pop_back();
        if (!open.empty()) above[i] = open.back();
        open.push_back(i);
    }
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& r = *all[i];
        bool assigned = std::any_of(r.workResources.begin(), r.workResources.begin() + r.workResourcesCount,
                                    [&](const Assignment& e) { return e.workResource == w; });
        if (!assigned) continue;
        all[i]->flags |= kFound;
        for (size_t k = above[i]; k != kNone && (all[k]->flags & kFound) == 0; k = above[k]) all[k]->flags |= kFound;
    }
    // Removal keeps order and levels, and as the ancestors are marked too, no kept row loses its
    // parent.
    std::erase_if(all, [](const Item& x) { return (x->flags & kFound) == 0; });
    return all;
}
