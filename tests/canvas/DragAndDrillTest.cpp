// Drill-down, folder versions, roll-up and drag-and-drill on a real store: what moves where,
// which links are re-pointed, and that one undo step takes everything back (the copies put
// into an existing target's drill-down included) and redo does it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "canvas/view/kivDiagView.h"
#include "core/AppDelegate_Base.h"
#include "core/Vocabulary.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "objects/kivFolder.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Window.h"
#include "tests/canvas/QuietDiagViewDelegate.h"
#include "tests/canvas/SelectionOf.h"
#include "tests/core/CoreTestSupport.h"

using platform::Point;
using platform::Rect;

namespace {

class DrillScreen : public canvastest::QuietDiagViewDelegate {
public:
    void drillDownTo(const std::shared_ptr<kivDiagramm>& d, const Rect& from) override {
        drilledTo = d;
        drilledFrom = from;
    }
    void rollUpTo(const std::shared_ptr<kivDiagramm>& d, const Rect& to) override {
        rolledTo = d;
        rolledInto = to;
    }
    void showDiagramm(uint64_t id) override { shownID = id; }
    std::shared_ptr<kivDiagramm> drilledTo, rolledTo;
    Rect drilledFrom, rolledInto;
    uint64_t shownID = 0;
};

// Rows of one diagram in a fixed order, without the run state and a link's own id (a link
// that comes back takes a new row); the ends' ids stay in.
std::vector<std::string> drillRowsOf(platform::Database& db, uint64_t diagramID) {
    std::vector<std::string> out;
    auto dump = [&](const std::string& table, const std::set<std::string>& skip, const std::string& order) {
        std::string columns;
        for (const auto& c : coretest::columnsOf(db, table)) {
            if (skip.count(c)) continue;
            columns += (columns.empty() ? "" : ",") + c;
        }
        platform::Statement st =
            db.prepare("SELECT " + columns + " FROM " + table + " WHERE diagramm_id=" + std::to_string(diagramID) + " ORDER BY " + order);
        while (st.step().isRow()) {
            std::string row = table + ":";
            for (int c = 0; c < st.columnCount(); ++c) row += st.columnText(c).value_or("NULL") + "|";
            out.push_back(row);
        }
    };
    dump("kiv_object", {"timing", "plan_timing", "queue_priority"}, "object_id");
    dump("kiv_link", {"link_id"}, "from_id, to_id, points");
    return out;
}

// The pairs of names joined by the diagram's links, sorted.
std::vector<std::string> drillLinkNames(const kivDiagramm& d) {
    std::vector<std::string> out;
    for (const auto& l : d.kivLinks())
        out.push_back((l->from() ? l->from()->name().value_or("?") : "-") + ">" + (l->to() ? l->to()->name().value_or("?") : "-"));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> drillObjectNames(const kivDiagramm& d) {
    std::vector<std::string> out;
    for (const auto& o : d.kivObjects()) out.push_back(o->name().value_or("?"));
    std::sort(out.begin(), out.end());
    return out;
}

// A stored diagram: A→B→C in a 400 x 300 block, X→A and C→Y from outside, and a folder F with
// a drill-down holding one object; on a canvas in a window, in edit mode.
class DragAndDrill : public coretest::CoreTest {
public:
    void SetUp() override {
        CoreTest::SetUp();
        platform::ui::Device::setIdiom(platform::ui::Idiom::Tablet);
        d = kivDiagramm::diagrammWithName(std::string("Plan"), Rect{0, 0, 2000, 1500});
        d->save();
        a = makeRecord<kivProcess>("A", {302, 302, 100, 80});
        b = makeRecord<kivProcess>("B", {602, 302, 100, 80});
        c = makeRecord<kivProcess>("C", {452, 522, 100, 80});
        x = makeRecord<kivProcess>("X", {112, 112, 100, 80});
        y = makeRecord<kivProcess>("Y", {902, 522, 100, 80});
        f = kivObject::kivObjectByType(ObjectTypeFolder);
        f->setName(std::string("F"));
        f->setRect({1202, 112, 120, 100});
        for (const auto& o : {a, b, c, x, y, f}) d->addNewObject(o);
        f->addDrillDownUsing(0);
        f->drillDown()->addNewObject(makeRecord<kivProcess>("Inside", {112, 212, 100, 80}));
        d->linkFrom(x, a);
        d->linkFrom(a, b);
        d->linkFrom(b, c);
        d->linkFrom(c, y);
        kivDiagramm::saveDiagramms();
        // A GUID is formed from the id when first asked: asked now and stored, so that every
        // row has one from the start.
        for (const auto& o : {a, b, c, x, y, f}) {
            o->kivGUID();
            o->setIsNeedSave(true);
        }
        kivDiagramm::saveDiagramms();
        window = std::make_shared<platform::ui::Window>(Rect{0, 0, 1024, 768});
        canvas = kivDiagView::initWithDiagramm(d, &screen);
        window->addSubview(canvas);
        canvas->edit();
        settle();
    }
    void TearDown() override {
        canvas.reset();
        window.reset();
    }
    static void settle() { platform::RunLoop::main().runUntilIdle(); }
    std::vector<std::string> rows(uint64_t id) {
        kivDiagramm::saveDiagramms();
        return drillRowsOf(db(), id);
    }
    std::shared_ptr<kivObjectSet> selectionOf(std::initializer_list<std::shared_ptr<kivObject>> objects) {
        return canvastest::selectionOf(d, objects);
    }
    platform::UndoManager& undo() { return *canvas->undoManager(); }

    DrillScreen screen;
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> a, b, c, x, y, f;
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<kivDiagView> canvas;
};

}  // namespace

TEST_F(DragAndDrill, TheTargetMadeForASetIsCutTo150By120AboutTheSetsCentreAndSnapped) {
    struct Case {
        Rect set;
        Rect unsnapped;
    };
    const std::vector<Case> cases = {
        {{300, 300, 400, 300}, {425, 390, 150, 120}},  // both cut, the centre kept
        {{300, 300, 150, 100}, {320, 320, 110, 60}},   // small: only shrunk by 20
        {{0, 0, 190, 500}, {20, 190, 150, 120}},       // the width fits after shrinking
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.set.x << "," << k.set.width);
        EXPECT_EQ(kivDiagView::rectForDrillTarget(k.set), kivObject::fitRectToGird(k.unsnapped));
    }
}

