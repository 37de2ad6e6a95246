// The completion check through the kept index against the walk over every member: two
// diagrams under running parents take the same random edits and runs, one checked each way,
// and after every step their weights and their parents' runs must agree, and the open real
// run the focus would move to must be the one a walk of the list finds.
#include <gtest/gtest.h>

#include <random>

#include "execution/CompletionIndex.h"
#include "execution/kivProxy.h"
#include "tests/execution/RunEngineFixture.h"

using namespace runtest;

namespace {

// One of the two diagrams with everything a step needs to name.
struct CompletionWorld {
    std::shared_ptr<kivObject> parent, master;
    std::shared_ptr<kivDiagramm> sub;
    std::vector<std::shared_ptr<kivObject>> objects;
    std::vector<std::shared_ptr<kivLink>> links;
};

class CompletionIndexCheck : public RunEngineTest {
protected:
    CompletionWorld makeWorld(const std::string& name) {
        CompletionWorld w;
        w.parent = object(name);
        w.master = object(name + " master");
        w.sub = drillDown(w.parent);
        w.parent->runOn(monday(9), kReal, std::nullopt);
        w.parent->runOn(monday(9), kPlan, std::nullopt);
        return w;
    }

    // The step `op` with the random numbers `a` and `b`, as a user or the run would take it.
    void step(CompletionWorld& w, int op, uint32_t a, uint32_t b) {
        auto& objs = w.objects;
        auto pick = [&](uint32_t r) { return objs[r % objs.size()]; };
        switch (objs.empty() ? 0 : op) {
            case 0:
            case 1: {  // a new object: mostly processes, some comments and proxies
                const int32_t type = a % 7 == 0 ? kCommentType : a % 7 == 1 ? ObjectTypeProxy : kProcessType;
                auto o = kivObject::kivObjectByType(type);
                o->setRect(platform::Rect{double(a % 1900), double(b % 1400), 80, 60});
                if (auto p = std::dynamic_pointer_cast<kivProxy>(o); p && b % 2) p->setMaster(w.master);
                w.sub->addNewObject(o);
                objs.push_back(o);
                break;
            }
            case 2: {  // delete an object with its links
                auto o = pick(a);
                std::erase_if(w.links, [&](const auto& l) { return l->from() == o || l->to() == o; });
                std::erase(objs, o);
                w.sub->deleteObject(o);
                break;
            }
            case 3: {  // a new link
                auto from = pick(a), to = pick(b);
                if (from == to) break;
                auto l = kivLink::create();
                l->setFrom(from);
                l->setTo(to);
                w.sub->addNewLink(l);
                w.links.push_back(l);
                break;
            }
            case 4: {  // delete a link
                if (w.links.empty()) break;
                auto l = w.links[a % w.links.size()];
                std::erase(w.links, l);
                w.sub->deleteLink(l);
                break;
            }
            case 5: {  // fix a weight, or free it, as the inspector does
                auto o = pick(a);
                o->setIsCompleteBonusFixed(b % 3 != 0);
                if (b % 3 != 0) o->setCompleteBonus(static_cast<int64_t>(b % 70));
                w.sub->setIsNeedCheckStatus(true);
                w.sub->checkCompleteStatusFull();
                break;
            }
            case 6: {  // a run ends, fails or starts
                auto o = pick(a);
                const int32_t mode = b % 2 ? kReal : kPlan;
                if (b % 5 == 0) {
                    o->failedOn(now(), mode, std::nullopt);
                } else if (b % 5 == 1) {
                    o->runOn(now(), mode, std::nullopt);
                } else {
                    o->setProgress(b % 5 == 2 ? 0.5f : 1.0f, mode, std::nullopt);
                }
                break;
            }
            case 7: {  // a proxy's master comes or goes
                auto p = std::dynamic_pointer_cast<kivProxy>(pick(a));
                if (!p) break;
                p->setMaster(b % 2 ? w.master : nullptr);
                w.sub->setIsNeedCheckStatus(true);
                w.sub->checkCompleteStatusFull();
                break;
            }
            case 8: {  // a weighed object waiting behind another, as pasted after it
                auto before = pick(a);
                auto o = kivObject::kivObjectByType(kProcessType);
                o->setRect(platform::Rect{double(a % 1900), double(b % 1400), 80, 60});
                o->setIsCompleteBonusFixed(true);
                o->setCompleteBonus(static_cast<int64_t>(b % 30));
                w.sub->addNewObject(o);
                objs.push_back(o);
                auto l = kivLink::create();
                l->setFrom(before);
                l->setTo(o);
                w.sub->addNewLink(l);
                w.links.push_back(l);
                break;
            }
            case 9:  // the indexes made again ahead of any check, as a load makes them
                w.sub->buildEditIndexes();
                break;
            default: break;
        }
    }

