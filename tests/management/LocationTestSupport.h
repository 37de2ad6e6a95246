/*
 * Launches the application delegate at a fixed time for each test and loads its state, after which
 * add fills the location registry that the controllers under test read.
 */
#pragma once
// A launched base delegate over a fresh database, and locations made in a line.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/AppDelegate_Base.h"
#include "core/kivLocation.h"
#include "platform/foundation/time/Clock.h"

namespace loctest {

class LocationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::set(1700000000.0);
        delegate = AppDelegate_Base::create();
        delegate->beginBaseLaunch();
        // A fatal failure here leaves SetUp before the state is loaded, and GoogleTest then skips
        // the test body.
        ASSERT_TRUE(delegate->database().isOpen());
        delegate->loadState();
    }
    static std::shared_ptr<kivLocation> add(int32_t type, std::optional<std::string> name,
                                            std::optional<std::string> key = std::nullopt, uint64_t roles = 0) {
        auto l = kivLocation::create();
        l->setLocationType(type);
        l->setName(std::move(name));
        l->setKey(std::move(key));
        // Roles are a bit mask; the default 0 means none.
        l->setLocationRoles(roles);
        kivLocation::addLocation(l);
        return l;
    }
    std::shared_ptr<AppDelegate_Base> delegate;
};

}  // namespace loctest
