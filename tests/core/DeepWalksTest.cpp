// Walks over deep drill-down chains: the order each walk visits a small tree in (recorded from
// the recursive walks they replaced), and chains 10,000 levels deep, which the walks go
// through on their own stack of steps.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivLocation.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "core/kivWorkResource.h"
#include "scheduling/calendars/kivCalendar.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"

using coretest::CoreTest;

namespace {

// Root holds P, F and R; P drills into Inner (Q, S, T), S into Deep (U, V), the folder F into
// FD (X). Every object has its own calendar, location and work resource, named after it.
struct OrderTree {
    // Members are initialised in declaration order, so an object must stand before the diagram
    // nested in it, as p before inner. Siblings are listed in the order they are added; moving r
    // above f would change the strings the tests expect.
    std::shared_ptr<kivDiagramm> root = modeltest::diagram("Root");
    std::shared_ptr<kivObject> p = modeltest::add(root, 100, "P");
    std::shared_ptr<kivObject> f = modeltest::add(root, 501, "F");
    std::shared_ptr<kivObject> r = modeltest::add(root, 100, "R");
    std::shared_ptr<kivDiagramm> inner = modeltest::nest(p);
    std::shared_ptr<kivObject> q = modeltest::add(inner, 100, "Q");
    std::shared_ptr<kivObject> s = modeltest::add(inner, 100, "S");
    std::shared_ptr<kivObject> t = modeltest::add(inner, 100, "T");
    std::shared_ptr<kivDiagramm> deep = modeltest::nest(s);
    std::shared_ptr<kivObject> u = modeltest::add(deep, 100, "U");
    std::shared_ptr<kivObject> v = modeltest::add(deep, 100, "V");
    std::shared_ptr<kivDiagramm> fd = modeltest::nest(f);
    std::shared_ptr<kivObject> x = modeltest::add(fd, 100, "X");

    std::vector<std::shared_ptr<kivObject>> all() const { return {root, p, f, r, inner, q, s, t, deep, u, v, fd, x}; }
    // Leaves out root and the three nested diagrams. The constructor therefore equips nine plain
    // objects, and a complete walk yields nine letters.
    std::vector<std::shared_ptr<kivObject>> objects() const { return {p, f, r, q, s, t, u, v, x}; }

