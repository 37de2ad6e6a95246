#pragma once
// The records that hang on an object's row (runs, assignments, material usages): made for a
// test, and checked against what the file holds for them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "core/kivAssignment.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "core/kivObject.h"
#include "core/kivObjectLink.h"
#include "core/kivWorkResource.h"
#include "execution/kivTiming.h"
#include "tests/core/CoreTestSupport.h"

namespace coretest {

// A new work resource of that name, assigned to `o` with `units`.
inline std::shared_ptr<kivAssignment> assignNew(kivObject& o, const std::string& resource, double units) {
    auto r = kivWorkResource::create();
    r->setName(resource);
    kivWorkResource::addWorkResource(r);
    auto a = kivAssignment::create();
    a->setResourceID(r->kivID());
    a->setUnits(units);
    o.addAssignment(a);
    return a;
}

// A new material resource of that name (a fixed amount).
inline std::shared_ptr<kivMaterialResource> newMaterial(const std::string& name) {
    auto m = kivMaterialResource::create();
    m->setName(name);
    m->setResourceType(1);
    kivMaterialResource::addMtResource(m);
    return m;
}

// `o` uses `amount` of `m`.
inline std::shared_ptr<kivMaterialUsage> use(kivObject& o, const std::shared_ptr<kivMaterialResource>& m, double amount) {
    auto u = kivMaterialUsage::create();
    u->setResource(m);
    u->setAmount(amount);
    o.addMaterialUsage(u);
    return u;
}

// What hangs on an object's row reads back from the file as the record holds it: each run
// and the object's row naming its current ones, each assignment and material usage.
inline void expectHangingRowsOf(platform::Database& db, const kivObject& o) {
    const std::string row = " FROM kiv_object WHERE object_id=" + std::to_string(o.kivID());
    for (const auto& [t, column] : {std::pair{o.realTiming(), "timing"}, {o.planTiming(), "plan_timing"}}) {
        if (!t) continue;
        ASSERT_NE(t->kivID(), 0u) << o.name().value_or("") << " " << column;
        EXPECT_FALSE(t->isNeedSave()) << o.name().value_or("") << " " << column;
        EXPECT_EQ(scalar(db, std::string("SELECT ") + column + row), static_cast<int64_t>(t->kivID())) << o.name().value_or("");
        auto stored = kivTiming::loadByID(t->kivID());
        ASSERT_TRUE(stored) << o.name().value_or("") << ": its " << column << " row is missing";
        EXPECT_EQ(stored->kivObjectID(), o.kivID()) << o.name().value_or("");
        EXPECT_EQ(stored->progress(), t->progress()) << o.name().value_or("");
        EXPECT_EQ(stored->start(), t->start()) << o.name().value_or("");
    }
    const auto links = kivObjectLink::loadObjectLinks(o.kivID());
    auto storedLink = [&links](uint64_t id) -> std::shared_ptr<kivObjectLink> {
        for (const auto& l : links)
            if (l->kivID() == id) return l;
        return nullptr;
    };
    if (o.assignments()) {
        for (const auto& a : *o.assignments()) {
            auto stored = std::dynamic_pointer_cast<kivAssignment>(storedLink(a->kivID()));
            ASSERT_TRUE(stored) << o.name().value_or("") << ": an assignment's row is missing";
            EXPECT_EQ(stored->units(), a->units()) << o.name().value_or("");
        }
    }
    if (const auto& usages = o.materialUsagesDirect()) {
        for (const auto& u : *usages) {
            auto stored = std::dynamic_pointer_cast<kivMaterialUsage>(storedLink(u->kivID()));
            ASSERT_TRUE(stored) << o.name().value_or("") << ": a material usage's row is missing";
            EXPECT_EQ(stored->amount(), u->amount()) << o.name().value_or("");
        }
    }
}

}  // namespace coretest
