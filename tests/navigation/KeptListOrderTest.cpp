// The list numbers kept by insertion answer as the walks over every member: two stored
// diagrams on canvases take the same random edits (new objects numbered on the way in,
// moves, deletions of objects and of selections, pastes, new and deleted links, numbers set
// through the diagram and directly, renumbering, undo and redo, the indexes made again as a
// load makes them), one with the kept index and one walking its members as specified. After
// every step their members, numbers, first free number and proposed numbers must agree; now
// and then the whole list order too, whose numbered part must be the stable sort of the
// members by number, and the stored rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "objects/kivProcess.h"
#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Window.h"
#include "tests/canvas/QuietDiagViewDelegate.h"
#include "tests/core/CoreTestSupport.h"

using platform::Point;
using platform::Rect;

namespace {

// One of the two diagrams, on its own canvas.
struct Side {
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<kivDiagView> canvas;
    bool kept = false;
};

class KeptListOrder : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        platform::ui::Device::setIdiom(platform::ui::Idiom::Tablet);
        platform::Pasteboard::general().clear();
        kivObject::setUseAutoOrder(true);
    }
    void TearDown() override {
        kivDiagramm::setUseListOrderIndex(true);
        for (Side* s : {&kept, &walked}) *s = Side{};
    }

    static void settle() { platform::RunLoop::main().runUntilIdle(); }

    // A stored diagram of `n` numbered processes in rows, some linked, on a canvas.
    void make(Side& s, const std::string& name, uint32_t seed, int n) {
        s.kept = &s == &kept;
        use(s);
        std::mt19937 rng(seed);
        s.d = kivDiagramm::diagrammWithName(name, Rect{0, 0, 3000, 2400});
        std::vector<std::shared_ptr<kivObject>> made;
        for (int i = 0; i < n; ++i) {
            auto o = makeRecord<kivProcess>("P" + std::to_string(i), Rect{40.0 + (i % 8) * 220, 80.0 + (i / 8) * 180, 150, 100});
            s.d->addNewObject(o);
            made.push_back(o);
        }
        for (int i = 0; i < n; ++i)
            if (rng() % 2) s.d->linkFrom(made[static_cast<size_t>(i)], made[rng() % made.size()]);
        s.d->save();
        s.window = std::make_shared<platform::ui::Window>(Rect{0, 0, 1024, 768});
        s.canvas = kivDiagView::initWithDiagramm(s.d, &screen);
        s.window->addSubview(s.canvas);
        s.canvas->edit();
        settle();
    }

    void use(const Side& s) { kivDiagramm::setUseListOrderIndex(s.kept); }

    std::shared_ptr<kivObjectSet> selectionOf(const Side& s, uint32_t a, uint32_t b) {
        const auto members = s.d->kivObjects().toVector();
        auto set = kivObjectSet::setFor(s.d);
        for (uint32_t k = 0; k < 1 + b % 5; ++k) set->addObject(members[(a + 7 * k) % members.size()]);
        set->resetFrame();
        return set;
    }

    // The step `op` with the random numbers `a`, `b`, `c`, as the user would take it.
    void step(Side& s, int op, uint32_t a, uint32_t b, uint32_t c) {
        use(s);
        kivDiagramm& d = *s.d;
        const auto members = d.kivObjects().toVector();
        const auto links = d.kivLinks().toVector();
        auto pick = [&](uint32_t r) { return members[r % members.size()]; };
        const Rect place{static_cast<double>(a % 2600), static_cast<double>(b % 2100), 150, 100};
        if (members.size() < 3 && op != 10 && op != 11) op = 0;
        switch (op) {
            case 0:
            case 1: {
                auto o = makeRecord<kivProcess>("N" + std::to_string(c % 100000), place);
                d.addNewObject(o);
                s.canvas->registerUndoAddObject(o);
                s.canvas->setUndoActionName("adding object");
                s.canvas->sendUndoState();
                break;
            }
            case 2: {
                // Now and then onto another object's place: centres that tie.
                auto o = pick(a);
                s.canvas->selectObject(o);
                const Rect to = c % 3 == 0 ? pick(b)->rect() : Rect{static_cast<double>(b % 2600), static_cast<double>(c % 2100), 150, 100};
                d.sizeObject(o, to, true);
                break;
            }
            case 3:
                s.canvas->selectObject(pick(a));
                s.canvas->deleteSelected();
                break;
            case 4:
                s.canvas->setSelection(selectionOf(s, a, b));
                s.canvas->deleteSelected();
                break;
            case 5:
                s.canvas->setSelection(selectionOf(s, a, b));
                s.canvas->copy();
                s.canvas->removeSelection();
                settle();
                s.canvas->setAncorPoint(Point{place.x, place.y});
                s.canvas->paste();
                break;
            case 6:
                if (auto l = d.linkFrom(pick(a), pick(b))) s.canvas->linkDidAdded(l);
                break;
            case 7:
                if (!links.empty()) {
                    auto l = links[a % links.size()];
                    s.canvas->linkWillDeleted(l);
                    d.deleteLink(l);
                }
                break;
            case 8:
                d.setListOrder(static_cast<int64_t>(b % (members.size() + 3)), pick(a));
                break;
            case 9:
                if (a % 4 == 0) d.fixSortedInListOrder(false);
                break;
            case 10:
                if (s.canvas->undoManager()->canUndo()) s.canvas->undoManager()->undo();
                break;
            case 11:
                if (s.canvas->undoManager()->canRedo()) s.canvas->undoManager()->redo();
                break;
            case 12:
                // Set on the object itself, as the undo of numbers does; the kept order built
                // before stays until a change of membership.
                if (b % 2) d.sortedObjects();
                pick(a)->setListOrder(static_cast<int64_t>(c % (members.size() + 3)));
                break;
            case 13:
                // The indexes made again from the members, as a load makes them.
                d.buildEditIndexes();
                break;
            default: break;
        }
        settle();
    }

    static std::vector<std::string> members(const kivDiagramm& d) {
        std::vector<std::string> out;
        for (const auto& o : d.kivObjects()) out.push_back(o->name().value_or("?") + "#" + std::to_string(o->listOrder()));
        return out;
    }
    static std::vector<std::string> names(const kivDiagramm::ObjectList& list) {
        std::vector<std::string> out;
        for (const auto& o : list) out.push_back(o->name().value_or("?") + "#" + std::to_string(o->listOrder()));
        return out;
    }
    // Sorted: the two diagrams share the tables, so row ids come in another order on each side.
    std::vector<std::string> storedRows(const kivDiagramm& d) {
        std::vector<std::string> out;
        platform::Statement st = db().prepare("SELECT name, list_order, rect_x, rect_y FROM kiv_object WHERE diagramm_id=" +
                                              std::to_string(d.kivID()));
        while (st.step().isRow()) out.push_back(st.columnText(0).value_or("") + "#" + st.columnText(1).value_or("") + "@" +
                                                st.columnText(2).value_or("") + "," + st.columnText(3).value_or(""));
        std::sort(out.begin(), out.end());
        return out;
    }

    // Both sides answer alike, and the kept side's order holds the stable sort by number.
    void compare(std::mt19937& rng, bool whole) {
        ASSERT_EQ(members(*kept.d), members(*walked.d));
        use(kept);
        const int64_t freeKept = kept.d->firstFreeListOrder();
        use(walked);
        ASSERT_EQ(freeKept, walked.d->firstFreeListOrder());
        for (int i = 0; i < 12; ++i) {
            // Some corners on a member's centre, where objects on one spot tie.
            Rect r{static_cast<double>(rng() % 2800), static_cast<double>(rng() % 2300), 150, 100};
            if (i % 3 == 0 && !kept.d->kivObjects().empty()) {
                const Rect m = kept.d->kivObjects().toVector()[rng() % kept.d->kivObjects().size()]->rect();
                r = Rect{m.x, m.y, m.width * 0.5, m.height * 0.5};
            }
            use(kept);
            const int64_t best = kept.d->bestListOrderForRect(r);
            use(walked);
            ASSERT_EQ(best, walked.d->bestListOrderForRect(r)) << r.x << "," << r.y;
        }
        for (int64_t n = 0; n < static_cast<int64_t>(kept.d->kivObjects().size()) + 2; ++n) {
            use(kept);
            auto k = kept.d->objectByListOrder(n);
            use(walked);
            auto w = walked.d->objectByListOrder(n);
            ASSERT_EQ(k ? k->name() : std::nullopt, w ? w->name() : std::nullopt) << n;
        }
        if (!whole) return;
        // The order as kept so far (a kept order may be stale), then built afresh.
        use(kept);
        const auto keptOrder = names(kept.d->sortedObjects());
        use(walked);
        ASSERT_EQ(keptOrder, names(walked.d->sortedObjects()));
        for (Side* s : {&kept, &walked}) s->d->setSortedObjects(std::nullopt);
        use(kept);
        const kivDiagramm::ObjectList fresh = kept.d->sortedObjects();
        use(walked);
        ASSERT_EQ(names(fresh), names(walked.d->sortedObjects()));
        kivDiagramm::ObjectList sorted;
        for (const auto& o : kept.d->kivObjects())
            if (o->listOrder() != 0) sorted.push_back(o);
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x->listOrder() < y->listOrder(); });
        ASSERT_EQ(names(kivDiagramm::ObjectList(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(sorted.size()))),
                  names(sorted));
        use(kept);
        kept.d->save();
        use(walked);
        walked.d->save();
        ASSERT_EQ(storedRows(*kept.d), storedRows(*walked.d));
    }

    void compareRandomSteps(uint32_t seed, int steps) {
        make(kept, "Kept", seed, 40);
        make(walked, "Walked", seed, 40);
        std::mt19937 rng(seed * 7919);
        for (int i = 0; i < steps; ++i) {
            const int op = static_cast<int>(rng() % 14);
            const uint32_t a = rng(), b = rng(), c = rng();
            step(kept, op, a, b, c);
            step(walked, op, a, b, c);
            SCOPED_TRACE(::testing::Message() << "step " << i << " op " << op);
            for (Side* s : {&kept, &walked}) ASSERT_EQ(s->d->verifyIndexes(), "") << (s == &kept ? "kept" : "walked");
            compare(rng, i % 5 == 4);
            if (HasFatalFailure()) return;
        }
    }

    canvastest::QuietDiagViewDelegate screen;
    Side kept, walked;
};

}  // namespace

