// The outline's flattening against a reference: the first, plainly quadratic form of it (one
// walk of the array from the top for every row, a linear search for every assignment, a walk
// backwards for every assigned row), kept here only to prove that the fast one builds the
// same rows, in the same order, with the same levels, flags and assignments. (The sibling
// order, `compare`, and the subtree of one diagram are unchanged and shared.) Random stores
// cover late parents, deep chains in reverse, orphans, loops of drill-downs, rows of no
// diagram, objects opening their own diagram, both load orders, and a work resource's objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "navigation/ListFlattener.h"
#include "navigation/ListSiblingSummary.h"
#include "navigation/kivListItem.h"
#include "platform/foundation/database/Statement.h"
#include "tests/core/CoreTestSupport.h"

namespace listflatteningtest {

using Item = kivListItem::Item;
using List = kivListItem::List;

// ---- the reference ----

void refAddItem(const Item& r, List& a) {
    r->indentLevel = -1;
    size_t at = a.size();
    for (size_t i = 0; i < a.size(); ++i) {
        const auto& o = a[i];
        if (r->indentLevel >= 1 && r->indentLevel >= o->indentLevel && o->diagrammID != r->diagrammID) {
            at = i;
            break;
        }
        if (o->drillDownID == r->diagrammID) {
            r->indentLevel = o->indentLevel + 1;
            continue;
        }
        if (o->diagrammID == r->diagrammID && o->compare(*r) == 1) {
            r->indentLevel = o->indentLevel;
            at = i;
            break;
        }
    }
    if (r->indentLevel < 0) r->indentLevel = 0;
    a.insert(a.begin() + static_cast<std::ptrdiff_t>(at), r);
    if (!r->opensDiagramm() || r->drillDownID == r->diagrammID) return;
    const uint64_t d = r->drillDownID;
    auto first = std::find_if(a.begin(), a.end(), [&](const Item& x) { return x->diagrammID == d; });
    if (first == a.end()) return;
    const int64_t base = (*first)->indentLevel;
    const int64_t shift = r->indentLevel + 1 - base;
    List run, rest;
    for (size_t i = 0; i < a.size();) {
        const auto& x = a[i];
        if (x != r && x->diagrammID == d && x->indentLevel == base) {
            run.push_back(x);
            size_t k = i + 1;
            while (k < a.size() && a[k]->indentLevel > base && a[k] != r) run.push_back(a[k++]);
            i = k;
        } else {
            rest.push_back(x);
            ++i;
        }
    }
    if (std::find(run.begin(), run.end(), r) != run.end()) return;
    for (auto& x : run) x->indentLevel += shift;
    auto pos = std::find(rest.begin(), rest.end(), r) + 1;
    rest.insert(pos, run.begin(), run.end());
    a = std::move(rest);
}

Item refItemFrom(const List& list, uint64_t kivID) {
    for (const auto& r : list) {
        if (r->kivID == kivID) return r;
    }
    return nullptr;
}

void refAddAssignments(platform::Database& db, List& list) {
    auto st = db.prepare("SELECT ol_object_id,linked_id,ol_int_parm,ol_float_parm,link_subtype FROM kiv_object_link l "
                         "WHERE link_type=1");
    while (st.step().isRow()) {
        if (auto row = refItemFrom(list, static_cast<uint64_t>(st.columnInt64(0)))) {
            kivListItem::Assignment e;
            e.workResource = st.columnInt64(1);
            e.addType = st.columnInt64(2);
            e.units = static_cast<float>(st.columnDouble(3));
            e.originType = st.columnInt64(4);
            row->addWorkResource(e);
        }
    }
}

List refRows(platform::Database& db, const std::string& condition, bool hideGuide) {
    List out;
    auto st = db.prepare(std::string(kivListItem::rowsSql()) + condition);
    while (st.step().isRow()) {
        auto item = kivListItem::loadFrom(&st);
        if (!(hideGuide && (item->flags & kivListItem::kSystemObject))) refAddItem(item, out);
    }
    refAddAssignments(db, out);
    return out;
}

List refResourceList(List all, int64_t w) {
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& r = *all[i];
        bool assigned = std::any_of(r.workResources.begin(), r.workResources.begin() + r.workResourcesCount,
                                    [&](const kivListItem::Assignment& e) { return e.workResource == w; });
        if (!assigned) continue;
        all[i]->flags |= kivListItem::kFound;
        int64_t level = r.indentLevel;
        for (size_t k = i; k-- > 0 && level > 0;) {
            if (all[k]->indentLevel < level) {
                all[k]->flags |= kivListItem::kFound;
                level = all[k]->indentLevel;
            }
        }
    }
    std::erase_if(all, [](const Item& x) { return (x->flags & kivListItem::kFound) == 0; });
    return all;
}

