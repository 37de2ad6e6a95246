// A cut and its paste are one move: the cut's row deletes wait for the paste's write, so a
// disk that fills between the two leaves the objects where they were in the file, never in
// neither place; once there is room, one save writes the whole move.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "canvas/view/kivDiagView.h"
#include "core/SaveSet.h"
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
#include "tests/core/CoreTestSupport.h"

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
