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

}  // namespace