TEST_F(DragAndDrill, DrillOnASetMovesItIntoANewObjectAndOneUndoTakesItAllBack) {
    const auto before = rows(d->kivID());
    canvas->setSelection(selectionOf({a, b, c}));
    settle();
    ASSERT_EQ(canvas->editedSet()->rect(), (Rect{302, 302, 400, 300}));
    canvas->drillSet();
    settle();
    EXPECT_EQ(undo().undoActionName(), "drag and drill");

    // The new object stands for the three, with the set's type, and is the edited object.
    auto target = canvas->editedObject();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->kivType(), ObjectTypeCommonProcess);
    EXPECT_EQ(target->rect(), kivObject::fitRectToGird(Rect{427, 392, 150, 120}));
    EXPECT_EQ(canvas->editedSet(), nullptr);
    target->setName(std::string("T"));
    EXPECT_EQ(drillObjectNames(*d), (std::vector<std::string>{"F", "T", "X", "Y"}));
    EXPECT_EQ(drillLinkNames(*d), (std::vector<std::string>{"T>Y", "X>T"}));
    auto inner = target->drillDown();
    ASSERT_TRUE(inner);
    EXPECT_EQ(drillObjectNames(*inner), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(drillLinkNames(*inner), (std::vector<std::string>{"A>B", "B>C"}));
    // The block's top left corner lands near (42, 42).
    double left = 1e9, top = 1e9;
    for (const auto& o : inner->kivObjects()) {
        left = std::min(left, o->rect().x);
        top = std::min(top, o->rect().y);
    }
    // (the placement keeps it off the header, one grid step lower at most).
    EXPECT_NEAR(left, 42, 20);
    EXPECT_NEAR(top, 42, 20);
    // In the store: the outer diagram has four objects and the re-pointed links; the drill-down
    // its three with their two links.
    const auto after = rows(d->kivID());
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const auto& r) { return r.rfind("kiv_object:", 0) == 0; }), 4);
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const auto& r) { return r.rfind("kiv_link:", 0) == 0; }), 2);
    const auto innerRows = rows(inner->kivID());
    EXPECT_EQ(innerRows.size(), 5u);

    undo().undo();
    settle();
    EXPECT_EQ(drillObjectNames(*d), (std::vector<std::string>{"A", "B", "C", "F", "X", "Y"}));
    EXPECT_EQ(drillLinkNames(*d), (std::vector<std::string>{"A>B", "B>C", "C>Y", "X>A"}));
    EXPECT_EQ(rows(d->kivID()), before);

    undo().redo();
    settle();
    EXPECT_EQ(drillObjectNames(*d), (std::vector<std::string>{"F", "T", "X", "Y"}));
    EXPECT_EQ(drillLinkNames(*d), (std::vector<std::string>{"T>Y", "X>T"}));
}