TEST_F(KeptListOrder, AnswersAsTheWalksThroughRandomEdits) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        compareRandomSteps(seed, 300);
        if (HasFatalFailure()) return;
    }
}

// Objects on one spot with different numbers, equal numbers, numbers below 1 and far-off
// places: the proposed number and the first free number still come out as the walk's.
TEST_F(KeptListOrder, TiesSharedNumbersAndOddPlacesAnswerAsTheWalk) {
    auto d = kivDiagramm::diagrammWithName(std::string("Odd"), Rect{0, 0, 4000, 4000});
    struct Made {
        Rect r;
        int64_t number;
    } made[] = {
        {{100, 100, 150, 100}, 3}, {{100, 100, 150, 100}, 1},  {{400, 100, 150, 100}, 2},   {{400, 400, 150, 100}, 2},
        {{700, 700, 150, 100}, 0}, {{2e12, 100, 150, 100}, 5}, {{900, 900, 150, 100}, -2}, {{1e6, 1e6, 150, 100}, 8},
    };
    std::vector<std::shared_ptr<kivObject>> objects;
    for (const auto& m : made) {
        auto o = makeRecord<kivProcess>("O", m.r);
        o->setListOrderDirect(m.number);
        d->addObject(o, true);
        objects.push_back(o);
    }
    // Far corners too: one whose search would pass more cells than there are numbers (the
    // nearest is far left of it), one off the grid.
    std::vector<Rect> corners{{50, 50, 200, 100}, {300, 300, 400, 400}, {1000, 1000, 10, 10}, {5, 5, 1, 1},
                              {1e6, 1e6, 10, 10}, {999990, 990, 10, 10},  {1e13, 500, 10, 10}};
    auto answers = [&] {
        std::vector<int64_t> out{d->firstFreeListOrder()};
        for (const Rect& r : corners) out.push_back(d->bestListOrderForRect(r));
        return out;
    };
    auto both = [&](const char* stage) {
        SCOPED_TRACE(stage);
        kivDiagramm::setUseListOrderIndex(false);
        const auto walkedAnswers = answers();
        kivDiagramm::setUseListOrderIndex(true);
        EXPECT_EQ(answers(), walkedAnswers);
        EXPECT_EQ(d->verifyIndexes(), "");
    };
    both("a far centre and a number below 1");
    objects[5]->setRect({1200, 1200, 150, 100});
    both("all on the grid, one below 1");
    objects[6]->setListOrder(4);
    both("1 at one spot, 2 twice");
    EXPECT_EQ(d->firstFreeListOrder(), 3);  // 1, 2, 2: the second 2 stands at 3
    objects[3]->setListOrder(6);
    objects[7]->setListOrder(7);
    both("1 to 7 once each");
    EXPECT_EQ(d->firstFreeListOrder(), 8);
    // The corner on the very centre of two objects on one spot: the first stored wins.
    EXPECT_EQ(d->bestListOrderForRect({100, 100, 75, 50}), 4);
}