// ---- random stores ----

struct Spec {
    int64_t id = 0;
    int64_t diagramm = 1;
    int64_t drillDown = 0;
    double x = 0, y = 0;
    int64_t flags = 0;
    // Real and plan timing: present, start, end (0 none), progress, stopped.
    bool real = false, plan = false;
    double start = 0, end = 0, progress = 0, planStart = 0, planEnd = 0, planProgress = 0;
    bool stopped = false, planStopped = false;
    std::vector<int64_t> resources;
};

enum class Kind { TreeParentsFirst, TreeParentsLast, TreeShuffled, ChainReversed, Tangle, TreeWithLoops };
constexpr Kind kKinds[] = {Kind::TreeParentsFirst, Kind::TreeParentsLast, Kind::TreeShuffled,
                           Kind::ChainReversed,    Kind::Tangle,          Kind::TreeWithLoops};
constexpr int kKindCount = static_cast<int>(std::size(kKinds));

const char* kindName(Kind k) {
    switch (k) {
    case Kind::TreeParentsFirst: return "tree, parents first";
    case Kind::TreeParentsLast: return "tree, parents last";
    case Kind::TreeShuffled: return "tree, shuffled";
    case Kind::ChainReversed: return "deep chain, reversed";
    case Kind::TreeWithLoops: return "tree with a few openers of other diagrams (loops), in load order";
    default: return "tangle (loops, shared and own diagrams, rows of no diagram)";
    }
}

// Objects in load order. Coordinates and dates come from small sets, so ties, equal starts
// and the 100-point band (which makes the sibling order non-transitive) all occur.
std::vector<Spec> randomStore(std::mt19937& rng, Kind kind, int objects, int diagrams) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto chance = [&](int percent) { return pick(1, 100) <= percent; };
    std::vector<Spec> out(static_cast<size_t>(objects));
    // Where each diagram's opener lives (tree and chain kinds): diagram d > 1 is opened from
    // an earlier one.
    std::vector<int> home(static_cast<size_t>(diagrams) + 2, 0);
    for (int d = 2; d <= diagrams; ++d) home[static_cast<size_t>(d)] = kind == Kind::ChainReversed ? d - 1 : pick(1, d - 1);
    for (auto& s : out) {
        s.diagramm = pick(1, diagrams);
        s.x = 60.0 * pick(0, 6);
        s.y = 45.0 * pick(0, 8);
        if (chance(8)) s.flags = kivListItem::kSystemObject;
        if (chance(10)) s.flags |= 1 | 4 | 16 | 512;
        if (chance(35)) {
            s.real = true;
            s.start = chance(85) ? coretest::kNow - 3600.0 * pick(0, 5) : 0;
            s.end = chance(40) ? coretest::kNow + 3600.0 * pick(0, 3) : 0;
            s.progress = chance(30) ? 1.0 : 0.25 * pick(0, 3);
            s.stopped = chance(20);
        }
        if (chance(30)) {
            s.plan = true;
            s.planStart = chance(85) ? coretest::kNow - 3600.0 * pick(0, 5) : 0;
            s.planEnd = chance(50) ? coretest::kNow + 3600.0 * pick(0, 3) : 0;
            s.planProgress = chance(30) ? 1.0 : 0.5 * pick(0, 1);
            s.planStopped = chance(20);
        }
        const int count = chance(60) ? 0 : pick(1, chance(10) ? 12 : 3);
        for (int i = 0; i < count; ++i) s.resources.push_back(pick(0, 4));
    }
    if (kind == Kind::Tangle) {
        for (auto& s : out) {
            if (chance(5)) s.diagramm = 0;
            if (chance(35)) s.drillDown = chance(10) ? s.diagramm : pick(1, diagrams + 1);
        }
    } else {
        // One opener per diagram, in the diagram its tree puts it in.
        for (int d = 2; d <= diagrams && !out.empty(); ++d) {
            std::vector<size_t> candidates;
            for (size_t i = 0; i < out.size(); ++i) {
                if (out[i].drillDown == 0) candidates.push_back(i);
            }
            if (candidates.empty()) break;
            auto& opener = out[candidates[static_cast<size_t>(pick(0, static_cast<int>(candidates.size()) - 1))]];
            opener.diagramm = home[static_cast<size_t>(d)];
            opener.drillDown = d;
        }
        // The depth of each diagram orders the loads.
        std::vector<int> depth(static_cast<size_t>(diagrams) + 2, 0);
        for (int d = 2; d <= diagrams; ++d) depth[static_cast<size_t>(d)] = depth[static_cast<size_t>(home[static_cast<size_t>(d)])] + 1;
        std::shuffle(out.begin(), out.end(), rng);
        if (kind == Kind::TreeWithLoops) {
            for (auto& s : out) {
                if (s.drillDown == 0 && chance(3)) s.drillDown = pick(1, diagrams);
            }
        }
        if (kind != Kind::TreeShuffled && kind != Kind::TreeWithLoops) {
            std::stable_sort(out.begin(), out.end(), [&](const Spec& a, const Spec& b) {
                return depth[static_cast<size_t>(a.diagramm)] < depth[static_cast<size_t>(b.diagramm)];
            });
            if (kind != Kind::TreeParentsFirst) std::reverse(out.begin(), out.end());
        }
    }
    if (kind == Kind::Tangle) std::shuffle(out.begin(), out.end(), rng);
    return out;
}

