// A save writes only the records marked since the last one: after each kind of edit (the
// inspector, the canvas, undo and redo, drag-and-drill, paste, runs, assignments, material
// usages, links, groups, import), the store read through a new connection holds exactly what
// a save that asks every record writes, and the quick save was the one that ran.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas/view/kivDiagView.h"
#include "core/SaveSet.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "core/kivObjectSet.h"
#include "core/kivWorkResource.h"
#include "exchange/DiagramFile.h"
#include "exchange/kivLntArchiver.h"
#include "execution/kivTiming.h"
#include "inspector/kivGeneralPageDelegate.h"
#include "inspector/kivInspectorController.h"
#include "objects/kivProcess.h"
#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/Window.h"
#include "tests/canvas/QuietDiagViewDelegate.h"
#include "tests/canvas/SelectionOf.h"
#include "tests/common/TestHome.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/inspector/InspectorTestSupport.h"

using platform::Rect;

namespace {

// Every row of the diagram tables, all columns, in row order, read through a connection of
// its own: what a reopened store finds.
std::vector<std::string> everyRow(const std::string& path) {
    platform::Database reopened;
    EXPECT_TRUE(reopened.open(path, platform::Database::OpenMode::ReadOnly).ok());
    std::vector<std::string> out;
    for (const char* table : {"kiv_object", "kiv_link", "kiv_timing", "kiv_object_link"}) {
        // The star leaves rowid out where the table has no column standing for it, so it is named
        // as well. A record rewritten under another row id then counts as a difference, and the
        // fixed order lets two readings be compared entry by entry.
        platform::Statement st = reopened.prepare(std::string("SELECT rowid,* FROM ") + table + " ORDER BY rowid");
        while (st.step().isRow()) {
            std::string row = std::string(table) + ":";
            // The bar after each value keeps neighbouring columns apart: 1 and 23 give 1|23|,
            // while 12 and 3 give 12|3|. A null column is spelled NULL, so it differs from one
            // holding empty text.
            for (int c = 0; c < st.columnCount(); ++c) row += st.columnText(c).value_or("NULL") + "|";
            out.push_back(std::move(row));
        }
    }
    return out;
}

// A stored diagram of three processes, a→b linked, on a canvas in a window, in edit mode;
// a launched store, so an import has its folder.
class ChangedRecordsSave : public ::testing::Test {
public:
    void SetUp() override {
        platform::Clock::set(coretest::kNow);
        platform::ui::Device::setIdiom(platform::ui::Idiom::Tablet);
        // The general pasteboard is shared by the whole process, so a copy left there by an
        // earlier test is dropped before the paste step can meet it.
        platform::Pasteboard::general().clear();
        delegate = AppDelegate_Base::create();
        delegate->applicationDidFinishLaunchingBase();
        delegate->setIsCanSave(true);
        d = kivDiagramm::diagrammWithName(std::string("Plan"), Rect{0, 0, 2000, 1500});
        d->save();
        a = makeRecord<kivProcess>("A", {112, 112, 150, 100});
        b = makeRecord<kivProcess>("B", {412, 112, 150, 100});
        c = makeRecord<kivProcess>("C", {112, 412, 150, 100});
        for (const auto& o : {a, b, c}) d->addNewObject(o);
        ab = d->linkFrom(a, b);
        // This save stores the diagram, the three processes and the link, so the later steps
        // change records that already have rows.
        ASSERT_TRUE(delegate->save());
        window = std::make_shared<platform::ui::Window>(Rect{0, 0, 1024, 768});
        canvas = kivDiagView::initWithDiagramm(d, &screen);
        window->addSubview(canvas);
        canvas->edit();
        settle();
        // Putting the diagram on a canvas and entering edit mode may mark records too; a second
        // save stores them, so that the first step's difference comes from its own edit.
        ASSERT_TRUE(delegate->save());
    }
    void TearDown() override {
        card.reset();
        cardScreen.reset();
        canvas.reset();
        window.reset();
    }
    // Runs whatever is queued on the main loop, so that work an edit put off is done before the
    // store is read and saved.
    static void settle() { platform::RunLoop::main().runUntilIdle(); }
    std::shared_ptr<kivObjectSet> selectionOf(std::initializer_list<std::shared_ptr<kivObject>> objects) {
        return canvastest::selectionOf(d, objects);
    }
    // The canvas must have an undo manager, as it is dereferenced without a check. The undo and
    // redo steps use this one; typeName gives its host a manager of its own.
    platform::UndoManager& undo() { return *canvas->undoManager(); }