TEST_F(DragAndDrill, OneObjectOntoAnExistingFolderDropsTheLinkFromItAndUndoEmptiesTheFolderAgain) {
    auto fa = d->linkFrom(f, a);  // would become a loop on F
    kivDiagramm::saveDiagramms();
    auto inner = f->drillDown();
    const auto outerBefore = rows(d->kivID());
    const auto innerBefore = rows(inner->kivID());
    canvas->selectObject(a);
    settle();
    ASSERT_TRUE(canvas->dragAndDrillTo(f));
    settle();
    EXPECT_EQ(canvas->editedObject(), f);
    // Only A moved; B's link from it is re-pointed too, F's own link is gone, not looped.
    EXPECT_EQ(drillObjectNames(*d), (std::vector<std::string>{"B", "C", "F", "X", "Y"}));
    EXPECT_EQ(drillLinkNames(*d), (std::vector<std::string>{"B>C", "C>Y", "F>B", "X>F"}));
    EXPECT_EQ(drillObjectNames(*inner), (std::vector<std::string>{"A", "Inside"}));
    EXPECT_NE(rows(inner->kivID()), innerBefore);

    undo().undo();
    settle();
    EXPECT_EQ(drillLinkNames(*d), (std::vector<std::string>{"A>B", "B>C", "C>Y", "F>A", "X>A"}));
    EXPECT_EQ(drillObjectNames(*inner), (std::vector<std::string>{"Inside"}));
    EXPECT_EQ(rows(d->kivID()), outerBefore);
    EXPECT_EQ(rows(inner->kivID()), innerBefore);

    undo().redo();
    settle();
    EXPECT_EQ(drillObjectNames(*inner), (std::vector<std::string>{"A", "Inside"}));
    EXPECT_EQ(drillLinkNames(*d), (std::vector<std::string>{"B>C", "C>Y", "F>B", "X>F"}));
    (void)fa;
}

TEST_F(DragAndDrill, NothingMovesWithoutASelectionOrIntoAMemberOrTheDiagram) {
    EXPECT_FALSE(canvas->dragAndDrillTo(f));  // nothing selected
    canvas->setSelection(selectionOf({a, b}));
    EXPECT_FALSE(canvas->dragAndDrillTo(a));  // into one of the moved objects
    EXPECT_FALSE(canvas->dragAndDrillTo(d));
    EXPECT_EQ(d->kivObjects().size(), 6u);
}

TEST_F(DragAndDrill, DrillDownVersionsAndRollUp) {
    auto folder = std::dynamic_pointer_cast<kivFolder>(f);
    ASSERT_TRUE(folder);
    // Without versions, drilling down from the folder diagram's own card does nothing.
    {
        auto plain = kivDiagView::initWithDiagramm(f->drillDown(), &screen);
        plain->highliteObject(f->drillDown());
        plain->drillDown();
        EXPECT_EQ(screen.shownID, 0u);
        EXPECT_FALSE(screen.drilledTo);
    }
    folder->addVersion();
    ASSERT_TRUE(folder->diagrammForVersion(1));
    // The folder's card: version 1 zooms out of the folder.
    canvas->selectObject(f);
    canvas->drillDownVersion(1);
    EXPECT_EQ(screen.drilledTo, folder->diagrammForVersion(1));
    EXPECT_EQ(screen.drilledFrom, f->rect());
    screen.drilledTo.reset();
    canvas->drillDownVersion(7);  // no such version
    EXPECT_FALSE(screen.drilledTo);
    canvas->drillDown();
    EXPECT_EQ(screen.drilledTo, f->drillDown());

    // Inside the folder, the diagram's own card switches versions without a zoom; drilling
    // down from it shows version 0.
    auto inside = kivDiagView::initWithDiagramm(f->drillDown(), &screen);
    inside->highliteObject(f->drillDown());
    inside->drillDownVersion(1);
    EXPECT_EQ(screen.shownID, folder->diagrammForVersion(1)->kivID());
    inside->highliteObject(f->drillDown());
    inside->drillDown();
    EXPECT_EQ(screen.shownID, folder->diagrammForVersion(0)->kivID());
    inside->rollUp();
    EXPECT_EQ(screen.rolledTo, d);
    EXPECT_EQ(screen.rolledInto, f->rect());

    // The root has nowhere to roll up to.
    screen.rolledTo.reset();
    canvas->rollUp();
    EXPECT_FALSE(screen.rolledTo);
}