Item itemOf(const Spec& s) {
    auto r = std::make_shared<kivListItem>(static_cast<uint64_t>(s.id), static_cast<uint64_t>(s.diagramm),
                                           static_cast<uint64_t>(s.drillDown));
    r->name = "o" + std::to_string(s.id);
    r->point = {s.x, s.y};
    if (s.real) {
        r->timingID = static_cast<uint64_t>(s.id) * 2;
        if (s.start != 0) r->start = s.start;
        if (s.end != 0) r->end = s.end;
        r->progress = static_cast<float>(s.progress);
    }
    if (s.plan) {
        r->planTimingID = static_cast<uint64_t>(s.id) * 2 + 1;
        if (s.planStart != 0) r->planStart = s.planStart;
        if (s.planEnd != 0) r->planEnd = s.planEnd;
        r->planProgress = static_cast<float>(s.planProgress);
    }
    return r;
}

// One line per row: identifier, level, flags and assignments.
std::vector<std::string> rowsOf(const List& list) {
    std::vector<std::string> out;
    out.reserve(list.size());
    for (const auto& r : list) {
        std::string line = std::to_string(r->kivID) + " level " + std::to_string(r->indentLevel) + " flags " +
                           std::to_string(r->flags) + " index " + std::to_string(r->index);
        for (int64_t i = 0; i < r->workResourcesCount; ++i) {
            const auto& e = r->workResources[static_cast<size_t>(i)];
            line += " [" + std::to_string(e.workResource) + " " + std::to_string(e.addType) + " " +
                    std::to_string(e.units) + " " + std::to_string(e.originType) + "]";
        }
        out.push_back(std::move(line));
    }
    return out;
}

// Each row added to both, as the loaders do, and compared at the end.
TEST(ListFlatteningTest, MatchesTheReferenceOnRandomRows) {
    std::mt19937 rng(20261215);
    for (int round = 0; round < 436; ++round) {
        const Kind kind = kKinds[round % kKindCount];
        // Small stores, then larger ones whose diagrams fill many blocks of siblings.
        const int diagrams = round < 400 ? 1 + static_cast<int>(rng() % 9) : 1 + static_cast<int>(rng() % 3);
        const int objects = 1 + static_cast<int>(rng() % (round < 350 ? 40 : round < 400 ? 400 : 1500));
        auto specs = randomStore(rng, kind, objects, diagrams);
        List reference, fast;
        ListFlattener flattener;
        for (size_t i = 0; i < specs.size(); ++i) {
            specs[i].id = static_cast<int64_t>(i) + 10;
            refAddItem(itemOf(specs[i]), reference);
            flattener.add(itemOf(specs[i]));
        }
        fast = flattener.take();
        ASSERT_EQ(rowsOf(fast), rowsOf(reference)) << kindName(kind) << ", round " << round;
    }
}

