// The materials-changed marking that ends where a roll-up's own marking already went, against
// marking that always climbs to the top: two identical trees take the same random edits, reads
// and stored marks, one with each rule, and after every step every object's and diagram's mark,
// save flag and usages (roll-ups included, read without rolling up) must agree.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/kivDiagramm.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "scheduling/materials/RollUpMarks.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"

using coretest::CoreTest;

namespace {

// One of the two trees, with everything a step needs to name, in the order it was made.
struct MarkWorld {
    std::shared_ptr<kivDiagramm> root;
    std::vector<std::shared_ptr<kivObject>> objects;
    std::vector<std::shared_ptr<kivDiagramm>> diagrams;
    ~MarkWorld() {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) (*it)->setDrillDown(nullptr);
    }
};

class RollUpMarks : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        for (const char* name : {"Flour", "Bread"}) {
            auto m = kivMaterialResource::create();
            m->setName(std::string(name));
            kivMaterialResource::addMtResource(m);
            materials.push_back(m);
        }
    }

    // A tree from `seed`: a chain 40 levels deep with side branches, some of them folders.
    static void build(MarkWorld& w, uint32_t seed) {
        std::mt19937 rng(seed);
        w.root = modeltest::diagram("Root");
        w.diagrams.push_back(w.root);
        auto at = w.root;
        for (int level = 0; level < 40; ++level) {
            const int width = 1 + static_cast<int>(rng() % 3);
            std::shared_ptr<kivObject> down;
            for (int i = 0; i < width; ++i) {
                const bool folder = rng() % 6 == 0;
                auto o = modeltest::add(at, folder ? ObjectTypeFolder : ObjectTypeCommonProcess,
                                        "O" + std::to_string(w.objects.size()));
                w.objects.push_back(o);
                if (i == 0 || rng() % 4 == 0) {
                    auto d = modeltest::nest(o);
                    w.diagrams.push_back(d);
                    if (i == 0) down = o;
                    if (i != 0) {  // a short side branch
                        auto leaf = modeltest::add(d, ObjectTypeCommonProcess, "O" + std::to_string(w.objects.size()));
                        w.objects.push_back(leaf);
                    }
                }
            }
            at = down->drillDown();
        }
    }

    // The step `op` with the random numbers `a` and `b`.
    void step(MarkWorld& w, int op, uint32_t a, uint32_t b) {
        auto o = w.objects[a % w.objects.size()];
        auto own = [&]() -> std::shared_ptr<kivMaterialUsage> {
            const auto& list = o->materialUsagesDirect();
            if (!list) return nullptr;
            for (const auto& u : *list)
                if (!u->isComposed()) return u;
            return nullptr;
        };
        switch (op) {
            case 0: {  // a usage comes
                auto u = kivMaterialUsage::create();
                u->setResource(materials[b % 2]);
                u->setIsProducing(b % 3 == 0);
                u->setFloatParm(double(b % 9 + 1));
                u->setFloatParm2(double(b % 5 + 1));
                o->addMaterialUsage(u);
                break;
            }
            case 1:  // a usage goes
                if (auto u = own()) o->removeMaterialUsage(u);
                break;
            case 2:  // a usage's planned amount changes
                if (auto u = own()) u->setAmountPlan(double(b % 7));
                break;
            case 3:  // a read, rolling up what is marked below
                o->materialUsages();
                break;
            case 4: {  // a diagram's mark as a stored row or a merge left it, whatever lies above
                auto d = w.diagrams[b % w.diagrams.size()];
                d->setIsTOCNeedBuffer(a % 2 == 0);
                break;
            }
            default: break;
        }
    }

    // Marks, save flags and usages of every object and diagram, in the order they were made.
    static std::string state(const MarkWorld& w) {
        std::string out;
        for (const auto& d : w.diagrams) out += d->isMaterialsChanghed() ? "M" : "-";
        out += "|";
        for (const auto& o : w.objects) {
            out += o->isMaterialsChanghed() ? "m" : "-";
            out += o->isNeedSave() ? "s" : "-";
            if (const auto& list = o->materialUsagesDirect()) {
                out += "(";
                for (const auto& u : *list) {
                    out += std::to_string(u->subtype()) + ":" +
                           (u->resource() ? u->resource()->name().value_or("?") : std::string("-")) +
                           (u->isProducing() ? "+" : "-") + std::to_string(u->amountDirect()) + "/" +
                           std::to_string(u->amountPlanDirect()) + "x" + std::to_string(u->usagesCount()) + " ";
                }
                out += ")";
            }
        }
        for (const auto& d : w.diagrams) out += d->isNeedSave() ? "s" : "-";
        return out;
    }

    std::vector<std::shared_ptr<kivMaterialResource>> materials;
};

TEST_F(RollUpMarks, MarkingThatStopsAtTheRollUpsOwnMarksAnswersAsClimbingToTheTop) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        MarkWorld stopping, climbing;
        build(stopping, seed);
        build(climbing, seed);
        ASSERT_EQ(state(stopping), state(climbing));
        std::mt19937 rng(seed * 7919u);
        for (int i = 0; i < 400; ++i) {
            // Mostly usages coming and reads, which roll up; sometimes a mark left out of step.
            const uint32_t r = rng() % 20;
            const int op = r < 7 ? 0 : r < 9 ? 1 : r < 11 ? 2 : r < 19 ? 3 : 4;
            const uint32_t a = rng(), b = rng();
            step(stopping, op, a, b);
            rollup_marks::setStopAtMarked(false);
            step(climbing, op, a, b);
            rollup_marks::setStopAtMarked(true);
            ASSERT_EQ(state(stopping), state(climbing)) << "step " << i << " op " << op;
        }
    }
}

}  // namespace
