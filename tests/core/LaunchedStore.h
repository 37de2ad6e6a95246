#pragma once
// A base delegate after a whole first launch on a fresh home: the Desktop (1), the user guide
// (2), the import folder (3) with its diagram (4) and "My first diagram" (5) with its diagram (6).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "platform/foundation/time/Clock.h"
#include "tests/core/CoreTestSupport.h"

namespace coretest {

class LaunchedStore : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::set(kNow);
        delegate = AppDelegate_Base::create();
        delegate->applicationDidFinishLaunchingBase();
        ASSERT_EQ(delegate->rootDiagramm()->kivID(), 1u);
    }

    // An object of the diagram, saved, optionally with a new empty drill-down.
    std::shared_ptr<kivObject> add(const std::shared_ptr<kivDiagramm>& d, const std::string& name, bool drill = false,
                                   int64_t listOrder = 0) {
        auto o = kivObject::createWithName(name, platform::Rect{300, 300, 150, 120});
        o->setListOrderDirect(listOrder);
        d->addObject(o);
        if (drill) o->addDrillDownUsing(0);
        d->save();
        return o;
    }

    std::shared_ptr<AppDelegate_Base> delegate;
};

}  // namespace coretest