// The summary may only rule out what compare rules out: whenever some row sorts after R, the
// summary of those rows must say so.
TEST(ListFlatteningTest, SiblingSummaryNeverRulesOutALaterSibling) {
    std::mt19937 rng(4242);
    int ruledOut = 0;
    for (int round = 0; round < 3000; ++round) {
        auto specs = randomStore(rng, Kind::TreeShuffled, 1 + static_cast<int>(rng() % 6), 1);
        for (auto& s : specs) s.id = 10 + static_cast<int64_t>(&s - specs.data());
        auto probe = randomStore(rng, Kind::TreeShuffled, 1, 1).front();
        probe.id = 1;
        const Item r = itemOf(probe);
        ListSiblingSummary summary;
        bool someFollows = false;
        for (const auto& s : specs) {
            const Item o = itemOf(s);
            summary.add(*o);
            someFollows = someFollows || o->compare(*r) == 1;
        }
        if (someFollows) {
            ASSERT_TRUE(summary.mayFollow(*r)) << "round " << round;
        } else if (!summary.mayFollow(*r)) {
            ++ruledOut;
        }
    }
    EXPECT_GT(ruledOut, 300);  // and it does rule out a good share
}

// kivListItem::addItem on its own: one row into an array already in display order.
TEST(ListFlatteningTest, AddItemIntoAnOrderedArrayMatchesTheReference) {
    std::mt19937 rng(66);
    for (int round = 0; round < 100; ++round) {
        const Kind kind = kKinds[round % kKindCount];
        auto specs = randomStore(rng, kind, 1 + static_cast<int>(rng() % 30), 1 + static_cast<int>(rng() % 6));
        List reference, fast;
        for (size_t i = 0; i < specs.size(); ++i) {
            specs[i].id = static_cast<int64_t>(i) + 10;
            refAddItem(itemOf(specs[i]), reference);
            kivListItem::addItem(itemOf(specs[i]), fast);
            ASSERT_EQ(rowsOf(fast), rowsOf(reference)) << kindName(kind) << ", round " << round << ", row " << i;
        }
    }
}

// Thousands of rows inserted into the same few places wear the labels out: the order must
// survive the relabelling.
TEST(ListFlatteningTest, LongLoadsIntoOnePlaceKeepTheOrder) {
    struct Case {
        const char* what;
        double (*y)(int);
    };
    const Case cases[] = {
        {"each row before all others", [](int i) { return -150.0 * i; }},
        {"each row after all others", [](int i) { return 150.0 * i; }},
        {"alternating ends", [](int i) { return (i % 2 ? 1 : -1) * 150.0 * i; }},
    };
    for (const auto& c : cases) {
        List reference, fast;
        ListFlattener flattener;
        Spec opener;
        opener.id = 1;
        opener.drillDown = 2;
        refAddItem(itemOf(opener), reference);
        flattener.add(itemOf(opener));
        for (int i = 0; i < 3000; ++i) {
            Spec s;
            s.id = 10 + i;
            s.diagramm = 2;
            s.y = c.y(i);
            refAddItem(itemOf(s), reference);
            flattener.add(itemOf(s));
        }
        Spec late;
        late.id = 5;
        late.y = 1e9;
        refAddItem(itemOf(late), reference);
        flattener.add(itemOf(late));
        fast = flattener.take();
        ASSERT_EQ(rowsOf(fast), rowsOf(reference)) << c.what;
    }
}

// Blocks of siblings are passed whole only when nothing between their rows can decide. Here a
// row that opens the siblings' own diagram (a loop) comes to sit between two of them, when
// the sibling before it arrives late and adopts it.
TEST(ListFlatteningTest, SiblingBlocksAreNotPassedOverAnOpenerAmongThem) {
    List reference;
    ListFlattener flattener;
    int64_t id = 10;
    auto add = [&](int64_t diagramm, int64_t drillDown, double y) {
        Spec s;
        s.id = id++;
        s.diagramm = diagramm;
        s.drillDown = drillDown;
        s.y = y;
        refAddItem(itemOf(s), reference);
        flattener.add(itemOf(s));
    };
    add(1, 2, 0);  // the siblings' parent
    add(3, 2, 0);  // a row of diagram 3 that opens diagram 2 too
    for (int i = 0; i < 150; ++i) {
        if (i != 4) add(2, 0, 150.0 * i);
    }
    add(2, 3, 150.0 * 4);  // opens diagram 3: its row moves in after it
    add(2, 0, 1e6);
    ASSERT_EQ(rowsOf(flattener.take()), rowsOf(reference));
}

// ---- the loaders over fixture stores ----

