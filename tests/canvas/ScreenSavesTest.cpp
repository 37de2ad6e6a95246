// The saves a screen makes on its way (a drill-down, a roll-up, opening the list or the
// queues) are the application's one save: all its rows in one transaction, so a store that
// ends the transaction halfway leaves none of them in the file, every record owed and the
// failure told once; the next save writes them all.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "canvas/screens/kivDiagViewController.h"
#include "core/kivDiagramm.h"
#include "core/screens/AppDelegate_Shared.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"

namespace {

using platform::Rect;

class ScreenSaves : public ::testing::Test {
public:
    void SetUp() override {
        ui = std::make_unique<uitest::Screen>(platform::ui::Idiom::Tablet, false);
        platform::Clock::set(coretest::kNow);
        delegate = AppDelegate_Shared::create();
        delegate->applicationDidFinishLaunchingBase();
        desktop = delegate->rootDiagramm();
        ASSERT_TRUE(desktop);
        for (const auto& o : desktop->kivObjects())
            if (o->name() == "My first diagram") folder = o;
        ASSERT_TRUE(folder && folder->drillDown());
        screen = kivRootViewController::initWithDiagramm<kivDiagViewController>(desktop);
        delegate->setWindow(ui->window);
        delegate->setDiagCont(screen);
        ui->show(screen);
        platform::RunLoop::main().runUntilIdle();
    }
    void TearDown() override {
        screen.reset();
        ui.reset();
    }
    platform::Database& db() { return delegate->database(); }
    int64_t inFile(const std::string& name) {
        return coretest::scalar(db(), "SELECT count(*) FROM kiv_object WHERE name='" + name + "'").value_or(-1);
    }

    std::unique_ptr<uitest::Screen> ui;
    std::shared_ptr<AppDelegate_Shared> delegate;
    std::shared_ptr<kivDiagramm> desktop;
    std::shared_ptr<kivObject> folder;
    std::shared_ptr<kivDiagViewController> screen;
};

TEST_F(ScreenSaves, AreAllOrNothingAndToldOnce) {
    struct Way {
        const char* name;
        // Where the new objects go, then the step that saves.
        std::function<std::shared_ptr<kivDiagramm>(ScreenSaves&)> before;
        std::function<void(ScreenSaves&)> step;
    };
    const Way ways[] = {
        {"drill-down", [](ScreenSaves& t) { return t.desktop; },
         [](ScreenSaves& t) { t.screen->drillDownTo(t.folder->drillDown(), t.folder->rect()); }},
        {"roll-up",
         [](ScreenSaves& t) {
             t.screen->drillDownTo(t.folder->drillDown(), t.folder->rect());
             platform::RunLoop::main().runUntilIdle();
             return t.folder->drillDown();
         },
         [](ScreenSaves& t) { t.screen->rollUpTo(t.desktop, t.folder->rect()); }},
        {"list", [](ScreenSaves& t) { return t.desktop; }, [](ScreenSaves& t) { t.screen->openList(); }},
        {"queues", [](ScreenSaves& t) { return t.desktop; }, [](ScreenSaves& t) { t.screen->openQueues(); }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        auto where = w.before(*this);
        ASSERT_TRUE(where);
        auto first = makeRecord<kivProcess>(std::string(w.name) + " 1", Rect{600, 400, 150, 100});
        auto second = makeRecord<kivProcess>(std::string(w.name) + " 2", Rect{800, 400, 150, 100});
        where->addNewObject(first);
        where->addNewObject(second);
        // The store ends the transaction at the second row, as a failing disk does.
        coretest::exec(db(), "CREATE TRIGGER lost AFTER INSERT ON kiv_object WHEN new.name='" + *second->name() +
                                 "' BEGIN SELECT raise(rollback,'disk I/O error'); END");
        delegate->clearReportedErrors();
        w.step(*this);
        platform::RunLoop::main().runUntilIdle();
        EXPECT_EQ(inFile(*first->name()), 0);
        EXPECT_EQ(inFile(*second->name()), 0);
        EXPECT_TRUE(first->isNeedSave());
        EXPECT_EQ(first->kivID(), 0u);
        int told = 0;
        for (const auto& m : delegate->reportedErrors()) told += m.rfind("Failed to save changes", 0) == 0;
        EXPECT_EQ(told, 1);

        coretest::exec(db(), "DROP TRIGGER lost");
        EXPECT_TRUE(delegate->save());
        EXPECT_EQ(inFile(*first->name()), 1);
        EXPECT_EQ(inFile(*second->name()), 1);
        if (screen->presentedViewController()) screen->dismissViewController(false);
        platform::RunLoop::main().runUntilIdle();
        if (screen->diagramm() != desktop) screen->rollUpTo(desktop, folder->rect());
        platform::RunLoop::main().runUntilIdle();
    }
}

}  // namespace
