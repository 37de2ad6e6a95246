// Proxies and the proxy watch: setting masters with the cycle guard, the join rule, mirroring
// the master's completion across diagrams, deletion, copies and the launch rows.
#include <gtest/gtest.h>

#include <future>

#include "core/AppDelegate_Base.h"
#include "execution/kivProxy.h"
#include "execution/kivProxyWatch.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/execution/RunEngineFixture.h"

using namespace runtest;

namespace {

class Proxy : public RunEngineTest {
protected:
    void SetUp() override {
        RunEngineTest::SetUp();
        other = kivDiagramm::diagrammWithName(std::string("Other"), platform::Rect{0, 0, 2000, 1500});
    }

    kivProxyWatch& watch() { return *kivProxyWatch::proxyWatch(); }

    size_t pairsOf(const std::shared_ptr<kivProxy>& p) {
        size_t pairs = 0;
        for (const auto& pair : watch().proxyPairs()) pairs += pair->proxy.lock() == p ? 1 : 0;
        return pairs;
    }

    std::shared_ptr<kivProxy> proxy(const std::string& name, std::shared_ptr<kivDiagramm> in) {
        auto p = std::dynamic_pointer_cast<kivProxy>(object(name, ObjectTypeProxy, in));
        platform::RunLoop::main().runUntilIdle();  // the proxy joins the watch on the main loop
        return p;
    }