    // Calendar, location and work resource carry their owner's name, so the names a walk collects,
    // read in a row, spell the order in which it visited the objects.
    OrderTree() {
        for (const auto& o : objects()) {
            auto c = kivCalendar::create();
            c->setName(o->name());
            o->setCalendar(c);
            auto l = kivLocation::create();
            l->setName(o->name());
            auto a = kivAllocation::create();
            a->setLocation(l);
            o->setAllocation(a);
            auto w = kivWorkResource::create();
            w->setName(o->name());
            auto own = kivAssignment::create();
            own->setResource(w);
            o->addAssignment(own);
        }
    }
};

template <class T>
std::string namesIn(const RecordSet<T>& set) {
    std::string out;
    // A set that is absent gives "-", while one that is present but empty gives an empty string,
    // so a failing case shows which of the two came back.
    if (!set) return "-";
    for (const auto& r : *set) out += r->name().value_or("?");
    return out;
}

// The records' names in the order of their row ids.
std::string namesByID(const std::vector<std::shared_ptr<kivObject>>& records) {
    auto sorted = records;
    // std::sort is not stable, so records with equal ids come out in no fixed order. The result
    // has meaning once a save has given the records distinct ids.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->kivID() < b->kivID(); });
    std::string out;
    for (const auto& o : sorted) out += o->name().value_or("?") + " ";
    return out;
}

TEST(DeepWalks, CollectorsVisitTheTreeInItsOrder) {
    OrderTree t;
    struct Case {
        const char* walk;
        std::string got;
        const char* expected;
    };
    // An object comes first, then what it drills into, then its next sibling. From the top that is
    // P, Q, S, then U and V below S, back to T, then F with X, and R last. A walk started at an
    // object includes that object, hence "SUV" from S.
    const Case cases[] = {
        {"calendars", namesIn(t.root->usedCalendars(std::nullopt)), "PQSUVTFXR"},
        {"locations", namesIn(t.root->usedLocations(std::nullopt)), "PQSUVTFXR"},
        {"work resources", namesIn(t.root->usedWorkResources(std::nullopt)), "PQSUVTFXR"},
        {"from an object", namesIn(t.s->usedCalendars(std::nullopt)), "SUV"},
        {"from the folder", namesIn(t.f->usedLocations(std::nullopt)), "FX"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.walk;
}

TEST(DeepWalks, FindsTakeTheFirstMatchInWalkOrder) {
    OrderTree t;
    // The same id on several records: the walk's first visit wins.
    struct Case {
        // The records that share the id in a case. Their order here has no bearing on the result;
        // the tree's order decides.
        std::vector<std::shared_ptr<kivObject>> holders;
        std::shared_ptr<kivObject> expected;
    };
    // Diagrams take part as well as objects: Deep is met before T because it hangs below S, T's
    // earlier sibling, and FD before R because it hangs below F. Root is met before everything
    // else.
    const Case cases[] = {
        {{t.x, t.u}, t.u}, {{t.r, t.x}, t.x}, {{t.t, t.v}, t.v}, {{t.deep, t.t}, t.deep}, {{t.r, t.fd}, t.fd},
        {{t.v, t.root}, t.root},
    };
    uint64_t id = 40;
    for (const auto& c : cases) {
        ++id;
        for (const auto& o : c.holders) o->setKivID(id);
        EXPECT_EQ(t.root->hierarchyFindObject(id), c.expected) << id;
        // The six cases use ids 41 to 46. Resetting the holders to 0 leaves no test id behind for
        // the copy made below.
        for (const auto& o : c.holders) o->setKivID(0);
    }
    // The names in this tree's objects() are distinct, so an equal name shows that the copy found
    // belongs to the object asked for and not to a neighbour.
    auto copy = t.root->copyDiagramm();
    for (const auto& o : t.objects()) {
        auto found = copy->hierarchyFindCopy(o);
        ASSERT_NE(found, nullptr) << *o->name();
        EXPECT_EQ(found->name(), o->name());
    }
}

// A chain of objects each drilling into a diagram holding the next, `levels` deep; folders
// where `folders` is set. Dismantled from the bottom, so dropping it recurses nowhere.
struct Chain {
    std::shared_ptr<kivDiagramm> root = modeltest::diagram("Top");
    // objects[0] sits in root and objects[i] in the drill-down of objects[i - 1]. The vector holds
    // a reference of its own to each object, so tests and the destructor reach any level without
    // walking down.
    std::vector<std::shared_ptr<kivObject>> objects;

    // The last object gets a drill-down too, which stays empty. A chain of 3 levels thus has 3
    // objects and 4 diagrams, the top one counted.
    explicit Chain(int levels, bool folders = false) {
        objects.reserve(levels);
        auto at = root;
        for (int i = 0; i < levels; ++i) {
            auto o = modeltest::add(at, folders ? 501 : 100, "L");
            objects.push_back(o);
            at = modeltest::nest(o);
        }
    }
    ~Chain() {
        // This runs before the members are destroyed, while the vector still holds the objects.
        // With the links left in place, releasing root would release one level from inside
        // another, 10,000 deep.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) (*it)->setDrillDown(nullptr);
    }
    // Needs a chain of at least one level, since back() on an empty vector is undefined.
    const std::shared_ptr<kivObject>& deepest() const { return objects.back(); }
};

// Spread over a 1 MiB stack, 10,000 levels leave about 104 bytes a level (1,048,576 / 10,000), too
// little for a recursive walk's frames.
constexpr int kDeep = 10000;

// Runs `fn` on a thread with a 1 MiB stack: a walk that recursed once per level would run
// out of it long before the bottom of a deep chain.
void onSmallStack(const std::function<void()>& fn) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 1 << 20 is 1,048,576 bytes. The size has to be set on the attributes before the thread is
    // created.
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer pthread_create takes, so
    // the function to run travels through the void* argument instead.
    auto call = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    // The cast drops const only to fit the void* parameter; the lambda above restores it before
    // the call.
    ASSERT_EQ(pthread_create(&thread, &attr, call, const_cast<std::function<void()>*>(&fn)), 0);
    // Waiting here keeps `fn` and the locals it captured by reference alive while the thread uses
    // them, and lets the caller read the results afterwards.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(DeepWalks, ChainsTenThousandLevelsDeepAreWalkedWhole) {
    Chain chain(kDeep);
    auto calendar = kivCalendar::create();
    chain.deepest()->setCalendar(calendar);
    auto location = kivLocation::create();
    auto allocation = kivAllocation::create();
    allocation->setLocation(location);
    chain.deepest()->setAllocation(allocation);
    auto resource = kivWorkResource::create();
    auto assignment = kivAssignment::create();
    assignment->setResource(resource);
    // Placed halfway, at objects[5000], and not at the bottom, so that the reassign step further
    // down has 4,999 levels to carry it through.
    chain.objects[kDeep / 2]->addAssignment(assignment);

    onSmallStack([&] {
        EXPECT_EQ(chain.root->usedCalendars(std::nullopt), (std::vector<std::shared_ptr<kivCalendar>>{calendar}));
        EXPECT_EQ(chain.root->usedLocations(std::nullopt), (std::vector<std::shared_ptr<kivLocation>>{location}));
        EXPECT_EQ(chain.root->usedWorkResources(std::nullopt), (std::vector<std::shared_ptr<kivWorkResource>>{resource}));
        // Nothing in the chain uses a material, and the walk reports that as no set at all, not as
        // an empty one.
        EXPECT_EQ(chain.root->usedMaterialResources(std::nullopt), std::nullopt);

        chain.deepest()->setKivID(77);
        EXPECT_EQ(chain.root->hierarchyFindObject(77), chain.deepest());
        // The chain is searched for a copy of its own deepest object. It holds the original but no
        // copy, so the search has to end with nothing.
        EXPECT_EQ(chain.root->hierarchyFindCopy(chain.deepest()), nullptr);

        chain.root->hierarchySetFlag(0x80);
        EXPECT_TRUE(chain.deepest()->isSystemObject());

        // The middle argument of the call below is the id to look for and the last is its
        // replacement: 5 becomes 6 on the deepest object.
        chain.deepest()->setCalendarID(5);
        chain.root->hierarchyReplaceID(3, 5, 6);
        EXPECT_EQ(chain.deepest()->calendarID(), 6u);

        // Reassign hands the assignment down from its holder to the bottom.
        chain.root->hierarchyReassign();
        // The bottom had no assignment of its own, so the first entry in its list is the one
        // handed down. A failed ASSERT leaves just this lambda, skipping the checks after it.
        ASSERT_TRUE(chain.deepest()->assignments());
        EXPECT_EQ(chain.deepest()->assignments()->front()->subtype(), kivAssignment::kFromParent);

        // After these two calls the deepest object has no id of its own, and the 77 it was given
        // above is kept as its source id.
        chain.root->hierarchyLinkObject(chain.root);
        chain.root->clearIDFull(false);
        EXPECT_EQ(chain.deepest()->kivID(), 0u);
        EXPECT_EQ(chain.deepest()->sourceObjectID(), 77);
    });
}

TEST(DeepWalks, OutlinesNumbersAndSearchesReachTheBottom) {
    Chain chain(kDeep);
    // The other objects are all called "L", so this name singles out the bottom one in the outline
    // and in the name search.
    chain.deepest()->setName(std::string("Bottom"));
    onSmallStack([&] {
        const std::string outline = chain.root->OPMLString();
        size_t opened = 0;
        // Searching on from at + 1 steps past the match just counted. Closing tags do not match,
        // because a slash follows their bracket. The total equals the number of objects, so the
        // top diagram adds no element of its own.
        for (size_t at = outline.find("<outline"); at != std::string::npos; at = outline.find("<outline", at + 1)) ++opened;
        EXPECT_EQ(opened, static_cast<size_t>(kDeep));
        EXPECT_NE(outline.find("<outline text=\"Bottom\" >\n</outline>"), std::string::npos);
        EXPECT_EQ(chain.root->findObjectByName(std::string("^Bottom$")), chain.deepest());

        const std::string wbs = chain.deepest()->WBSWithRoot(nullptr);
        // Each object is alone in its diagram, so its number is one digit: 10,000 digits and 9,999
        // dots make 19,999 characters. Three levels would give "#.#.#", which is 5.
        EXPECT_EQ(wbs.size(), 2u * kDeep - 1) << "#.#. ... #";
        EXPECT_TRUE(chain.deepest()->isChildOf(chain.objects.front()));
        EXPECT_FALSE(chain.objects.front()->isChildOf(chain.deepest()));

        // Set on the top diagram and read on the one holding the deepest object, 9,999 drill-downs
        // further down.
        chain.root->setIsSyncPlan(true);
        EXPECT_TRUE(chain.deepest()->diagramm()->isSyncPlan());
    });
}

TEST(DeepWalks, FolderChainsListEveryFolderDiagram) {
    Chain chain(kDeep, true);
    std::vector<std::shared_ptr<kivDiagramm>> list;
    onSmallStack([&] { chain.root->addFolderDiagrammTo(list); });
    // The chain has 10,001 diagrams; the top one is not listed because no folder drills into it.
    // The last entry being the deepest drill-down shows that the list runs from the top down.
    ASSERT_EQ(list.size(), static_cast<size_t>(kDeep));
    EXPECT_EQ(list.back(), chain.deepest()->drillDown());
}

// The climb to the folder diagram as it was first written, with a visited set from the start.
std::shared_ptr<kivDiagramm> deepWalksFolderClimb(std::shared_ptr<kivDiagramm> d) {
    std::unordered_set<const kivObject*> seen;
    // insert() reports false for a diagram already seen, which ends the loop with `d` on the first
    // diagram met twice. In a tree without loops the climb ends inside the body, or with null when
    // a parent lies in no diagram.
    while (d && seen.insert(d.get()).second) {
        auto p = d->parent();
        // A diagram with no parent is the top of its tree, and one whose parent is a folder is
        // that folder's diagram; either one is the answer.
        if (!p || p->kivType() == ObjectTypeFolder) return d;
        d = p->diagramm();
    }
    return d;
}

// A damaged tree whose drill-downs close a loop (a tail of diagrams, then a ring) answers from
// every diagram what the climb with a visited set answers: the first diagram met twice.
TEST(DeepWalks, FolderClimbsThroughLoopsEndWhereTheyDid) {
    for (int tail : {0, 1, 3, 10})
        for (int ring : {1, 2, 3, 5, 17, 100}) {
            Chain chain(tail + ring);
            // diagrams[0] is the top and diagrams[i] the drill-down of objects[i - 1], which makes
            // tail + ring + 1 diagrams to start from.
            std::vector<std::shared_ptr<kivDiagramm>> diagrams{chain.root};
            for (const auto& o : chain.objects) diagrams.push_back(o->drillDown());
            // With tail 1 and ring 2 there are D0 to D3, and D1's parent becomes the last object,
            // which sits in D2. From D3 the climb goes D2, D1, D2 and answers D2; from D1 it
            // answers D1. D0 lies above the ring and answers itself.
            diagrams[tail]->setParent(chain.objects.back());  // ring: D[tail] .. D[tail + ring - 1]
            for (size_t i = 0; i < diagrams.size(); ++i)
                EXPECT_EQ(diagrams[i]->folderDiagramm(), deepWalksFolderClimb(diagrams[i]))
                    << "tail " << tail << ", ring " << ring << ", from " << i;
            // Opens the loop again before the chain is dismantled. The former parent need not be
            // put back, as the next pass builds a new chain.
            diagrams[tail]->setParent(nullptr);
        }
    // The counterpart without a loop: there are no folders in this chain, so the climb from the
    // bottom ends at the top diagram.
    Chain sound(50);
    EXPECT_EQ(sound.deepest()->drillDown()->folderDiagramm(), sound.root);
}

// The copied tree written out: each diagram's members in order with their drill-downs, its
// links by their ends' names, with a mark where a piece does not belong to the copy it sits in.
std::string describeCopy(const std::shared_ptr<kivDiagramm>& d, const std::shared_ptr<kivObject>& owner) {
    std::string out = d->name().value_or("?");
    // For a nested diagram the owner is the copied object it hangs from; for the diagram the copy
    // started at it is null.
    if (d->parent() != owner) out += "!parent";
    out += "[";
    for (const auto& o : d->kivObjects()) {
        out += o->name().value_or("?");
        if (o->diagramm() != d) out += "!diagram";
        if (!o->sourceObject()) out += "!source";
        // This recurses once per level, so it suits the small tree; the deep copy is checked with
        // a loop instead.
        if (auto dd = o->drillDown()) out += "{" + describeCopy(dd, o) + "}";
        out += " ";
    }
    for (const auto& l : d->kivLinks()) {
        const auto& members = d->kivObjects();
        // Both ends must be members of this very diagram. A copied link that still pointed at the
        // source objects would be marked "!outside".
        const bool inside = std::find(members.begin(), members.end(), l->from()) != members.end() &&
                            std::find(members.begin(), members.end(), l->to()) != members.end();
        out += l->from()->name().value_or("?") + ">" + l->to()->name().value_or("?") + (inside ? "" : "!outside") + " ";
    }
    return out + "]";
}

TEST(DeepWalks, CopiesKeepTheTreesShapeAndOrder) {
    OrderTree t;
    modeltest::connect(t.root, t.p, t.r);
    modeltest::connect(t.root, t.f, t.p);
    modeltest::connect(t.inner, t.q, t.s);
    modeltest::connect(t.inner, t.s, t.t);
    modeltest::connect(t.deep, t.v, t.u);
    struct Case {
        std::shared_ptr<kivDiagramm> from;
        std::shared_ptr<kivObject> owner;
        const char* expected;
    };
    // In "S{S[U V V>U ]}" the first S is the object and the second its diagram, which bears the
    // same name. Links follow the members in the order they were connected. A copy started at
    // Inner or Deep comes out with no parent, though its source has one.
    const Case cases[] = {
        {t.root, nullptr, "Root[P{P[Q S{S[U V V>U ]} T Q>S S>T ]} F{F[X ]} R P>R F>P ]"},
        {t.inner, nullptr, "P[Q S{S[U V V>U ]} T Q>S S>T ]"},
        {t.deep, nullptr, "S[U V V>U ]"},
    };
    for (const auto& c : cases) {
        auto copy = c.from->copyDiagramm();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(describeCopy(copy, c.owner), c.expected);
    }
}

TEST(DeepWalks, ATenThousandLevelChainIsCopiedWhole) {
    Chain chain(kDeep);
    // Declared outside the lambda so that the copy outlives the small-stack thread and can be
    // examined here.
    std::shared_ptr<kivDiagramm> copy;
    onSmallStack([&] { copy = chain.root->copyDiagramm(); });
    ASSERT_NE(copy, nullptr);
    int depth = 0;
    std::shared_ptr<kivObject> bottom;
    // The lowest diagram is empty, which ends the loop, so depth counts objects: one for each
    // level.
    for (auto d = copy; d && !d->kivObjects().empty(); d = d->kivObjects().front()->drillDown()) {
        ++depth;
        bottom = d->kivObjects().front();
        EXPECT_EQ(bottom->diagramm(), d);
    }
    EXPECT_EQ(depth, kDeep);
    EXPECT_EQ(bottom->sourceObject(), chain.deepest());
    // Dismantled from the bottom, like the chain.
    std::vector<std::shared_ptr<kivObject>> made;
    // The copied objects are gathered first because cutting has to begin at the bottom, which can
    // be reached only through the links about to be cut.
    for (auto d = copy; d && !d->kivObjects().empty(); d = d->kivObjects().front()->drillDown())
        made.push_back(d->kivObjects().front());
    for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->setDrillDown(nullptr);
}

class DeepWalksStored : public CoreTest {};

TEST_F(DeepWalksStored, ADeepChainIsSavedWhole) {
    // SQLite then no longer waits for the disk to confirm writes. That saves time over some 20,000
    // rows, and a test database need not survive a crash.
    coretest::exec(db(), "PRAGMA synchronous=OFF;");
    Chain chain(kDeep);
    // The table may already hold rows, so the test measures growth: 10,000 objects, 10,000
    // drill-down diagrams and the top one, 20,001 in all.
    const auto before = *coretest::scalar(db(), "SELECT count(*) FROM kiv_object");
    onSmallStack([&] { chain.root->hierarchySave(); });
    EXPECT_NE(chain.deepest()->kivID(), 0u);
    // Every object and every diagram, the top one too.
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_object"), before + 2 * kDeep + 1);
}

TEST_F(DeepWalksStored, SaveAndIdentityResetGoInTheTreesOrder) {
    OrderTree t;
    t.root->hierarchySave();
    const std::string firstSave = namesByID(t.all());
    // A diagram is saved first, then all its members, and after that the members' drill-downs in
    // turn. So P, F and R precede the second P, which is Inner; Deep with U and V follows T, and
    // FD with X comes last. The collecting walks differ: they enter a drill-down before the next
    // sibling.
    EXPECT_EQ(firstSave, "Root P F R P Q S T S U V F X ");  // drill-down diagrams take their owner's name
    t.root->clearIDFull(false);
    for (const auto& o : t.all()) EXPECT_EQ(o->kivID(), 0u) << *o->name();
    // The owner's reference to its diagram's row must be cleared together with the ids, or it
    // would still name the row of the first save.
    EXPECT_EQ(t.p->drillDownID(), 0u);
    t.root->hierarchySave();
    EXPECT_EQ(namesByID(t.all()), firstSave);
}


std::shared_ptr<kivMaterialResource> deepWalksMaterial(const std::string& name) {
    auto m = kivMaterialResource::create();
    m->setName(name);
    kivMaterialResource::addMtResource(m);
    return m;
}

void deepWalksUses(const std::shared_ptr<kivObject>& o, const std::shared_ptr<kivMaterialResource>& m, double amount,
                   bool producing = false) {
    auto u = kivMaterialUsage::create();
    u->setResource(m);
    u->setIsProducing(producing);
    u->setFloatParm(amount);
    u->setFloatParm2(amount);
    // Half the amount, unlike the other two figures, so a roll-up that summed this one would stand
    // out: 2, 3 and 4 add up to 9, but their halves to 4.5, printed as 4.
    u->setFloatParm1(amount / 2);
    o->addMaterialUsage(u);
}

// The object's roll-ups: material, direction, amount and count, in list order.
std::string rollUpsOf(const std::shared_ptr<kivObject>& o) {
    std::string out;
    if (const auto& list = o->materialUsages()) {
        for (const auto& u : *list) {
            // Skips the uses entered on the object itself and keeps the entries composed from the
            // levels below.
            if (!u->isComposed()) continue;
            // "Flour-9x2" reads as 9 of Flour consumed in 2 uses; a plus sign marks something
            // produced. The casts cut off fractions.
            out += (u->resource() ? u->resource()->name().value_or("?") : "-") + (u->isProducing() ? "+" : "-") +
                   std::to_string(static_cast<int>(u->amountDirect())) + "x" +
                   std::to_string(static_cast<int>(u->usagesCount())) + " ";
        }
    }
    return out;
}

TEST_F(DeepWalksStored, MaterialRollUpsSumTheTreeAsBefore) {
    OrderTree t;
    auto flour = deepWalksMaterial("Flour");
    auto bread = deepWalksMaterial("Bread");
    deepWalksUses(t.u, flour, 2);
    deepWalksUses(t.v, flour, 3);
    deepWalksUses(t.v, bread, 1, true);
    deepWalksUses(t.q, flour, 4);
    deepWalksUses(t.t, bread, 5);
    deepWalksUses(t.x, flour, 7);
    struct Case {
        const char* step;
        std::function<void()> change;
        std::shared_ptr<kivObject> read;
        const char* expected;
    };
    // The count covers entries one level down, not the uses at the bottom. P's Flour is 2 + 3 + 4
    // = 9 but counts 2: Q's own use and S's roll-up. After U adds 6 to the Bread produced, P shows
    // 1 + 6 = 7, still counted once because it all comes through S, and that entry has moved
    // behind the Bread consumed.
    const Case cases[] = {
        {"first read from the top", [] {}, t.p, "Flour-9x2 Bread+1x1 Bread-5x1 "},
        {"the level between", [] {}, t.s, "Flour-5x2 Bread+1x1 "},
        {"the folder", [] {}, t.f, "Flour-7x1 "},
        {"a change at the bottom", [&] { deepWalksUses(t.u, bread, 6, true); }, t.p, "Flour-9x2 Bread-5x1 Bread+7x1 "},
        {"after it, the level between", [] {}, t.s, "Flour-5x2 Bread+7x2 "},
    };
    // The cases share one tree and depend on their order: the change made in the fourth is still
    // in force in the fifth.
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(rollUpsOf(c.read), c.expected) << c.step;
    }
    // Reading the roll-ups has brought both levels up to date, so neither diagram is still marked
    // as changed.
    EXPECT_FALSE(t.inner->isMaterialsChanghed());
    EXPECT_FALSE(t.deep->isMaterialsChanghed());
}

TEST_F(DeepWalksStored, ADeepChainRollsItsMaterialsUp) {
    Chain chain(kDeep);
    auto flour = deepWalksMaterial("Flour");
    onSmallStack([&] {
        deepWalksUses(chain.deepest(), flour, 2);
        // Has to be checked before the roll-up is read, because reading clears the marks. It shows
        // that a use added at the bottom has marked the topmost object.
        EXPECT_TRUE(chain.root->kivObjects().front()->isMaterialsChanghed());
        // The count stays 1 through all the levels, as each passes a single composed entry to the
        // one above.
        EXPECT_EQ(rollUpsOf(chain.objects.front()), "Flour-2x1 ");
        EXPECT_FALSE(chain.objects.front()->drillDown()->isMaterialsChanghed());
        EXPECT_FALSE(chain.deepest()->diagramm()->isMaterialsChanghed());
    });
}

}  // namespace
