// Canvas undo and the edit commands over a real store: each edit undone and redone comes back
// to the same rows, across autosaves; the seven-step limit; the run-state check after a step;
// the commands' validation; the clipboard between two stores; damaged clipboard data; the
// keyboard's shortcuts through the responder chain; the undo menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "canvas/editing/kivUndoMenuController.h"
#include "canvas/view/kivDiagView.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/RowDeleteBatch.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "objects/kivProcess.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/runtime/KeptBlocks.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/KeyCommands.h"
#include "platform/ui/views/Window.h"
#include "tests/canvas/QuietDiagViewDelegate.h"
#include "tests/canvas/SelectionOf.h"
#include "tests/core/CoreTestSupport.h"

using platform::Point;
using platform::Rect;
using platform::ui::Device;
using platform::ui::Idiom;

namespace {

class UndoScreen : public canvastest::QuietDiagViewDelegate {
public:
    void setUndoState(bool active) override { undoState = active; }
    bool undoState = false;
};

std::shared_ptr<kivObject> undoProcess(const std::string& name, const Rect& r) { return makeRecord<kivProcess>(name, r); }

// The diagram's object and link rows, one text per row, in a fixed order. Left out: the run
// state (an object's current timings and its task-queue place, which the run engine sets
// anew when an object comes back) and a link's own id (a link that comes back takes a new
// row); the ids of the link's ends stay in.
std::vector<std::string> storedRows(platform::Database& db, uint64_t diagramID) {
    std::vector<std::string> out;
    const std::string id = std::to_string(diagramID);
    auto dump = [&](const std::string& table, const std::set<std::string>& skip, const std::string& order) {
        std::string columns;
        for (const auto& c : coretest::columnsOf(db, table)) {
            if (skip.count(c)) continue;
            columns += (columns.empty() ? "" : ",") + c;
        }
        platform::Statement st = db.prepare("SELECT " + columns + " FROM " + table + " WHERE diagramm_id=" + id + " ORDER BY " + order);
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

// A stored diagram of three processes, a→b linked, shown on a canvas in a window.
class CanvasUndo : public coretest::CoreTest {
public:
    void SetUp() override {
        CoreTest::SetUp();
        Device::setIdiom(Idiom::Tablet);
        platform::Pasteboard::general().clear();
        makeDiagram();
    }
    // A new stored diagram on a new canvas (each case of a table gets its own).
    void makeDiagram() {
        canvas.reset();
        d = kivDiagramm::diagrammWithName(std::string("Plan"), Rect{0, 0, 2000, 1500});
        d->save();
        a = undoProcess("A", {112, 112, 150, 100});
        b = undoProcess("B", {412, 112, 150, 100});
        c = undoProcess("C", {112, 412, 150, 100});
        for (const auto& o : {a, b, c}) d->addNewObject(o);
        ab = d->linkFrom(a, b);  // routed and added
        d->save();
        // A GUID is formed from the id when first asked: asked now and stored, so that every
        // row has one from the start.
        for (const auto& o : {a, b, c}) {
            o->kivGUID();
            o->setIsNeedSave(true);
        }
        d->save();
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
    // Ends the event: what it registered becomes one undo step.
    static void settle() { platform::RunLoop::main().runUntilIdle(); }
    // What a save leaves in the store (a cut's deletes wait for it).
    std::vector<std::string> rows() {
        RowDeleteBatch::writeOwed();
        kivDiagramm::saveDiagramms();
        return storedRows(db(), d->kivID());
    }
    std::shared_ptr<kivObjectSet> selectionOf(std::initializer_list<std::shared_ptr<kivObject>> objects) {
        return canvastest::selectionOf(d, objects);
    }
    platform::UndoManager& undo() { return *canvas->undoManager(); }

    UndoScreen screen;
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> a, b, c;
    std::shared_ptr<kivLink> ab;
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<kivDiagView> canvas;
};

}  // namespace

TEST_F(CanvasUndo, EveryEditUndoesAndRedoesToTheSameRows) {
    struct Case {
        const char* name;
        const char* action;
        std::function<void(CanvasUndo&)> edit;
    };
    const std::vector<Case> cases = {
        {"add", "adding object",
         [](CanvasUndo& t) {
             auto o = undoProcess("New", {712, 412, 150, 100});
             t.d->addNewObject(o);
             t.canvas->registerUndoAddObject(o);
             t.canvas->setUndoActionName("adding object");
             t.canvas->sendUndoState();
         }},
        {"move", "moving selection",
         [](CanvasUndo& t) {
             t.canvas->setSelection(t.selectionOf({t.a, t.b}));
             t.canvas->startMoveSelection(40, 200);
         }},
        // The record keeps a→b's whole route (b stays); the step is dropped with its canvas.
        {"move with a link out of the selection", "moving selection",
         [](CanvasUndo& t) {
             t.canvas->setSelection(t.selectionOf({t.a}));
             t.canvas->startMoveSelection(40, 200);
         }},
        {"edit object", "editing object",
         [](CanvasUndo& t) {
             t.canvas->selectObject(t.b);
             t.d->sizeObject(t.b, Rect{612, 212, 150, 100}, true);
         }},
        {"delete object with its link", "deleting object",
         [](CanvasUndo& t) {
             t.canvas->selectObject(t.a);
             t.canvas->deleteSelected();
         }},
        {"delete selection", "deleting selected objects",
         [](CanvasUndo& t) {
             t.canvas->setSelection(t.selectionOf({t.a, t.b, t.c}));
             t.canvas->deleteSelected();
         }},
        {"cut", "deleting selected objects",
         [](CanvasUndo& t) {
             t.canvas->setSelection(t.selectionOf({t.a, t.b}));
             t.canvas->cut();
         }},
        {"link", "adding link",
         [](CanvasUndo& t) {
             auto l = t.d->linkFrom(t.b, t.c);
             t.canvas->linkDidAdded(l);
         }},
        {"delete link", "deleting link",
         [](CanvasUndo& t) {
             t.canvas->linkWillDeleted(t.ab);
             t.d->deleteLink(t.ab);
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        makeDiagram();
        const auto before = rows();
        k.edit(*this);
        settle();
        EXPECT_EQ(undo().undoActionName(), k.action);
        EXPECT_TRUE(screen.undoState);
        const auto after = rows();
        ASSERT_NE(after, before);

        undo().undo();
        settle();
        EXPECT_EQ(rows(), before);
        undo().redo();
        settle();
        EXPECT_EQ(rows(), after);
        undo().undo();
        settle();
        EXPECT_EQ(rows(), before);
    }
}

// Left idle, a canvas keeps the memory of a move of every member and link: the first drag of
// all takes it (nothing of it stays held), and its undo puts every rectangle back.
TEST_F(CanvasUndo, AnIdleCanvasHoldsTheMemoryOfTheFirstMoveOfAll) {
    // Enough members that the record's rectangles are a block the canvas keeps.
    const std::size_t members = platform::KeptBlocks::kLargeBlock / sizeof(Rect) + 1;
    auto big = kivDiagramm::diagrammWithName(std::string("Big"), Rect{0, 0, 200000, 2000});
    std::vector<Rect> home;
    for (std::size_t i = 0; i < members; ++i) {
        auto o = undoProcess("P", {112 + 200.0 * static_cast<double>(i % 900), 112 + 200.0 * static_cast<double>(i / 900), 150, 100});
        big->addObject(o);
        home.push_back(o->rect());
    }
    canvas = kivDiagView::initWithDiagramm(big, &screen);
    window->addSubview(canvas);
    canvas->edit();
    settle();
    EXPECT_EQ(canvas->placesMemory()->keptBytes(), 0u);
    platform::RunLoop::main().advance(5);
    const std::size_t kept = canvas->placesMemory()->keptBytes();
    EXPECT_GE(kept, members * sizeof(Rect));
    canvas->selectAll();
    settle();
    canvas->startMoveSelection(20, 0);
    settle();
    EXPECT_LT(canvas->placesMemory()->keptBytes(), kept);
    EXPECT_EQ(big->kivObjects().back()->rect().x, home.back().x + 20);
    undo().undo();
    settle();
    for (std::size_t i = 0; i < members; ++i) ASSERT_EQ(big->kivObjects()[i]->rect(), home[i]) << i;
}

// A diagram too small for its move record's blocks to be kept holds no record's memory when
// idle: not even the block of its links' points, which would be kept.
TEST_F(CanvasUndo, AnIdleCanvasOfASmallDiagramHoldsNoMoveRecord) {
    auto chain = kivDiagramm::diagrammWithName(std::string("Chain"), Rect{0, 0, 200000, 2000});
    std::shared_ptr<kivObject> previous;
    // Enough links that their points' first block is one the canvas keeps.
    for (int i = 0; i < 700; ++i) {
        auto o = undoProcess("P", {112 + 200.0 * i, 112, 150, 100});
        chain->addObject(o);
        if (previous) chain->linkFrom(previous, o);
        previous = o;
    }
    ASSERT_GT(chain->kivLinks().front()->count(), 0);
    canvas = kivDiagView::initWithDiagramm(chain, &screen);
    window->addSubview(canvas);
    canvas->edit();
    settle();
    platform::RunLoop::main().advance(5);
    EXPECT_EQ(canvas->placesMemory()->keptBytes(), 0u);
}

TEST_F(CanvasUndo, PasteUndoesAndRedoesToTheSameRows) {
    canvas->setSelection(selectionOf({a, b}));
    canvas->copy();
    canvas->removeSelection();
    settle();
    const auto before = rows();
    const size_t count = d->kivObjects().size();
    canvas->paste();
    settle();
    EXPECT_EQ(undo().undoActionName(), "pasting objects");
    ASSERT_EQ(d->kivObjects().size(), count + 2);
    // Several pasted objects become the selection; the link between them came along.
    ASSERT_TRUE(canvas->editedSet());
    EXPECT_EQ(canvas->editedSet()->kivObjects().size(), 2u);
    EXPECT_EQ(canvas->editedSet()->kivLinks().size(), 1u);
    const auto after = rows();
    undo().undo();
    settle();
    EXPECT_EQ(d->kivObjects().size(), count);
    EXPECT_EQ(rows(), before);
    undo().redo();
    settle();
    EXPECT_EQ(rows(), after);
}

// An object added below c takes the number after c's and pushes b's on: undo gives b its
// number back with the object gone, redo pushes it again.
TEST_F(CanvasUndo, AnAddThatRenumbersUndoesAndRedoesToTheSameRows) {
    const std::vector<int64_t> numbers{a->listOrder(), b->listOrder(), c->listOrder()};
    ASSERT_EQ(numbers, (std::vector<int64_t>{1, 3, 2}));
    const auto before = rows();
    ASSERT_TRUE(canvas->addNewObjectOfType(ObjectTypeCommonProcess, {187, 762}));
    settle();
    ASSERT_EQ(d->kivObjects().size(), 4u);
    EXPECT_EQ(d->kivObjects().back()->listOrder(), 3);
    EXPECT_EQ((std::vector<int64_t>{a->listOrder(), b->listOrder(), c->listOrder()}), (std::vector<int64_t>{1, 4, 2}));
    const auto after = rows();
    undo().undo();
    settle();
    EXPECT_EQ(d->kivObjects().size(), 3u);
    EXPECT_EQ((std::vector<int64_t>{a->listOrder(), b->listOrder(), c->listOrder()}), numbers);
    EXPECT_EQ(rows(), before);
    undo().redo();
    settle();
    EXPECT_EQ((std::vector<int64_t>{a->listOrder(), b->listOrder(), c->listOrder()}), (std::vector<int64_t>{1, 4, 2}));
    EXPECT_EQ(rows(), after);
}

// Pasted between numbered objects, the copies take the numbers after the one above them and
// push the later numbers on: undo gives every member its number back, redo pushes them again.
TEST_F(CanvasUndo, APasteThatRenumbersUndoesAndRedoesToTheSameRows) {
    canvas->setSelection(selectionOf({a, b}));
    canvas->copy();
    canvas->removeSelection();
    settle();
    const std::vector<int64_t> numbers{a->listOrder(), b->listOrder(), c->listOrder()};
    ASSERT_EQ(numbers, (std::vector<int64_t>{1, 3, 2}));  // c numbered after a, above b
    const auto before = rows();
    canvas->setAncorPoint({300, 700});
    canvas->paste();
    settle();
    ASSERT_EQ(d->kivObjects().size(), 5u);
    // Nearest below c, so after it: b moves on past the two copies.
    EXPECT_EQ((std::vector<int64_t>{a->listOrder(), b->listOrder(), c->listOrder()}), (std::vector<int64_t>{1, 5, 2}));
    const auto after = rows();
    undo().undo();
    settle();
    EXPECT_EQ((std::vector<int64_t>{a->listOrder(), b->listOrder(), c->listOrder()}), numbers);
    EXPECT_EQ(rows(), before);
    undo().redo();
    settle();
    EXPECT_EQ(rows(), after);
}

TEST_F(CanvasUndo, UndoingADeletionAfterAnAutosaveBringsTheRowsBackUnderTheirIds) {
    const uint64_t aID = a->kivID();
    const auto before = rows();
    canvas->selectObject(a);
    canvas->deleteSelected();
    settle();
    // The autosave writes the deletion: a's row and its link's row are gone.
    const auto deleted = rows();
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_object WHERE object_id=" + std::to_string(aID)), 0);
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_link WHERE diagramm_id=" + std::to_string(d->kivID())), 0);

    undo().undo();
    settle();
    // The object came back before its link, and the next autosave writes both again.
    ASSERT_EQ(d->linksAt(a.get()).size(), 1u);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(a->kivID(), aID);
    EXPECT_FALSE(a->isTemporaryID());

    // A reload finds them.
    undo().redo();
    settle();
    EXPECT_EQ(rows(), deleted);
    undo().undo();
    settle();
    rows();
    kivDiagramm::releaseDiagramms();
    auto reloaded = kivDiagramm::loadByID(d->kivID());
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->kivObjects().size(), 3u);
    EXPECT_EQ(reloaded->kivLinks().size(), 1u);
}

TEST_F(CanvasUndo, ARestoredRowWhoseIdWasTakenGetsANewOneAndItsLinksFollow) {
    canvas->selectObject(a);
    canvas->deleteSelected();
    settle();
    rows();
    // Another row takes a's id while a is deleted.
    const uint64_t aID = a->kivID();
    coretest::exec(db(), "INSERT INTO kiv_object (object_id, kiv_type, diagramm_id) VALUES (" + std::to_string(aID) +
                             ", 100, 999999)");
    undo().undo();
    settle();
    rows();
    EXPECT_NE(a->kivID(), aID);
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_link WHERE from_id=" + std::to_string(a->kivID()) +
                                         " AND to_id=" + std::to_string(b->kivID())),
              1);
    EXPECT_EQ(coretest::scalar(db(), "SELECT diagramm_id FROM kiv_object WHERE object_id=" + std::to_string(aID)),
              999999);
}

TEST_F(CanvasUndo, KeepsTheSevenMostRecentSteps) {
    for (int i = 0; i < 8; ++i) {
        // Selecting records the step that the resize then changes.
        canvas->selectObject(i % 2 == 0 ? a : b);
        d->sizeObject(i % 2 == 0 ? a : b, Rect{112.0 + 10 * (i + 1), 112, 150, 100}, true);
        canvas->cancelCurrentMode();
        settle();
    }
    int steps = 0;
    while (undo().canUndo()) {
        undo().undo();
        settle();
        ++steps;
    }
    EXPECT_EQ(steps, 7);
    // The first edit cannot be taken back: a stays where it went.
    EXPECT_EQ(a->rect().x, 122);
    EXPECT_EQ(b->rect().x, 412);
}

// Every selection is a step of its own, named as it was made; each is undone on its own and
// leaves the rows and the geometry as they were, the step before it selected again.
TEST_F(CanvasUndo, EverySelectionIsAStepOfItsOwn) {
    struct Case {
        const char* name;
        // Each runs in an event of its own.
        std::vector<std::function<void(CanvasUndo&)>> selections;
        std::size_t steps;
        const char* action;  // the name of the last step
    };
    std::shared_ptr<kivObjectSet> first;
    const std::vector<Case> cases = {
        {"an object", {[](CanvasUndo& t) { t.canvas->selectObject(t.a); }}, 1, "editing object"},
        {"the same object twice",
         {[](CanvasUndo& t) { t.canvas->selectObject(t.a); }, [](CanvasUndo& t) { t.canvas->selectObject(t.a); }},
         1, "editing object"},
        {"another object",
         {[](CanvasUndo& t) { t.canvas->selectObject(t.a); }, [](CanvasUndo& t) { t.canvas->selectObject(t.b); }},
         2, "editing object"},
        {"a link", {[](CanvasUndo& t) { t.canvas->startEditLink(t.ab); }}, 1, "editing link"},
        {"the same link twice",
         {[](CanvasUndo& t) { t.canvas->startEditLink(t.ab); }, [](CanvasUndo& t) { t.canvas->startEditLink(t.ab); }},
         1, "editing link"},
        {"a set", {[&](CanvasUndo& t) { t.canvas->setSelection(first = t.selectionOf({t.a, t.b})); }}, 1, "select"},
        // Dropping the first set and taking the second are one step.
        {"a set over a set",
         {[&](CanvasUndo& t) { t.canvas->setSelection(first = t.selectionOf({t.a, t.b})); },
          [](CanvasUndo& t) { t.canvas->setSelection(t.selectionOf({t.b, t.c})); }},
         2, "select"},
        {"a set dropped",
         {[&](CanvasUndo& t) { t.canvas->setSelection(first = t.selectionOf({t.a, t.b})); },
          [](CanvasUndo& t) { t.canvas->removeSelection(); }},
         2, "deselect"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        makeDiagram();
        first.reset();
        const auto before = rows();
        const std::vector<Rect> places = {a->rect(), b->rect(), c->rect()};
        for (const auto& select : k.selections) {
            select(*this);
            settle();
        }
        EXPECT_EQ(undo().undoCount(), k.steps);
        EXPECT_EQ(undo().undoActionName(), k.action);
        EXPECT_TRUE(screen.undoState);
        // The last step alone: a set before it is the selection again.
        undo().undo();
        settle();
        EXPECT_EQ(canvas->editedSet(), k.steps > 1 ? first : nullptr);
        while (undo().canUndo()) {
            undo().undo();
            settle();
        }
        EXPECT_EQ(canvas->editedObject(), nullptr);
        EXPECT_EQ(canvas->editedLink(), nullptr);
        EXPECT_EQ(canvas->editedSet(), nullptr);
        EXPECT_EQ(rows(), before);
        EXPECT_EQ((std::vector<Rect>{a->rect(), b->rect(), c->rect()}), places);
    }
}

TEST_F(CanvasUndo, ObjectsThatComeBackHaveTheirRunStateCheckedAndTheListIsEmptied) {
    canvas->setSelection(selectionOf({a, b}));
    canvas->deleteSelected();
    settle();
    undo().undo();
    settle();
    EXPECT_TRUE(canvas->undoObjects().empty());
    // The selection survived neither the deletion nor the undo; the canvas is back to editing.
    EXPECT_EQ(canvas->editMode(), EditModeEdit);
    EXPECT_EQ(d->kivObjects().size(), 3u);
    EXPECT_EQ(d->linksAt(a.get()).size(), 1u);
}

TEST_F(CanvasUndo, ShowingAnotherDiagramClearsTheHistory) {
    canvas->selectObject(a);
    canvas->deleteSelected();
    settle();
    ASSERT_TRUE(canvas->isUndoRedoActive());
    auto other = kivDiagramm::diagrammWithName(std::string("Other"), Rect{0, 0, 1000, 800});
    canvas->resetDiagramm(other);
    EXPECT_FALSE(canvas->isUndoRedoActive());
    EXPECT_FALSE(screen.undoState);
}

// ---- commands ----

TEST_F(CanvasUndo, MenuValidationFollowsWhatIsSelected) {
    using namespace platform::ui;
    auto& board = platform::Pasteboard::general();
    struct Case {
        const char* name;
        std::function<void(CanvasUndo&)> setup;
        bool copy, paste, card;
    };
    const std::vector<Case> cases = {
        {"nothing selected, empty clipboard", [](CanvasUndo&) {}, false, false, false},
        {"nothing selected, text on the clipboard",
         [](CanvasUndo&) { platform::Pasteboard::general().setString("one\ntwo"); }, false, true, false},
        {"an object", [](CanvasUndo& t) { t.canvas->selectObject(t.a); }, true, false, true},
        {"a selection", [](CanvasUndo& t) { t.canvas->setSelection(t.selectionOf({t.a, t.b})); }, true, false, false},
        {"an empty selection, a copied set",
         [](CanvasUndo& t) {
             t.canvas->setSelection(t.selectionOf({t.a}));
             t.canvas->copy();
             t.canvas->removeSelection();
             t.canvas->setSelection(kivObjectSet::setFor(t.d));
         },
         false, true, false},
        {"a locked diagram",
         [](CanvasUndo& t) {
             t.canvas->selectObject(t.a);
             platform::Pasteboard::general().setString("text");
             t.d->setIsHiddenOrLocked(true);
         },
         false, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        makeDiagram();
        board.clear();
        k.setup(*this);
        EXPECT_EQ(canvas->canPerformAction(kCopyAction), k.copy);
        EXPECT_EQ(canvas->canPerformAction(kCutAction), k.copy);
        EXPECT_EQ(canvas->canPerformAction(kDeleteAction), k.copy);
        EXPECT_EQ(canvas->canPerformAction(kPasteAction), k.paste);
        EXPECT_EQ(canvas->canPerformAction("card:"), k.card);
    }
}

TEST_F(CanvasUndo, TheDiagramItselfIsNeverCopiedOrDeleted) {
    // A tap on the header makes the diagram the edited object (its card).
    canvas->view();
    canvas->startEditObject(d);
    EXPECT_FALSE(canvas->canPerformAction(platform::ui::kDeleteAction));
    canvas->deleteSelected();
    EXPECT_EQ(d->kivObjects().size(), 3u);
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_object WHERE object_id=" + std::to_string(d->kivID())), 1);
}

TEST_F(CanvasUndo, CopyWithNothingSelectedKeepsTheClipboard) {
    platform::Pasteboard::general().setString("kept");
    canvas->copy();
    EXPECT_EQ(platform::Pasteboard::general().string(), "kept");
}

TEST_F(CanvasUndo, PastingOneObjectSelectsIt) {
    canvas->selectObject(c);
    canvas->copy();
    canvas->cancelCurrentMode();
    settle();
    canvas->paste();
    EXPECT_EQ(canvas->editMode(), EditModeObjectSelected);
    ASSERT_TRUE(canvas->editedObject());
    EXPECT_NE(canvas->editedObject(), c);
    EXPECT_EQ(canvas->editedSet(), nullptr);
    EXPECT_EQ(d->kivObjects().size(), 4u);
}

TEST_F(CanvasUndo, DamagedClipboardDataPastesNothingAndSaysSo) {
    delegate->clearReportedErrors();
    std::vector<std::vector<uint8_t>> damaged = {
        {},
        {'b', 'p', 'l', 'i', 's', 't', '0', '0', 1, 2, 3},
        std::vector<uint8_t>(64, 0xff),
    };
    // A well-formed archive of another class is foreign.
    damaged.push_back(platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::string("not a selection"))));
    for (const auto& data : damaged) {
        platform::Pasteboard::general().setData(data, kivObjectSet::kivDiagramUTI());
        canvas->paste();
        settle();
    }
    EXPECT_EQ(d->kivObjects().size(), 3u);
    EXPECT_FALSE(undo().canUndo());
    EXPECT_EQ(delegate->reportedErrors().size(), damaged.size());
}

TEST_F(CanvasUndo, KeyboardShortcutsRunTheCommandsThroughTheResponderChain) {
    using platform::ui::Key;
    using platform::ui::KeyEvent;
    auto key = [&](char ch, uint32_t mods) {
        KeyEvent e;
        e.key = Key::Character;
        e.character = ch;
        e.modifiers = mods;
        return window->sendKey(e);
    };
    const uint32_t ctrl = platform::ui::ModifierControl, shift = platform::ui::ModifierShift;
    canvas->setSelection(selectionOf({a, b}));
    ASSERT_TRUE(canvas->isFirstResponder());
    settle();
    EXPECT_TRUE(key('x', ctrl));
    settle();
    EXPECT_EQ(d->kivObjects().size(), 1u);
    EXPECT_TRUE(key('v', ctrl));
    settle();
    EXPECT_EQ(d->kivObjects().size(), 3u);
    EXPECT_TRUE(key('z', ctrl));  // the paste
    settle();
    EXPECT_EQ(d->kivObjects().size(), 1u);
    EXPECT_TRUE(key('z', ctrl));  // the cut
    settle();
    EXPECT_EQ(d->kivObjects().size(), 3u);
    EXPECT_TRUE(key('z', ctrl | shift));
    settle();
    EXPECT_EQ(d->kivObjects().size(), 1u);
    // Delete with an object selected.
    canvas->selectObject(c);
    KeyEvent del;
    del.key = Key::Delete;
    EXPECT_TRUE(window->sendKey(del));
    EXPECT_EQ(d->kivObjects().size(), 0u);
    // Select all gathers the objects of the active layer.
    EXPECT_TRUE(key('z', ctrl));
    EXPECT_TRUE(key('a', ctrl));
    ASSERT_TRUE(canvas->editedSet());
    EXPECT_EQ(canvas->editedSet()->kivObjects().size(), 1u);
    // A key nobody takes is not handled.
    EXPECT_FALSE(key('q', ctrl));
}

TEST_F(CanvasUndo, SelectAllTakesEveryObjectAndTheLinksBetweenThemWhileEditing) {
    ASSERT_TRUE(canvas->canPerformAction(platform::ui::kSelectAllAction));
    canvas->selectAll();
    ASSERT_TRUE(canvas->editedSet());
    EXPECT_EQ(canvas->editedSet()->kivObjects().size(), 3u);
    EXPECT_EQ(canvas->editedSet()->kivLinks(), (std::vector<std::shared_ptr<kivLink>>{ab}));
    EXPECT_EQ(canvas->editedSet()->rect(), (Rect{112, 112, 450, 400}));
    // Not in view mode.
    canvas->view();
    EXPECT_FALSE(canvas->canPerformAction(platform::ui::kSelectAllAction));
}

TEST_F(CanvasUndo, TheDeleteSwitchKeepsWhatIsSelectedForItsConfirmation) {
    // Nothing selected: mode 9, a tap then deletes.
    canvas->deleteMode();
    EXPECT_EQ(canvas->editMode(), EditModeDelete);
    // An object selected: mode 9 with the object still selected, nothing deleted yet.
    canvas->edit();
    canvas->selectObject(a);
    canvas->deleteMode();
    EXPECT_EQ(canvas->editMode(), EditModeDelete);
    EXPECT_EQ(canvas->editedObject(), a);
    EXPECT_EQ(d->kivObjects().size(), 3u);
    // A locked diagram refuses the switch.
    canvas->edit();
    d->setIsHiddenOrLocked(true);
    canvas->deleteMode();
    EXPECT_EQ(canvas->editMode(), EditModeEdit);
}

// ---- the clipboard between two stores ----

TEST(CanvasClipboard, ASelectionCopiedInOneStorePastesAsNewRowsInAnother) {
    namespace fs = std::filesystem;
    Device::setIdiom(Idiom::Tablet);
    UndoScreen screen;
    platform::Pasteboard::general().clear();
    // The first store: two linked processes, copied.
    std::set<std::string> firstGUIDs;
    {
        platform::Clock::set(coretest::kNow);
        auto delegate = AppDelegate_Base::create();
        delegate->beginBaseLaunch();
        delegate->loadState();
        delegate->setIsCanSave(true);
        auto d = kivDiagramm::diagrammWithName(std::string("First"), Rect{0, 0, 2000, 1500});
        d->save();
        auto x = undoProcess("X", {112, 112, 150, 100}), y = undoProcess("Y", {412, 112, 150, 100});
        d->addNewObject(x);
        d->addNewObject(y);
        d->linkFrom(x, y);
        d->save();
        firstGUIDs = {*x->kivGUID(), *y->kivGUID()};
        auto canvas = kivDiagView::initWithDiagramm(d, &screen);
        canvas->edit();
        auto set = kivObjectSet::setFor(d);
        set->addObject(x);
        set->addObject(y);
        canvas->setSelection(set);
        canvas->copy();
        canvas.reset();
        kivDiagramm::releaseDiagramms();
        delegate->database().close();
        platform::RunLoop::main().runUntilIdle();
    }
    ASSERT_TRUE(platform::Pasteboard::general().containsType(kivObjectSet::kivDiagramUTI()));
    // The second store, in a home of its own.
    const fs::path home = fs::path(std::getenv("PLENVIO_HOME")) / "second";
    fs::create_directories(home);
    setenv("PLENVIO_HOME", home.c_str(), 1);
    auto delegate = AppDelegate_Base::create();
    delegate->beginBaseLaunch();
    delegate->loadState();
    delegate->setIsCanSave(true);
    auto d = kivDiagramm::diagrammWithName(std::string("Second"), Rect{0, 0, 2000, 1500});
    d->save();
    auto canvas = kivDiagView::initWithDiagramm(d, &screen);
    canvas->edit();
    canvas->paste();
    d->save();
    ASSERT_EQ(d->kivObjects().size(), 2u);
    ASSERT_EQ(d->kivLinks().size(), 1u);
    for (const auto& o : d->kivObjects()) {
        EXPECT_NE(o->kivID(), 0u);
        EXPECT_EQ(firstGUIDs.count(*o->kivGUID()), 0u) << "a pasted object kept its GUID";
    }
    auto& db = delegate->database();
    const auto& link = d->kivLinks().front();
    EXPECT_EQ(coretest::scalar(db, "SELECT count(*) FROM kiv_link WHERE from_id=" + std::to_string(link->from()->kivID()) +
                                       " AND to_id=" + std::to_string(link->to()->kivID())),
              1);
    canvas.reset();
}

// ---- the undo menu ----

TEST_F(CanvasUndo, UndoMenuSizesForItsSteps) {
    using Menu = kivUndoMenuController;
    EXPECT_EQ(Menu::contentSizeFor(nullptr), (platform::Size{150, 70}));
    EXPECT_EQ(Menu::contentSizeFor(&undo()), (platform::Size{150, 70}));
    canvas->selectObject(a);
    canvas->deleteSelected();
    settle();
    // Undo only: one row, at least 150 wide.
    auto undoOnly = Menu::contentSizeFor(&undo());
    EXPECT_EQ(undoOnly.height, 70);
    EXPECT_GE(undoOnly.width, 150);
    canvas->setSelection(selectionOf({a, b}));
    canvas->deleteSelected();
    settle();
    undo().undo();
    settle();
    // Both: two rows, as wide as the longer title plus 70.
    auto both = Menu::contentSizeFor(&undo());
    EXPECT_EQ(both.height, 130);
    const double redoWidth = platform::gfx::measureText(undo().redoMenuItemTitle(), platform::gfx::Font::systemFont(20)).width;
    EXPECT_GE(both.width, redoWidth + 70);
    EXPECT_GT(both.width, 150);
}

TEST_F(CanvasUndo, TheTabletMenuUndoesAndClosesInOneTouch) {
    canvas->selectObject(a);
    canvas->deleteSelected();
    settle();
    canvas->showUndoMenu(nullptr);
    ASSERT_TRUE(canvas->presentPopover());
    auto* menu = dynamic_cast<kivUndoMenuController*>(canvas->presentPopover()->contentViewController().get());
    ASSERT_NE(menu, nullptr);
    menu->view();
    ASSERT_TRUE(menu->undoButton());
    EXPECT_EQ(menu->redoButton(), nullptr);
    menu->undoButton()->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
    settle();
    EXPECT_EQ(d->kivObjects().size(), 3u);
    EXPECT_EQ(canvas->presentPopover(), nullptr);
}

// The phone's undo button undoes one step at once: the deletion, not the selection before it.
TEST_F(CanvasUndo, ThePhoneUndoesOneStepAtOnceOrRedoes) {
    Device::setIdiom(Idiom::Phone);
    canvas->selectObject(a);
    settle();
    canvas->deleteSelected();
    settle();
    ASSERT_EQ(undo().undoCount(), 2u);
    canvas->showUndoMenu(nullptr);
    settle();
    EXPECT_EQ(d->kivObjects().size(), 3u);
    EXPECT_EQ(canvas->presentPopover(), nullptr);
    EXPECT_EQ(undo().undoCount(), 1u);
    EXPECT_EQ(undo().undoActionName(), "editing object");
    // Nothing left to undo: the button redoes.
    while (undo().canUndo()) undo().undo();
    settle();
    canvas->showUndoMenu(nullptr);
    settle();
    EXPECT_TRUE(undo().canUndo());
}