    std::shared_ptr<kivDiagramm> other;
};

TEST_F(Proxy, MasterSetsNamesFlagAndPair) {
    auto x = object("X");
    auto p = proxy("P", other);
    EXPECT_TRUE(p->isSkipClass());
    p->setNewMaster(x);
    EXPECT_EQ(p->master(), x);
    EXPECT_FALSE(p->isSkipClass());
    EXPECT_EQ(p->name(), diagram->name());
    EXPECT_EQ(p->description(), std::string("X"));
    EXPECT_TRUE(x->isHaveProxy());
    EXPECT_EQ(p->kivTypeClass(), kivObject::kivTypeClass(x->kivType()));
    EXPECT_EQ(pairsOf(p), 1u);

    // Itself or another proxy cannot be a master: either clears it.
    auto q = proxy("Q", other);
    for (const std::shared_ptr<kivObject>& bad : {std::static_pointer_cast<kivObject>(p), std::static_pointer_cast<kivObject>(q)}) {
        p->setNewMaster(x);
        p->setMaster(bad);
        EXPECT_EQ(p->master(), nullptr);
        EXPECT_EQ(p->altCount(), 0u);
        EXPECT_EQ(p->description(), std::nullopt);
    }
    // The last pair left X: its flag goes.
    EXPECT_FALSE(x->isHaveProxy());
}

// A proxy that a job makes (an import decodes one) joins the watch once the job has let go of
// the model: while the job may still change the proxy and the watch, the main loop touches neither.
TEST_F(Proxy, AProxyAJobMakesJoinsTheWatchAfterTheJob) {
    std::promise<void> made, release;
    std::shared_future<void> released = release.get_future().share();
    std::shared_ptr<kivProxy> p;
    platform::Jobs::shared().submit([&] {
        p = std::dynamic_pointer_cast<kivProxy>(object("P", ObjectTypeProxy, other));
        made.set_value();
        released.wait();
    });
    made.get_future().wait();
    ASSERT_TRUE(p);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(pairsOf(p), 0u);

    release.set_value();
    platform::Jobs::shared().waitForJob();
    EXPECT_EQ(pairsOf(p), 1u);
}

TEST_F(Proxy, ACycleThroughAnotherProxyIsRefused) {
    // Other: Q (proxy of X) -> P. Making X P's master would have X wait for itself.
    auto x = object("X");
    auto q = proxy("Q", other);
    q->setNewMaster(x);
    ASSERT_EQ(q->master(), x);
    auto p = proxy("P", other);
    link(q, p);
    p->setNewMaster(x);
    EXPECT_EQ(p->master(), nullptr);
    EXPECT_EQ(p->altCount(), 0u);

    // A chain in the master's own diagram: X -> Y, a proxy of X behind Y's proxy ...
    auto y = object("Y");
    link(x, y);
    auto r = proxy("R", other);
    r->setNewMaster(y);
    auto s = proxy("S", other);
    link(r, s);
    // ... S behind R (standing for Y) may stand for Z, which nothing joins to S.
    auto z = object("Z");
    s->setNewMaster(z);
    EXPECT_EQ(s->master(), z);
    // A proxy behind its own master is refused too.
    auto t = proxy("T", diagram);
    link(x, t);
    t->setNewMaster(x);
    EXPECT_EQ(t->master(), nullptr);
}

TEST_F(Proxy, JoinRule) {
    auto x = object("X");
    auto p1 = proxy("P1", other);
    auto p2 = proxy("P2", other);
    auto in1 = object("In1", kProcessType, other);
    auto in2 = object("In2", kProcessType, other);
    link(in1, p1);
    link(in2, p2);
    p1->setNewMaster(x);
    p2->setNewMaster(x);
    auto& w = watch();
    // Neither proxy reached: no start for the master, free or not.
    EXPECT_EQ(w.checkObject(x, monday(10), false, kReal), std::nullopt);
    EXPECT_EQ(w.checkObject(x, monday(10), true, kReal), std::nullopt);
    auto start = [](const std::shared_ptr<kivObject>& o, double at) {
        auto t = kivTiming::newTimingFor(o);
        t->setStart(at);
        o->addTiming(t);
    };
    start(p1, monday(11));
    EXPECT_EQ(w.checkObject(x, monday(10), false, kReal), std::nullopt);  // P2 not reached
    start(p2, monday(12));
    struct Case {
        double runDate;
        bool free;
        double expected;
    };
    const Case cases[] = {
        {monday(10), false, monday(12)},  // the latest proxy start
        {monday(13), false, monday(13)},  // the run date when later
        {monday(13), true, monday(12)},   // free: the run date does not count
    };
    for (const auto& c : cases) EXPECT_EQ(w.checkObject(x, c.runDate, c.free, kReal), c.expected) << local(c.runDate);
    EXPECT_EQ(w.checkObject(x, monday(10), false, kPlan), std::nullopt);  // no plan runs
    EXPECT_EQ(w.checkObject(nullptr, monday(10), false, kReal), std::nullopt);

    // Proxies without inputs do not hold the master back.
    auto y = object("Y");
    proxy("Loose", other)->setNewMaster(y);
    EXPECT_EQ(w.checkObject(y, monday(10), false, kReal), monday(10));
    EXPECT_EQ(w.checkObject(y, monday(10), true, kReal), monday(10));
}

TEST_F(Proxy, MasterAndProxyStayInStepAcrossDiagrams) {
    // Run: W -> X; Other: S -> P (proxy of X) -> After. X waits for P; P completes with X.
    auto w = object("W");
    auto x = object("X");
    link(w, x);
    auto s = object("S", kProcessType, other);
    auto p = proxy("P", other);
    auto after = object("After", kProcessType, other);
    link(s, p);
    link(p, after);
    p->setNewMaster(x);

    w->runOn(monday(9), kReal, std::nullopt);
    w->setProgress(1.0f, monday(10), kReal, std::nullopt);
    EXPECT_EQ(x->realTiming(), nullptr);  // P not reached yet

    s->runOn(monday(9), kReal, std::nullopt);
    s->setProgress(1.0f, monday(11), kReal, std::nullopt);
    ASSERT_NE(p->realTiming(), nullptr);
    ASSERT_NE(x->realTiming(), nullptr);
    EXPECT_EQ(x->realTiming()->start(), monday(11));
    EXPECT_EQ(p->realTiming()->progress(), 0.0f);

    x->setProgress(1.0f, monday(12), kReal, std::nullopt);
    EXPECT_EQ(p->realTiming()->progress(), 1.0f);
    EXPECT_EQ(p->realTiming()->end(), monday(12));
    ASSERT_NE(after->realTiming(), nullptr);
    EXPECT_EQ(after->realTiming()->start(), monday(12));

    // Taking the master's completion back takes the proxy's back as well.
    x->setProgress(0.5f, kReal, std::nullopt);
    EXPECT_EQ(p->realTiming()->progress(), 0.0f);
}

TEST_F(Proxy, NestedContextsAreNotRun) {
    auto x = object("X");
    auto p = proxy("P", other);
    p->setNewMaster(x);
    p->runOn(monday(9), kReal, std::string("a"));
    EXPECT_EQ(p->timingFor(std::string("a"), kReal), nullptr);
    auto loose = proxy("Loose", other);
    loose->runOn(monday(9), kReal, std::nullopt);
    EXPECT_EQ(loose->realTiming(), nullptr);  // without a master, nothing at all
}

TEST_F(Proxy, DeletingMasterOrLastProxy) {
    auto x = object("X");
    auto p = proxy("P", other);
    auto q = proxy("Q", other);
    p->setNewMaster(x);
    q->setNewMaster(x);
    p->deleteFromBase();
    EXPECT_TRUE(x->isHaveProxy());  // Q still stands for it
    q->deleteFromBase();
    EXPECT_FALSE(x->isHaveProxy());

    auto y = object("Y");
    auto r = proxy("R", other);
    auto s = proxy("S", other);
    r->setNewMaster(y);
    s->setNewMaster(y);
    y->deleteFromBase();
    for (const auto& pr : {r, s}) {
        EXPECT_EQ(pr->master(), nullptr);
        EXPECT_EQ(pr->altCount(), 0u);
        EXPECT_TRUE(pr->isSkipClass());
    }
}

TEST_F(Proxy, MasterIsFoundByIdAndLostWhenGone) {
    auto x = object("X");
    auto p = proxy("P", other);
    p->setNewMaster(x);
    diagram->save();
    other->save();
    ASSERT_NE(x->kivID(), 0u);
    // A proxy that knows only the id looks the master up on first use.
    auto fresh = makeRecord<kivProxy>(std::string("F"), platform::Rect{0, 0, 100, 60});
    fresh->setKivID(999);
    fresh->setAltCount(x->kivID());
    EXPECT_EQ(fresh->master(), x);
    EXPECT_EQ(fresh->description(), std::string("X"));
    // An id that names nothing clears the master and the stored id.
    auto lost = makeRecord<kivProxy>(std::string("L"), platform::Rect{0, 0, 100, 60});
    lost->setKivID(998);
    lost->setAltCount(123456);
    lost->setIsNeedSave(false);
    EXPECT_EQ(lost->master(), nullptr);
    EXPECT_EQ(lost->altCount(), 0u);
    EXPECT_TRUE(lost->isNeedSave());
}

TEST_F(Proxy, CopiesKeepOutsideMastersAndGetTheirOwnPair) {
    auto x = object("X");
    auto p = proxy("P", other);
    p->setNewMaster(x);
    auto c = std::dynamic_pointer_cast<kivProxy>(p->copy());
    ASSERT_NE(c, nullptr);
    c->hierarchyLinkObject(other);  // X lies outside the copied tree: kept
    EXPECT_EQ(c->master(), x);
    std::shared_ptr<kivProxyPair> mine, theirs;
    for (const auto& pair : watch().proxyPairs()) {
        if (pair->proxy.lock() == c) mine = pair;
        if (pair->proxy.lock() == p) theirs = pair;
    }
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(mine, theirs);

    // A master inside the copied tree: the copy stands for the copy of the master.
    auto inner = drillDown(object("Holder"));
    auto m = object("M", kProcessType, inner);
    auto q = proxy("Q", inner);
    q->setNewMaster(m);
    auto copied = inner->copyDiagramm();
    ASSERT_NE(copied, nullptr);
    std::shared_ptr<kivProxy> qc;
    std::shared_ptr<kivObject> mc;
    for (const auto& o : copied->kivObjects()) {
        if (auto pr = std::dynamic_pointer_cast<kivProxy>(o)) qc = pr;
        else mc = o;
    }
    ASSERT_NE(qc, nullptr);
    copied->hierarchyLinkObject(copied);
    EXPECT_EQ(qc->master(), mc);
    EXPECT_EQ(q->master(), m);
}

TEST_F(Proxy, CopiedTreesJoinProxiesToTheCopiedMastersAtAnyDepth) {
    // Other: M, Holder -> (M2, A -> (Q of M, R of M2)); copied whole, from the top.
    auto m = object("M", kProcessType, other);
    auto level1 = drillDown(object("Holder", kProcessType, other));
    auto m2 = object("M2", kProcessType, level1);
    auto level2 = drillDown(object("A", kProcessType, level1));
    auto q = proxy("Q", level2);
    q->setNewMaster(m);
    auto r = proxy("R", level2);
    r->setNewMaster(m2);
    auto copied = other->copyDiagramm();
    ASSERT_NE(copied, nullptr);
    auto qc = std::dynamic_pointer_cast<kivProxy>(copied->hierarchyFindCopy(q));
    auto rc = std::dynamic_pointer_cast<kivProxy>(copied->hierarchyFindCopy(r));
    ASSERT_NE(qc, nullptr);
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(qc->master(), copied->hierarchyFindCopy(m));
    EXPECT_EQ(rc->master(), copied->hierarchyFindCopy(m2));
    EXPECT_NE(qc->master(), m);
    EXPECT_EQ(q->master(), m);
}

TEST_F(Proxy, AfterARestartTheStoredPairsJoinAgain) {
    // Run: X; Other: S -> P (proxy of X). Stored, then the process starts again.
    auto x = object("X");
    auto s = object("S", kProcessType, other);
    auto p = proxy("P", other);
    link(s, p);
    p->setNewMaster(x);
    diagram->save();
    other->save();
    const uint64_t xID = x->kivID(), sID = s->kivID(), pID = p->kivID();
    ASSERT_NE(pID, 0u);
    x.reset();
    s.reset();
    p.reset();
    diagram.reset();
    other.reset();
    platform::resetProcessState();
    setNow(monday(9));
    delegate = AppDelegate_Base::create();
    delegate->beginBaseLaunch();
    delegate->loadState();
    delegate->setIsCanSave(true);
    watch().initFromBase();
    ASSERT_EQ(watch().proxyPairs().size(), 1u);

    // Only the master's diagram is loaded; it may not start before its proxy is reached.
    auto x2 = kivObject::objectByID(xID);
    ASSERT_NE(x2, nullptr);
    EXPECT_TRUE(x2->isHaveProxy());
    EXPECT_EQ(watch().checkObject(x2, monday(10), false, kReal), std::nullopt);
    // The proxy's side runs: S completes, P is reached, the master may start at P's start.
    auto s2 = kivObject::objectByID(sID);
    s2->runOn(monday(9), kReal, std::nullopt);
    s2->setProgress(1.0f, monday(11), kReal, std::nullopt);
    auto p2 = std::dynamic_pointer_cast<kivProxy>(kivObject::objectByID(pID));
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p2->master(), x2);
    EXPECT_EQ(watch().checkObject(x2, monday(10), false, kReal), monday(11));
    // The master completes: the stored pair finds the proxy and completes it.
    x2->runOn(monday(11), kReal, std::nullopt);
    x2->setProgress(1.0f, monday(12), kReal, std::nullopt);
    EXPECT_EQ(p2->realTiming()->progress(), 1.0f);
    EXPECT_EQ(p2->realTiming()->end(), monday(12));
}

TEST_F(Proxy, LaunchLoadsOnePairPerProxyRow) {
    coretest::exec(db(), "INSERT INTO kiv_object (kiv_type, alt_count) VALUES (401, 7)");
    const auto rowID = coretest::scalar(db(), "SELECT max(object_id) FROM kiv_object WHERE kiv_type=401");
    const size_t before = watch().proxyPairs().size();
    watch().initFromBase();
    ASSERT_EQ(watch().proxyPairs().size(), before + 1);
    const auto& pair = watch().proxyPairs().back();
    EXPECT_EQ(pair->proxyID, static_cast<uint64_t>(*rowID));
    EXPECT_EQ(pair->objectID, 7u);
    EXPECT_EQ(pair->proxy.lock(), nullptr);

    coretest::exec(db(), "ALTER TABLE kiv_object RENAME TO kiv_object_gone");
    delegate->clearReportedErrors();
    watch().initFromBase();
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_EQ(delegate->reportedErrors()[0],
              "Failed to prepare statement with message'no such table: kiv_object', 'SELECT object_id, alt_count FROM "
              "kiv_object WHERE kiv_type=401'.");
}

}  // namespace