    // `steps` random steps from `seed` over the ops below `ops`, taken by both diagrams.
    void compareRandomSteps(uint32_t seed, int ops, int steps) {
        CompletionWorld kept = makeWorld("Kept"), walked = makeWorld("Walked");
        std::mt19937 rng(seed);
        for (int i = 0; i < steps; ++i) {
            // Fewer than 100 end objects at first, then more: both ways of sharing.
            const int op = i < 150 ? static_cast<int>(rng() % ops) : static_cast<int>(rng() % 4 == 0 ? 1 : rng() % ops);
            const uint32_t a = rng(), b = rng();
            advance(60);
            step(kept, op, a, b);
            kivDiagramm::setUseCompletionIndex(false);
            step(walked, op, a, b);
            kivDiagramm::setUseCompletionIndex(true);
            ASSERT_EQ(outcome(kept), outcome(walked)) << "step " << i << " op " << op;
            ASSERT_EQ(kept.sub->verifyIndexes(), "") << "step " << i << " op " << op;
            expectOpenRunsAsTheWalk(kept);
            if (HasFatalFailure()) return;
        }
    }

    // The open real run the focus moves to, from the kept index and from a walk of the list.
    static void expectOpenRunsAsTheWalk(const CompletionWorld& w) {
        auto walk = [&](const kivObject* except) -> std::shared_ptr<kivObject> {
            for (const auto& o : w.sub->kivObjects())
                if (o.get() != except && CompletionIndex::isOpenRealRun(*o)) return o;
            return nullptr;
        };
        const auto first = walk(nullptr);
        ASSERT_EQ(w.sub->firstOpenRealRun(nullptr), first);
        if (first) {
            ASSERT_EQ(w.sub->firstOpenRealRun(first.get()), walk(first.get()));
        }
    }

    // Weights in list order, then the parent's state, progress and end in each mode.
    static std::string outcome(const CompletionWorld& w) {
        std::string out;
        for (const auto& o : w.sub->kivObjects()) out += std::to_string(o->completeBonus()) + " ";
        for (int32_t mode : {kReal, kPlan}) {
            out += "| " + std::to_string(w.parent->timingState(mode, std::nullopt));
            if (auto t = w.parent->timingFor(std::nullopt, mode)) {
                out += " " + std::to_string(t->progress());
                out += " " + (t->end() ? std::to_string(*t->end()) : std::string("-"));
                out += " " + (t->start() ? std::to_string(*t->start()) : std::string("-"));
            }
        }
        return out;
    }
};

TEST_F(CompletionIndexCheck, KeptIndexAnswersAsTheWalkThroughRandomEditsAndRuns) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        compareRandomSteps(seed, 8, 260);
    }
}

// Weighed objects pasted behind others, waiting for them: weights on members that have not run
// yet, which the check passes over without asking about runs, must still answer as the walk.
TEST_F(CompletionIndexCheck, WeighedObjectsWaitingBehindOthersAnswerAsTheWalk) {
    for (uint32_t seed : {7u, 8u, 9u}) {
        SCOPED_TRACE(seed);
        compareRandomSteps(seed, 9, 260);
    }
}

// The index made ahead of the first check, as a load makes it (weights that the check sets
// left to it, kinds and open runs worked out at once), answers as the walk from then on.
TEST_F(CompletionIndexCheck, AnIndexMadeAheadAnswersAsTheWalk) {
    for (uint32_t seed : {10u, 11u, 12u}) {
        SCOPED_TRACE(seed);
        compareRandomSteps(seed, 10, 260);
    }
}

}  // namespace