// ---- undo and redo of sequences of drags, compared with the store ----

namespace {

// Every object and link row of the store, in a fixed order. Left out: the run state (which
// timing rows an object names, its queue place, its completion, all evaluated again after a
// step), a diagram's mark that its materials roll-up is to be worked out again, and a link's
// own row id (a link that comes back takes a new row). A GUID not stored yet reads as the one
// the record forms from its id when first asked.
std::vector<std::string> storeRows(platform::Database& db) {
    static const std::set<std::string> skipped = {"timing", "plan_timing", "queue_priority", "complete_bonus", "link_id"};
    const std::map<std::string, std::string> read = {
        {"object_flags", "object_flags & ~(CASE kiv_type WHEN 1 THEN " + std::to_string(ObjectFlagTOCNeedBuffer) + " ELSE 0 END)"},
        {"object_guid", "COALESCE(object_guid, '" + AppDelegate_Base::kivGUID().value_or("") + "-' || object_id)"},
    };
    std::vector<std::string> out;
    for (const std::string table : {"kiv_object", "kiv_link"}) {
        std::vector<std::string> names;
        std::string select;
        for (const auto& column : coretest::columnsOf(db, table)) {
            if (skipped.count(column)) continue;
            names.push_back(column);
            const auto it = read.find(column);
            select += (select.empty() ? "" : ", ") + (it == read.end() ? column : it->second);
        }
        platform::Statement st = db.prepare("SELECT " + select + " FROM " + table);
        while (st.step().isRow()) {
            std::string row = table + ":";
            for (int c = 0; c < st.columnCount(); ++c)
                row += names[static_cast<std::size_t>(c)] + "=" + st.columnText(c).value_or("NULL") + "|";
            out.push_back(row);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The rows only one side has, marked "-" (wanted) and "+" (found); empty when they agree.
std::string storeDifference(const std::vector<std::string>& wanted, const std::vector<std::string>& found) {
    std::vector<std::string> missing, extra;
    std::set_difference(wanted.begin(), wanted.end(), found.begin(), found.end(), std::back_inserter(missing));
    std::set_difference(found.begin(), found.end(), wanted.begin(), wanted.end(), std::back_inserter(extra));
    std::string out;
    for (const auto& r : missing) out += "- " + r + "\n";
    for (const auto& r : extra) out += "+ " + r + "\n";
    return out;
}

// One drag: the objects named (one is the edited object, several a selection) onto the object
// named; "" makes a new object for them ("Drill"), "@" is the object the step before made.
struct Drag {
    std::vector<std::string> moved;
    std::string target;
};

struct DragSequence {
    const char* name;
    std::vector<Drag> drags;
};

}  // namespace

// A second fixture row of objects: E and G linked, below the first.
class DragSequences : public DragAndDrill {
public:
    void SetUp() override {
        DragAndDrill::SetUp();
        e = makeRecord<kivProcess>("E", {302, 822, 100, 80});
        g = makeRecord<kivProcess>("G", {602, 822, 100, 80});
        d->addNewObject(e);
        d->addNewObject(g);
        d->linkFrom(e, g);
        kivDiagramm::saveDiagramms();
        for (const auto& o : {e, g}) {
            o->kivGUID();
            o->setIsNeedSave(true);
        }
        kivDiagramm::saveDiagramms();
    }
    std::shared_ptr<kivObject> named(const std::string& name) {
        for (const auto& o : d->kivObjects())
            if (o->name() == name) return o;
        return nullptr;
    }
    // The dragged objects are selected first (one object as a tap selects it, several as a
    // set), then dropped onto the target in a later event, as a program does it. The
    // selection's own step is left out here (the canvas's undo tests cover it): each drag is
    // then one step, undone to the state before it.
    void drag(const Drag& step) {
        std::vector<std::shared_ptr<kivObject>> moved;
        for (const auto& n : step.moved) moved.push_back(n == "@" ? lastMade : named(n));
        ASSERT_TRUE(std::all_of(moved.begin(), moved.end(), [](const auto& o) { return o != nullptr; }));
        std::shared_ptr<kivObject> target;
        if (step.target == "@") {
            target = lastMade;
        } else if (!step.target.empty()) {
            target = named(step.target);
        }
        ASSERT_TRUE(step.target.empty() || target) << step.target;
        undo().disableUndoRegistration();
        if (moved.size() == 1) {
            canvas->selectObject(moved.front());
        } else {
            auto set = kivObjectSet::setFor(d);
            for (const auto& o : moved) set->addObject(o);
            set->resetFrame();
            canvas->setSelection(set);
        }
        undo().enableUndoRegistration();
        settle();
        ASSERT_TRUE(canvas->dragAndDrillTo(target));
        if (step.target.empty()) lastMade = canvas->editedObject();
        settle();
    }
    std::vector<std::string> stored() {
        kivDiagramm::saveDiagramms();
        return storeRows(db());
    }
    std::shared_ptr<kivObject> e, g, lastMade;
};

TEST_F(DragSequences, UndoingDragsOneStepAtATimeGivesBackEachStateBeforeAndRedoEachStateAfter) {
    const std::vector<DragSequence> sequences = {
        {"one object into an object without a drill-down", {{{"A"}, "B"}}},
        {"a selection into an object without a drill-down", {{{"A", "C"}, "E"}}},
        {"one object into a folder with a drill-down", {{{"A"}, "F"}}},
        {"a selection into a new object", {{{"A", "B", "C"}, ""}}},
        {"several into one target, then the target itself on", {{{"A"}, "B"}, {{"C"}, "B"}, {{"B"}, "E"}, {{"E"}, "G"}}},
        {"four in a row, the last into a folder", {{{"A"}, "B"}, {{"C"}, "B"}, {{"B"}, "E"}, {{"E"}, "F"}}},
        {"into a folder twice, then the folder into an object", {{{"A"}, "F"}, {{"C"}, "F"}, {{"F"}, "E"}}},
        {"into a new object, then more into it, then it on", {{{"A", "B"}, ""}, {{"C"}, "@"}, {{"@"}, "F"}}},
        {"as many drags as there are undo steps",
         {{{"A"}, "B"}, {{"C"}, "B"}, {{"X"}, "Y"}, {{"B"}, "E"}, {{"Y"}, "G"}, {{"E"}, "G"}, {{"G"}, "F"}}},
        // The oldest step falls away: undo goes back to the state after the first drag.
        {"one drag more than there are undo steps",
         {{{"A"}, "B"}, {{"C"}, "B"}, {{"X"}, "Y"}, {{"B"}, "E"}, {{"Y"}, "G"}, {{"E"}, "G"}, {{"G"}, "F"}, {{"F"}, ""}}},
    };
    const std::size_t depth = undo().levelsOfUndo();
    ASSERT_EQ(depth, 7u);
    const auto start = stored();
    for (const auto& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // The state before each drag and after the last.
        std::vector<std::vector<std::string>> states{stored()};
        ASSERT_EQ(storeDifference(start, states.front()), "");
        for (const auto& step : sequence.drags) {
            drag(step);
            if (HasFatalFailure()) return;
            states.push_back(stored());
        }
        const std::size_t n = sequence.drags.size(), oldest = n > depth ? n - depth : 0;
        for (std::size_t k = n; k-- > oldest;) {
            ASSERT_TRUE(undo().canUndo());
            undo().undo();
            settle();
            EXPECT_EQ(storeDifference(states[k], stored()), "") << "undo back to the state before drag " << k + 1;
        }
        EXPECT_FALSE(undo().canUndo());
        for (std::size_t k = oldest + 1; k <= n; ++k) {
            ASSERT_TRUE(undo().canRedo());
            undo().redo();
            settle();
            EXPECT_EQ(storeDifference(states[k], stored()), "") << "redo of drag " << k;
        }
        // Back to the start for the next sequence.
        while (undo().canUndo()) {
            undo().undo();
            settle();
        }
        undo().removeAllActions();
        lastMade.reset();
        // A sequence past the undo depth can only come last: its first drag stays.
        if (oldest != 0) {
            ASSERT_EQ(&sequence, &sequences.back());
        } else {
            ASSERT_EQ(storeDifference(start, stored()), "");
        }
    }
}
