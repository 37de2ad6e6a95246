// A cut and its paste are one move: the cut's row deletes wait for the paste's write, so a
// disk that fills between the two leaves the objects where they were in the file, never in
// neither place; once there is room, one save writes the whole move.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "canvas/view/kivDiagView.h"
#include "core/SaveSet.h"
#include "core/UnsavedChanges.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivProcess.h"
#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Window.h"
#include "tests/canvas/QuietDiagViewDelegate.h"
#include "tests/canvas/SelectionOf.h"
#include "tests/common/FaultyDisk.h"
#include "tests/common/StoreWriter.h"
#include "tests/common/StoreWriter.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/HangingRows.h"

using platform::Rect;

namespace {

class MoveOnAFullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::set(coretest::kNow);
        platform::ui::Device::setIdiom(platform::ui::Idiom::Tablet);
        platform::Pasteboard::general().clear();
        disk.emplace();  // before the store opens: its connection goes through it
        delegate = AppDelegate_Base::create();
        delegate->applicationDidFinishLaunchingBase();
        delegate->setIsCanSave(true);
        d = kivDiagramm::diagrammWithName(std::string("Plan"), Rect{0, 0, 2000, 1500});
        d->save();
        a = makeRecord<kivProcess>("A", {112, 112, 150, 100});
        b = makeRecord<kivProcess>("B", {412, 112, 150, 100});
        c = makeRecord<kivProcess>("C", {112, 412, 150, 100});
        for (const auto& o : {a, b, c}) d->addNewObject(o);
        d->linkFrom(a, b);
        ASSERT_TRUE(delegate->save());
        window = std::make_shared<platform::ui::Window>(Rect{0, 0, 1024, 768});
        canvas = kivDiagView::initWithDiagramm(d, &screen);
        window->addSubview(canvas);
        canvas->edit();
        platform::RunLoop::main().runUntilIdle();
    }
    void TearDown() override {
        disk->setFull(false);
        canvas.reset();
        window.reset();
        delegate.reset();
        platform::resetProcessState();  // closes the store before its disk goes
        disk.reset();
    }
    int64_t inFile(const std::string& where) {
        platform::Database reader;
        EXPECT_TRUE(reader.open(delegate->database().path(), platform::Database::OpenMode::ReadOnly));
        return coretest::scalar(reader, "SELECT count(*) FROM kiv_object WHERE diagramm_id=" + std::to_string(d->kivID()) +
                                            " AND " + where)
            .value_or(-1);
    }

    void deleteSelected(std::initializer_list<std::shared_ptr<kivObject>> objects) {
        canvas->setSelection(canvastest::selectionOf(d, objects));
        canvas->deleteSelected();
        platform::RunLoop::main().runUntilIdle();
    }
    void undo() {
        canvas->undoManager()->undo();
        platform::RunLoop::main().runUntilIdle();
    }
    // The file holds the diagram as memory holds it: each member and link once, under its id,
    // with what hangs on it, and no row naming a row that is gone.
    void expectFileHoldsTheDiagram() {
        platform::Database& db = delegate->database();
        const std::string inD = " WHERE diagramm_id=" + std::to_string(d->kivID());
        EXPECT_EQ(coretest::scalar(db, "SELECT count(*) FROM kiv_object" + inD), static_cast<int64_t>(d->kivObjects().size()));
        for (const auto& o : d->kivObjects()) {
            EXPECT_EQ(coretest::text(db, "SELECT name FROM kiv_object WHERE object_id=" + std::to_string(o->kivID())), o->name())
                << o->name().value_or("");
            coretest::expectHangingRowsOf(db, *o);
        }
        EXPECT_EQ(coretest::scalar(db, "SELECT count(*) FROM kiv_link" + inD), static_cast<int64_t>(d->kivLinks().size()));
        for (const auto& l : d->kivLinks()) {
            const std::string row = " FROM kiv_link WHERE link_id=" + std::to_string(l->kivID());
            EXPECT_EQ(coretest::scalar(db, "SELECT from_id" + row), static_cast<int64_t>(l->from()->kivID()));
            EXPECT_EQ(coretest::scalar(db, "SELECT to_id" + row), static_cast<int64_t>(l->to()->kivID()));
        }
        const std::string objects = " IN (SELECT object_id FROM kiv_object)";
        EXPECT_EQ(coretest::scalar(db, "SELECT count(*) FROM kiv_link WHERE from_id NOT" + objects + " OR to_id NOT" + objects), 0);
        EXPECT_EQ(coretest::scalar(db, "SELECT count(*) FROM kiv_timing WHERE timing_object_id NOT" + objects), 0);
        EXPECT_EQ(coretest::scalar(db, "SELECT count(*) FROM kiv_object_link WHERE ol_object_id NOT" + objects), 0);
    }

    std::optional<plenvio_test::FaultyDisk> disk;
    std::shared_ptr<AppDelegate_Base> delegate;
    canvastest::QuietDiagViewDelegate screen;
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> a, b, c;
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<kivDiagView> canvas;
};

}  // namespace