    // Types into the object's name on the inspector's General page and ends the edit.
    void typeName(const std::shared_ptr<kivObject>& obj, const std::string& typed) {
        // The page tag is set before the card is made, because the cast below needs the page shown
        // to be the General page.
        kivInspectorController::setDefaultPageTag(InspectorPageGeneral);
        host = std::make_shared<inspectortest::RecordingHost>();
        host->shown = d;
        host->item = obj;
        host->undo = std::make_unique<platform::UndoManager>();
        cardScreen = std::make_unique<inspectortest::CardScreen>(platform::ui::Idiom::Tablet);
        card = std::make_shared<kivCardController>(host);
        cardScreen->open(card);
        auto* inspector = dynamic_cast<kivInspectorController*>(card->viewControllers().front().get());
        ASSERT_NE(inspector, nullptr);
        inspector->startEdit();
        auto page = std::dynamic_pointer_cast<kivGeneralPageDelegate>(inspector->pageDelegate());
        ASSERT_TRUE(page && page->nameEdit());
        ASSERT_TRUE(platform::ui::driver::typeInto(*page->nameEdit(), typed));
        inspector->saveEdited();
        cardScreen->close();
    }

    std::shared_ptr<AppDelegate_Base> delegate;
    // Declared before canvas, which is given its address: members are destroyed in reverse order,
    // so the delegate outlives the view.
    canvastest::QuietDiagViewDelegate screen;
    std::shared_ptr<kivDiagramm> d;
    // Held here so that an object outlives its removal from the diagram: a is deleted in one step,
    // brought back by undo in the next and selected again for the paste.
    std::shared_ptr<kivObject> a, b, c;
    std::shared_ptr<kivLink> ab;
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<kivDiagView> canvas;
    std::shared_ptr<inspectortest::RecordingHost> host;
    std::unique_ptr<inspectortest::CardScreen> cardScreen;
    std::shared_ptr<kivCardController> card;
};

}  // namespace

