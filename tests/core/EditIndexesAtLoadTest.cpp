// A load builds the indexes the edits keep (places, list numbers, completion) without
// changing anything: a diagram loaded that way and one loaded without them take the same
// first edits to the same members, numbers, weights and stored rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivProcess.h"
#include "tests/core/CoreTestSupport.h"

namespace {

class EditIndexesAtLoad : public coretest::CoreTest {
protected:
    // A saved chain of processes, numbered but for one, with weights a former check left:
    // shares on the end objects and a stale one in the middle, and one fixed weight.
    uint64_t makeSaved(const std::string& name) {
        auto d = kivDiagramm::diagrammWithName(name, platform::Rect{0, 0, 3000, 2000});
        std::vector<std::shared_ptr<kivObject>> made;
        for (int i = 0; i < 12; ++i) {
            auto o = makeRecord<kivProcess>("P" + std::to_string(i), platform::Rect{40.0 + (i % 4) * 260, 80.0 + (i / 4) * 200, 150, 100});
            o->setListOrderDirect(i == 7 ? 0 : i + 1);
            d->addObject(o, true);
            made.push_back(o);
        }
        for (int i = 0; i + 1 < 12; ++i)
            if (i % 4 != 3) d->addLink(kivLink::createWithFrom(made[i], made[i + 1]));
        made[3]->setCompleteBonus(34);
        made[11]->setCompleteBonus(33);
        made[5]->setCompleteBonus(7);
        made[9]->setIsCompleteBonusFixed(true);
        made[9]->setCompleteBonus(20);
        d->hierarchySave();
        return d->kivID();
    }

    std::shared_ptr<kivDiagramm> load(uint64_t id, bool withIndexes) {
        kivDiagramm::setBuildEditIndexesOnLoad(withIndexes);
        auto d = kivDiagramm::loadByID(id);
        kivDiagramm::setBuildEditIndexesOnLoad(true);
        return d;
    }

    // Members in order with their numbers and weights.
    static std::string state(const kivDiagramm& d) {
        std::string out;
        for (const auto& o : d.kivObjects())
            out += o->name().value_or("?") + "#" + std::to_string(o->listOrder()) + "w" + std::to_string(o->completeBonus()) + " ";
        return out;
    }

    std::vector<std::string> rows(const kivDiagramm& d) {
        std::vector<std::string> out;
        platform::Statement st = db().prepare("SELECT name, list_order, complete_bonus, rect_x, rect_y FROM kiv_object "
                                              "WHERE diagramm_id=" + std::to_string(d.kivID()));
        while (st.step().isRow()) {
            std::string row;
            for (int c = 0; c < 5; ++c) row += st.columnText(c).value_or("NULL") + "|";
            out.push_back(row);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

}  // namespace

TEST_F(EditIndexesAtLoad, FirstEditsAfterALoadAnswerAsWithoutTheIndexes) {
    const uint64_t withID = makeSaved("With"), withoutID = makeSaved("Without");
    kivDiagramm::releaseDiagramms();
    auto with = load(withID, true), without = load(withoutID, false);
    ASSERT_TRUE(with && without);
    // Loading changed nothing, so nothing waits to be saved.
    for (const auto& o : with->kivObjects()) EXPECT_FALSE(o->isNeedSave()) << o->name().value_or("?");
    ASSERT_EQ(state(*with), state(*without));

    auto member = [](const std::shared_ptr<kivDiagramm>& d, int i) { return d->kivObjects().toVector()[static_cast<size_t>(i)]; };
    struct Edit {
        const char* what;
        void (*run)(kivDiagramm&, const std::vector<std::shared_ptr<kivObject>>&);
    };
    const Edit edits[] = {
        {"a new object, numbered", [](kivDiagramm& d, const auto&) {
             d.addNewObject(makeRecord<kivProcess>("New", platform::Rect{560, 300, 150, 100}));
         }},
        {"a new link from an end object", [](kivDiagramm& d, const auto& m) { d.addNewLink(kivLink::createWithFrom(m[3], m[4])); }},
        {"a move", [](kivDiagramm& d, const auto& m) { d.sizeObject(m[6], platform::Rect{1500, 900, 150, 100}, true); }},
        {"an object deleted", [](kivDiagramm& d, const auto& m) { d.deleteObject(m[10]); }},
        {"a link deleted", [](kivDiagramm& d, const auto&) { d.deleteLink(d.kivLinks().front()); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        std::vector<std::shared_ptr<kivObject>> a, b;
        for (int i = 0; i < static_cast<int>(with->kivObjects().size()); ++i) {
            a.push_back(member(with, i));
            b.push_back(member(without, i));
        }
        e.run(*with, a);
        e.run(*without, b);
        ASSERT_EQ(state(*with), state(*without));
    }
    with->hierarchySave();
    without->hierarchySave();
    EXPECT_EQ(rows(*with), rows(*without));
}