TEST_F(MoveOnAFullDisk, TheCutAndItsPasteAreInTheFileTogetherOrNotAtAll) {
    const std::string originals = "object_id IN (" + std::to_string(a->kivID()) + "," + std::to_string(b->kivID()) + ")";
    canvas->setSelection(canvastest::selectionOf(d, {a, b}));
    canvas->cut();
    platform::RunLoop::main().runUntilIdle();
    disk->setFull(true);
    canvas->paste();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(delegate->save());
    // As a quit that cannot save leaves the file: the two objects where they were.
    EXPECT_EQ(inFile(originals), 2);
    EXPECT_EQ(inFile("name IN ('A','B')"), 2);

    disk->setFull(false);
    ASSERT_TRUE(delegate->save());
    EXPECT_EQ(inFile(originals), 0);
    EXPECT_EQ(inFile("name IN ('A','B')"), 2);  // the pasted copies
    EXPECT_EQ(inFile("name='C'"), 1);
    // The file holds what a save that asks every record writes.
    SaveSet::distrustAll();
    delegate->clearReportedErrors();
    ASSERT_TRUE(delegate->save());
    EXPECT_EQ(inFile("1"), 3);
}

// A cut whose paste never came, with a quit that cannot save: what the quit lists names the
// cut objects, whose rows the file keeps, so the user knows they come back at the next start.
TEST_F(MoveOnAFullDisk, AQuitAfterACutNamesTheObjectsThatComeBack) {
    canvas->setSelection(canvastest::selectionOf(d, {a, b}));
    canvas->cut();
    platform::RunLoop::main().runUntilIdle();
    disk->setFull(true);
    EXPECT_FALSE(delegate->save());
    const UnsavedChanges lost = UnsavedChanges::collect(true);
    const std::string comeBack = "deleted objects the database file still holds, which come back at the next start: ";
    std::string named;
    for (const auto& l : lost.lines)
        if (l.rfind(comeBack, 0) == 0) named = l.substr(comeBack.size());
    EXPECT_TRUE(named == "\"A\", \"B\"" || named == "\"B\", \"A\"") << named;
    EXPECT_EQ(inFile("name IN ('A','B')"), 2);
}

// An object deleted and brought back by undo while the disk fills and empties, and another
// program holds the store a while, keeps its row whatever order the deletes owed meanwhile are
// written in.
TEST_F(MoveOnAFullDisk, AnUndoneDeleteKeepsItsRowWhateverDeletesAreWrittenMeanwhile) {
    coretest::use(*a, coretest::newMaterial("Flour"), 2);
    a->runOn(platform::Clock::now(), kivTiming::kReal);
    ASSERT_TRUE(delegate->save());

    disk->setFull(true);
    deleteSelected({a});  // A's row delete is owed
    undo();
    disk->setFull(false);
    deleteSelected({c});  // a run of deletes: the owed ones go first
    {
        delegate->database().setBusyWait(0.2, 1.0);
        plenvio_test::StoreWriter other(delegate->database().path());
        ASSERT_TRUE(other.held());
        deleteSelected({a});  // owed again
        undo();
        EXPECT_FALSE(delegate->save());
    }

    delegate->clearReportedErrors();
    EXPECT_TRUE(delegate->save());
    EXPECT_TRUE(delegate->reportedErrors().empty()) << delegate->reportedErrors().front();
    ASSERT_EQ(d->kivObjects().size(), 2u);
    expectFileHoldsTheDiagram();
}
