// Giving an object a list number through its diagram: the other numbers shift to stay
// unique, a free number moves nothing, 0 removes the number, and a shifted number past the
// diagram's object count is dropped to 0. Checked in the objects and in the store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kivDiagramm.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"

namespace {

class ListOrder : public coretest::CoreTest {
protected:
    // A saved diagram of processes numbered as given (0: none), named "0", "1", ...
    void make(const std::vector<int64_t>& numbers) {
        d = modeltest::diagram("Numbers");
        objects.clear();
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            auto o = modeltest::add(d, ObjectTypeCommonProcess, std::to_string(i));
            o->setListOrderDirect(numbers[i]);
            objects.push_back(o);
        }
        d->hierarchySave();
        for (const auto& o : objects) ASSERT_FALSE(o->isNeedSave());
    }
    std::vector<int64_t> numbers() const {
        std::vector<int64_t> out;
        for (const auto& o : objects) out.push_back(o->listOrder());
        return out;
    }
    std::vector<int64_t> storedNumbers() {
        std::vector<int64_t> out;
        for (const auto& o : objects)
            out.push_back(coretest::scalar(db(), "SELECT list_order FROM kiv_object WHERE object_id=" +
                                                     std::to_string(o->kivID()))
                              .value_or(-1));
        return out;
    }
    std::shared_ptr<kivDiagramm> d;
    std::vector<std::shared_ptr<kivObject>> objects;
};