class ListLoadersMatchReferenceTest : public coretest::CoreTest {
protected:
    void store(const std::vector<Spec>& specs) {
        coretest::exec(db(), "DELETE FROM kiv_object WHERE kiv_type!=1");
        coretest::exec(db(), "DELETE FROM kiv_timing");
        coretest::exec(db(), "DELETE FROM kiv_object_link");
        db().begin();
        auto obj = db().prepare(
            "INSERT INTO kiv_object(object_id,kiv_type,diagramm_id,name,description,object_flags,drilldown_id,rect_x,"
            "rect_y,timing,plan_timing) VALUES(?,101,?,?,?,?,?,?,?,?,?)");
        auto tim = db().prepare(
            "INSERT INTO kiv_timing(timing_id,start_date,end_date,progress,timing_flags,timing_object_id) "
            "VALUES(?,?,?,?,?,?)");
        auto link = db().prepare(
            "INSERT INTO kiv_object_link(ol_object_id,linked_id,ol_int_parm,ol_float_parm,link_subtype,link_type) "
            "VALUES(?,?,?,?,?,1)");
        int64_t timingID = 1;
        auto addTiming = [&](int64_t object, double start, double end, double progress, bool stopped) {
            tim.reset();
            tim.bindInt64(1, timingID);
            tim.bindDouble(2, start);
            tim.bindDouble(3, end);
            tim.bindDouble(4, progress);
            tim.bindInt64(5, stopped ? 1 : 0);
            tim.bindInt64(6, object);
            EXPECT_TRUE(tim.execute().isDone());
            return timingID++;
        };
        for (const auto& s : specs) {
            const int64_t real = s.real ? addTiming(s.id, s.start, s.end, s.progress, s.stopped) : 0;
            const int64_t plan = s.plan ? addTiming(s.id, s.planStart, s.planEnd, s.planProgress, s.planStopped) : 0;
            obj.reset();
            obj.bindInt64(1, s.id);
            obj.bindInt64(2, s.diagramm);
            obj.bindText(3, "o" + std::to_string(s.id));
            obj.bindText(4, s.id % 3 == 0 ? "described" : "");
            obj.bindInt64(5, s.flags);
            obj.bindInt64(6, s.drillDown);
            obj.bindDouble(7, s.x);
            obj.bindDouble(8, s.y);
            obj.bindInt64(9, real);
            obj.bindInt64(10, plan);
            EXPECT_TRUE(obj.execute().isDone());
            for (size_t i = 0; i < s.resources.size(); ++i) {
                link.reset();
                link.bindInt64(1, s.id);
                link.bindInt64(2, s.resources[i]);
                link.bindInt64(3, static_cast<int64_t>(i % 3));
                link.bindDouble(4, 25.0 * static_cast<double>(i + 1));
                link.bindInt64(5, i == 1 ? 2 : 0);
                EXPECT_TRUE(link.execute().isDone());
            }
        }
        db().commit();
    }
};

// Identifiers follow the load order (the table's natural order), from a base that is small
// in some stores and above 2^32 in others.
TEST_F(ListLoadersMatchReferenceTest, EveryLoaderBuildsTheReferenceRows) {
    std::mt19937 rng(1166);
    for (int round = 0; round < 30; ++round) {
        const Kind kind = kKinds[round % kKindCount];
        const int diagrams = 2 + static_cast<int>(rng() % 8);
        auto specs = randomStore(rng, kind, 5 + static_cast<int>(rng() % 60), diagrams);
        const int64_t base = round % 2 ? (int64_t{1} << 33) : 100;
        for (size_t i = 0; i < specs.size(); ++i) specs[i].id = base + static_cast<int64_t>(i);
        store(specs);
        const bool guide = round % 3 == 0;
        delegate->setIsUserGuideInLists(guide);
        const std::string what = std::string(kindName(kind)) + ", round " + std::to_string(round);

        const List all = refRows(db(), "", !guide);
        EXPECT_EQ(rowsOf(kivListItem::allList()), rowsOf(all)) << what;
        EXPECT_EQ(rowsOf(kivListItem::mainList()), rowsOf(refRows(db(), " and drilldown_id!=0", false))) << what;
        EXPECT_EQ(rowsOf(kivListItem::briefList()),
                  rowsOf(refRows(db(), " and timing!=0 and r.progress<1 and r.timing_flags&1==0", !guide)))
            << what;
        for (int64_t w = 0; w <= 4; ++w) {
            EXPECT_EQ(rowsOf(kivListItem::resourceList(w)), rowsOf(refResourceList(refRows(db(), "", !guide), w)))
                << what << ", resource " << w;
        }
    }
}

}  // namespace listflatteningtest
