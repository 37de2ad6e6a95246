// A diagram large enough that its load makes its records in one block: everything comes back
// as saved, and records held elsewhere outlive the diagram (the sanitizers watch the block).
#include <gtest/gtest.h>

#include <algorithm>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivGroup.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/RecordArena.h"
#include "tests/core/CoreTestSupport.h"

using coretest::CoreTest;

namespace {

struct SavedMember {
    uint64_t id;
    int32_t type;
    OptString name;
    std::string description;  // the row keeps no description as an empty one
    platform::Rect rect;
    friend bool operator==(const SavedMember&, const SavedMember&) = default;
    // Read by gtest when a comparison fails.
    friend void PrintTo(const SavedMember& m, std::ostream* os) {
        *os << m.id << " type " << m.type << " " << m.name.value_or("-") << " (" << m.description.size()
            << " chars) " << m.rect.x << "," << m.rect.y << " " << m.rect.width << "x"
            << m.rect.height;
    }
};

struct SavedLink {
    uint64_t from, to;
    std::vector<kivLinkPoint> route;
    friend bool operator==(const SavedLink&, const SavedLink&) = default;
};

std::vector<kivLinkPoint> routeOf(const kivLink& l) {
    if (l.count() == 0) return {};
    return std::vector<kivLinkPoint>(l.points(), l.points() + l.count());
}

class DiagramLoadArena : public CoreTest {};

TEST_F(DiagramLoadArena, LargeDiagramComesBackWholeAndHeldRecordsOutliveIt) {
    // Twice the members that fill one block step, so the load surely takes a block.
    const int members = static_cast<int>(2 * platform::RecordArena::kBlockStep / sizeof(kivObject));
    auto root = kivDiagramm::diagrammWithName("Large", platform::Rect{0, 0, 20000, 20000});
    std::vector<std::shared_ptr<kivObject>> made;
    for (int i = 0; i < members; ++i) {
        const platform::Rect r{static_cast<double>(i % 60) * 200, static_cast<double>(i / 60) * 150, 150, 100};
        // Now and then a kind other than a process, and a long name (its text on the heap).
        auto o = i % 97 == 0 ? std::static_pointer_cast<kivObject>(makeRecord<kivGroup>("G" + std::to_string(i), r))
                             : std::static_pointer_cast<kivObject>(makeRecord<kivProcess>("P" + std::to_string(i), r));
        if (i % 13 == 0) o->setDescription(std::string(200, 'd') + std::to_string(i));
        root->addObject(o);
        made.push_back(o);
    }
    // A chain of links: no route, a short one, and now and then one longer than a step.
    for (int i = 0; i + 1 < members; ++i) {
        auto link = kivLink::createWithFrom(made[i], made[i + 1]);
        const int points = i % 50 == 0 ? 19 : i % 3;
        for (int k = 0; k < points; ++k)
            link->add(k == 0 ? LinkPointStart : LinkPointHorizontal, platform::Point{i * 1.5 + k, k * 0.25});
        root->addLink(link);
    }
    delegate->save();
    ASSERT_TRUE(delegate->reportedErrors().empty()) << delegate->reportedErrors()[0];

    auto membersOf = [](const kivDiagramm& d) {
        std::vector<SavedMember> out;
        for (const auto& o : d.kivObjects()) out.push_back({o->kivID(), o->kivType(), o->name(), o->description().value_or(""), o->rect()});
        // Loaded in row order; made in the order of the code above.
        std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.id < y.id; });
        return out;
    };
    auto linksOf = [](const kivDiagramm& d) {
        std::vector<SavedLink> out;
        for (const auto& l : d.kivLinks()) out.push_back({l->from()->kivID(), l->to()->kivID(), routeOf(*l)});
        std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.from < y.from; });
        return out;
    };
    const uint64_t rootID = root->kivID();
    const auto savedMembers = membersOf(*root);
    const auto savedLinks = linksOf(*root);
    made.clear();
    root.reset();
    kivDiagramm::releaseDiagramms();

    auto loaded = kivDiagramm::loadByID(rootID);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(membersOf(*loaded), savedMembers);
    EXPECT_EQ(linksOf(*loaded), savedLinks);
    for (const auto& o : loaded->kivObjects()) ASSERT_FALSE(o->isNeedSave());

    // Records held past the diagram: a member, and a link whose route keeps growing.
    std::shared_ptr<kivObject> held = loaded->kivObjects()[members / 2];
    std::shared_ptr<kivLink> heldLink = loaded->kivLinks()[1];
    const auto heldName = held->name();
    // An edit first: a member leaves the loaded diagram and is dropped at once.
    const std::shared_ptr<kivObject> gone = loaded->kivObjects()[3];
    loaded->removeObject(gone);
    loaded.reset();
    kivDiagramm::releaseDiagramms();
    EXPECT_EQ(held->name(), heldName);
    for (int k = 0; k < 40; ++k) heldLink->add(LinkPointHorizontal, platform::Point{static_cast<double>(k), 1});
    EXPECT_EQ(heldLink->count(), 41);
    EXPECT_EQ(heldLink->points()[40].point, (platform::Point{39, 1}));
}

}  // namespace