TEST_F(ListOrder, SettingANumberShiftsTheOthers) {
    struct Case {
        const char* what;
        std::vector<int64_t> before;
        std::size_t object;
        int64_t number;
        std::vector<int64_t> after;
        std::vector<bool> marked;
    } cases[] = {
        {"last to first", {1, 2, 3}, 2, 1, {2, 3, 1}, {true, true, true}},
        {"first to last", {1, 2, 3}, 0, 3, {3, 1, 2}, {true, true, true}},
        {"none removes only its own", {1, 2, 3}, 1, 0, {1, 0, 3}, {false, true, false}},
        {"a free number moves nothing", {1, 2, 0, 0, 0}, 1, 5, {1, 5, 0, 0, 0}, {false, true, false, false, false}},
        {"the number it has", {1, 2, 3}, 1, 2, {1, 2, 3}, {false, true, false}},
        {"a shift past the count drops to 0", {1, 3, 0}, 2, 1, {2, 0, 1}, {true, true, true}},
        {"shared numbers shift alike", {2, 2, 0}, 2, 2, {3, 3, 2}, {true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.before);
        d->sortedObjects();  // a kept order is dropped
        d->setListOrder(c.number, objects[c.object]);
        EXPECT_EQ(numbers(), c.after);
        std::vector<bool> marked;
        for (const auto& o : objects) marked.push_back(o->isNeedSave());
        EXPECT_EQ(marked, c.marked);
        d->hierarchySave();
        EXPECT_EQ(storedNumbers(), c.after);
    }
}

TEST_F(ListOrder, TheKeptOrderFollowsANewNumber) {
    make({1, 2, 3});
    ASSERT_EQ(d->sortedObjects().front(), objects[0]);
    d->setListOrder(1, objects[2]);
    EXPECT_EQ(d->sortedObjects(), (kivDiagramm::ObjectList{objects[2], objects[0], objects[1]}));
    d->setListOrder(0, objects[2]);
    EXPECT_EQ(d->sortedObjects().back(), objects[2]);
}

// Objects named "a", "b", ... in stored order; the order is compared by names.
class SortedObjects : public coretest::CoreTest {
protected:
    std::shared_ptr<kivObject> put(const std::string& name, int64_t number, platform::Rect r = {42, 72, 130, 90}) {
        auto o = modeltest::add(d, ObjectTypeCommonProcess, name, r);
        o->setListOrderDirect(number);
        return o;
    }
    std::string order() {
        std::string out;
        for (const auto& o : d->sortedObjects()) out += o->name().value_or("?");
        return out;
    }
    std::shared_ptr<kivDiagramm> d = modeltest::diagram("Order");
};

TEST_F(SortedObjects, NumbersThenStartsThenAlongTheLinksThenTheRest) {
    // No links, no numbers: stored order, whatever the places say.
    put("a", 0, {500, 500, 100, 100});
    put("b", 0, {10, 10, 100, 100});
    put("c", 0, {200, 10, 100, 100});
    EXPECT_EQ(order(), "abc");
}

TEST_F(SortedObjects, ACycleStartsAtTheFirstStoredObject) {
    auto a = put("a", 0), b = put("b", 0), c = put("c", 0);
    modeltest::connect(d, b, c);
    modeltest::connect(d, c, a);
    modeltest::connect(d, a, b);
    EXPECT_EQ(order(), "abc");
}

TEST_F(SortedObjects, NumberedFirstThenTheirSuccessorsInStoredOrder) {
    auto a = put("a", 2);
    put("b", 1);
    auto c = put("c", 0);
    modeltest::connect(d, a, c);
    EXPECT_EQ(order(), "bac");
    // Successors of one object come in stored order, not link order; shared numbers keep
    // their stored order.
    auto e = put("e", 0), f = put("f", 0);
    modeltest::connect(d, c, f);
    modeltest::connect(d, c, e);
    modeltest::connect(d, f, e);
    put("g", 1);
    EXPECT_EQ(order(), "bgacef");
    // Kept until the membership changes: a new link alone does not reorder.
    modeltest::connect(d, e, f);
    EXPECT_EQ(order(), "bgacef");
}

TEST_F(SortedObjects, WhatNothingPlacedReachesComesLastInNaturalOrder) {
    // A two-object cycle with no way in, beside a start object: after it, lower row first.
    put("s", 0, {0, 0, 100, 100});
    auto x = put("x", 0, {0, 600, 100, 100});
    auto y = put("y", 0, {0, 300, 100, 100});
    modeltest::connect(d, x, y);
    modeltest::connect(d, y, x);
    EXPECT_EQ(order(), "syx");
}

TEST_F(SortedObjects, FirstFreeNumber) {
    struct Case {
        std::vector<int64_t> numbers;
        int64_t free;
    } cases[] = {
        {{}, 1}, {{1, 2, 4, 0}, 3}, {{2, 3}, 1}, {{1, 2, 3, 0, 0}, 4}, {{1, 2, 3}, 4}, {{3, 1, 2}, 4},
        {{1, 1, 2}, 2}, {{-1, 1, 2}, 1}, {{0, 2, 1, 1}, 2},
    };
    for (const auto& c : cases) {
        d = modeltest::diagram("Free");
        for (auto n : c.numbers) put("o", n);
        // From the numbers alone, then from the kept list order: the same answer.
        EXPECT_EQ(d->firstFreeListOrder(), c.free) << ::testing::PrintToString(c.numbers);
        d->sortedObjects();
        EXPECT_EQ(d->firstFreeListOrder(), c.free) << "kept " << ::testing::PrintToString(c.numbers);
    }
}

TEST_F(SortedObjects, BestNumberForAPlace) {
    // Centres: 1 at (150, 150), 4 at (550, 150), 2 at (150, 550); an unnumbered one is ignored.
    put("one", 1, {100, 100, 100, 100});
    put("four", 4, {500, 100, 100, 100});
    put("two", 2, {100, 500, 100, 100});
    put("none", 0, {580, 230, 10, 10});
    struct Case {
        const char* what;
        platform::Rect r;
        int64_t number;
    } cases[] = {
        {"above and left of everything: the first free", {0, 0, 50, 50}, 3},
        {"just below and right of 4: 5, though not free", {560, 200, 100, 100}, 5},
        {"a corner on the centre counts", {450, 50, 100, 100}, 5},
        {"below 2", {200, 560, 50, 50}, 3},
        {"between 1 and 2, nearer 1", {160, 160, 100, 100}, 2},
        {"right of 1, left of 4's centre", {400, 160, 100, 100}, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(d->bestListOrderForRect(c.r), c.number) << c.what;
    d = modeltest::diagram("Empty");
    EXPECT_EQ(d->bestListOrderForRect({0, 0, 10, 10}), 1);
}

TEST_F(SortedObjects, ATieGoesToTheFirstStored) {
    put("seven", 7, {0, 0, 100, 100});      // centre (50, 50)
    put("three", 3, {100, -100, 100, 300});  // centre (150, 50)
    EXPECT_EQ(d->bestListOrderForRect({0, 0, 100, 100}), 8);  // corner (100, 100): both 50 away
}

TEST_F(SortedObjects, NewObjectsAreNumberedWhileAutoOrderIsOn) {
    auto first = kivObject::kivObjectByType(ObjectTypeCommonProcess);
    first->setRect({100, 100, 100, 100});
    d->addNewObject(first);
    EXPECT_EQ(first->listOrder(), 1);
    auto second = kivObject::kivObjectByType(ObjectTypeCommonProcess);
    second->setRect({300, 300, 100, 100});
    d->addNewObject(second);
    EXPECT_EQ(second->listOrder(), 2);
    // Placed above and left of every numbered object: the first free number.
    auto third = kivObject::kivObjectByType(ObjectTypeCommonProcess);
    third->setRect({0, 0, 10, 10});
    d->addNewObject(third);
    EXPECT_EQ(third->listOrder(), 3);
    kivObject::setUseAutoOrder(false);
    auto fourth = kivObject::kivObjectByType(ObjectTypeCommonProcess);
    fourth->setRect({500, 500, 100, 100});
    d->addNewObject(fourth);
    EXPECT_EQ(fourth->listOrder(), 0);
    kivObject::setUseAutoOrder(true);
}

TEST_F(SortedObjects, RenumberingFollowsTheOrderAndGoesDeep) {
    auto a = put("a", 5), b = put("b", 0), c = put("c", 2);
    modeltest::connect(d, c, b);
    auto inner = modeltest::nest(a);
    auto x = modeltest::add(inner, ObjectTypeCommonProcess, "x");
    auto y = modeltest::add(inner, ObjectTypeCommonProcess, "y");
    y->setListOrderDirect(1);
    d->fixSortedInListOrder(false);
    EXPECT_EQ(order(), "cab");
    EXPECT_EQ((std::vector<int64_t>{a->listOrder(), b->listOrder(), c->listOrder()}), (std::vector<int64_t>{2, 3, 1}));
    EXPECT_EQ(x->listOrder(), 0);
    d->fixSortedInListOrder(true);
    EXPECT_EQ((std::vector<int64_t>{x->listOrder(), y->listOrder()}), (std::vector<int64_t>{2, 1}));
}

TEST_F(SortedObjects, RenumberingADeepChainOfDrillDowns) {
    // Each level: an unnumbered object opening the next level.
    auto level = d;
    std::vector<std::shared_ptr<kivObject>> holders;
    for (int i = 0; i < 3000; ++i) {
        holders.push_back(modeltest::add(level, ObjectTypeCommonProcess, "h"));
        level = modeltest::nest(holders.back());
    }
    modeltest::add(level, ObjectTypeCommonProcess, "bottom")->setListOrderDirect(7);
    d->fixSortedInListOrder(true);
    EXPECT_EQ(holders.front()->listOrder(), 1);
    EXPECT_EQ(holders.back()->listOrder(), 1);
    EXPECT_EQ(level->kivObjects().front()->listOrder(), 1);
    // Taken apart from the bottom, so that dropping the chain recurses nowhere.
    for (auto it = holders.rbegin(); it != holders.rend(); ++it) (*it)->setDrillDown(nullptr);
}

}  // namespace