// The steps run in order on one store, each starting from what the last one left: undo and redo
// need the move just before them, and the paste needs the deletion undone. Reordering or dropping
// a step can change what the later ones act on.
TEST_F(ChangedRecordsSave, EachKindOfEditIsWrittenAsASaveOfEveryRecordWritesIt) {
    // Declared outside the steps because two of them share each record: one creates it, a later
    // one changes it through the same captured reference.
    std::shared_ptr<kivAssignment> assignment;
    std::shared_ptr<kivMaterialUsage> usage;
    struct Step {
        const char* name;
        // NO where the step makes every record be asked anyway (a group's new row id, a new
        // diagram): the rows must still agree.
        bool quick;
        std::function<void(ChangedRecordsSave&)> edit;
    };
    const std::vector<Step> steps = {
        {"name typed in the inspector", true, [](ChangedRecordsSave& t) { t.typeName(t.a, "x"); }},
        {"selection moved on the canvas", true,
         [](ChangedRecordsSave& t) {
             t.canvas->setSelection(t.selectionOf({t.a, t.b}));
             t.canvas->startMoveSelection(40, 200);
             t.canvas->removeSelection();
         }},
        {"move undone", true, [](ChangedRecordsSave& t) { t.undo().undo(); }},
        {"move redone", true, [](ChangedRecordsSave& t) { t.undo().redo(); }},
        {"object resized", true, [](ChangedRecordsSave& t) { t.d->sizeObject(t.b, Rect{612, 212, 150, 100}, true); }},
        {"object added", true,
         [](ChangedRecordsSave& t) {
             auto o = makeRecord<kivProcess>("New", {712, 612, 150, 100});
             t.d->addNewObject(o);
             t.canvas->registerUndoAddObject(o);
         }},
        {"link added", true,
         [](ChangedRecordsSave& t) {
             auto l = t.d->linkFrom(t.b, t.c);
             t.canvas->linkDidAdded(l);
         }},
        {"link moved to a layer", true, [](ChangedRecordsSave& t) { t.ab->setLayer(2); }},
        {"object put on a layer", true, [](ChangedRecordsSave& t) { t.c->addToLayer(3); }},
        {"estimates entered", true,
         [](ChangedRecordsSave& t) {
             t.c->setTimeUnitType(TimeUnitHour);
             t.c->setOptimisticTime(3600);
             t.c->setExpectedTime(7200);
         }},
        {"run started", true, [](ChangedRecordsSave& t) { t.b->runOn(platform::Clock::now(), kivTiming::kReal); }},
        {"run's progress", true, [](ChangedRecordsSave& t) { t.b->realTiming()->setProgress(0.5); }},
        {"assignment added", true,
         [&assignment](ChangedRecordsSave& t) {
             auto r = kivWorkResource::create();
             r->setName("Ann");
             // The resource is registered first, then named in the assignment by its id; the
             // material usage further down is handed the resource object itself.
             kivWorkResource::addWorkResource(r);
             assignment = kivAssignment::create();
             assignment->setResourceID(r->kivID());
             t.c->addAssignment(assignment);
         }},
        {"assignment's units", true, [&assignment](ChangedRecordsSave&) { assignment->setUnits(50); }},
        {"material usage added", true,
         [&usage](ChangedRecordsSave& t) {
             auto m = kivMaterialResource::create();
             m->setName("Flour");
             m->setResourceType(1);
             kivMaterialResource::addMtResource(m);
             usage = kivMaterialUsage::create();
             usage->setResource(m);
             t.a->addMaterialUsage(usage);
         }},
        {"material usage's amount", true, [&usage](ChangedRecordsSave&) { usage->setAmount(3); }},
        {"object deleted with its links", true,
         [](ChangedRecordsSave& t) {
             t.canvas->selectObject(t.a);
             t.canvas->deleteSelected();
         }},
        {"delete undone", true, [](ChangedRecordsSave& t) { t.undo().undo(); }},
        {"objects pasted", true,
         [](ChangedRecordsSave& t) {
             t.canvas->setSelection(t.selectionOf({t.a, t.b}));
             t.canvas->copy();
             t.canvas->removeSelection();
             t.canvas->paste();
             t.canvas->removeSelection();
         }},
        {"drag and drill", true,
         [](ChangedRecordsSave& t) {
             t.canvas->setSelection(t.selectionOf({t.b, t.c}));
             t.canvas->drillSet();
         }},
        {"drag and drill undone", true, [](ChangedRecordsSave& t) { t.undo().undo(); }},
        {"group drawn round two objects", false,
         [](ChangedRecordsSave& t) {
             // The rectangle runs from 92 to 612 across and from 92 to 552 down. c, placed at 112,
             // 412 with a size of 150 by 100, ends at 262 and 512 and so lies inside.
             auto g = kivObject::kivObjectByType(ObjectTypeGroup);
             g->setRect(Rect{92, 92, 520, 460});
             t.d->addNewObject(g);
         }},
        {"the diagram imported", false,
         [](ChangedRecordsSave& t) {
             const std::string path = (plenvio_test::home() / "plan.lnt").string();
             kivLntArchiver out(path, false);
             ASSERT_TRUE(out.exportDiagram(t.d));
             ASSERT_NE(DiagramFile::importFile(path), 0u);
             // The imported tree, edited after its first save.
             ASSERT_TRUE(t.delegate->save());
             // The import is looked up as the last object of the import folder, and its own
             // diagram is reached through drillDown. The first object inside is renamed here, the
             // last one in the next step.
             auto folder = t.delegate->importFolderDiagramm()->kivObjects().back();
             folder->drillDown()->kivObjects().front()->setName(std::string("Imported"));
         }},
        {"imported object renamed", true,
         [](ChangedRecordsSave& t) {
             auto folder = t.delegate->importFolderDiagramm()->kivObjects().back();
             folder->drillDown()->kivObjects().back()->setName(std::string("Renamed"));
         }},
    };
    const std::string path = delegate->database().path();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit(*this);
        settle();
        // A failed ASSERT inside an edit or typeName returns from that function alone, so it is
        // looked for here; later steps use what earlier ones made and could not go on.
        if (HasFatalFailure()) return;
        // Asked before the save, since it tells how the coming save will work; afterwards the
        // answer would be about the next one.
        const bool quick = d->savesChangedOnly();
        const auto before = everyRow(path);
        ASSERT_TRUE(delegate->save());
        const auto written = everyRow(path);
        if (step.quick) {
            EXPECT_TRUE(quick);
        }
        // The same store, every record asked.
        SaveSet::distrustAll();
        // If the first save missed a changed record, this one writes it and the rows no longer
        // match. The next quick step also shows that a full save brings the quick way back.
        ASSERT_TRUE(delegate->save());
        EXPECT_EQ(everyRow(path), written);
        // Guards against an edit that did nothing: without a difference the comparison above would
        // hold whatever the save did.
        EXPECT_NE(written, before);
    }
}
