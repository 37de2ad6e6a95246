// The project builder: a folder on the root diagram whose drill-down holds the resources, the
// targets, the comment and the two links, checked object by object and point by point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Vocabulary.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "navigation/kivProjectCreateData.h"
#include "objects/kivComment.h"
#include "tests/core/LaunchedStore.h"

namespace {

// These tests fill a kivProjectCreateData through build(), let createProject() lay out the
// diagram, and then read the model back. A LaunchedStore supplies a started application, so the
// new folder lands on a real root diagram beside whatever the launch put there. Expected
// rectangles and link routes are written out as numbers, and ofType() relies on stored order to
// tell resources from targets. The last test also saves the hierarchy and checks the rows with
// SQL.
class ProjectBuilder : public coretest::LaunchedStore {
protected:
    platform::Database& db() { return delegate->database(); }
    // A null name leaves projectName unset instead of setting it to an empty string. Entries are
    // appended to the fixture's data, so a second call in one test would add to the first call's
    // lists.
    std::shared_ptr<kivDiagramm> build(const char* name, const std::vector<const char*>& resourceNames,
                                       const std::vector<const char*>& targetNames) {
        if (name) data.projectName = name;
        for (const char* n : resourceNames) add(data.resources, n);
        for (const char* n : targetNames) add(data.targets, n);
        return data.createProject();
    }
    static void add(std::vector<std::shared_ptr<kivProjectCreateResource>>& list, const char* name) {
        auto e = std::make_shared<kivProjectCreateResource>();
        if (name) e->name = name;
        // The size is read before the push, so orderNo runs 0, 1, 2 in the order the names are
        // given.
        e->orderNo = static_cast<int64_t>(list.size());
        list.push_back(e);
    }
    // The objects of one type in stored order.
    static std::vector<std::shared_ptr<kivObject>> ofType(const kivDiagramm& d, int32_t type) {
        std::vector<std::shared_ptr<kivObject>> out;
        // Stored order is kept, and the tests index into it: with three resources and two targets,
        // 0 to 2 are the resources and 3 to 4 the targets.
        for (const auto& o : d.kivObjects())
            if (o->kivType() == type) out.push_back(o);
        return out;
    }
    static std::vector<kivLinkPoint> route(const kivLink& l) {
        // Copies the link's pointer-and-count array into a vector, so that one comparison checks
        // both the number of points and each point.
        return {l.points(), l.points() + l.count()};
    }
    // Googletest builds a new fixture for each test, so the lists start empty. createProject()
    // writes the computed rectangles back here, which the tests also check.
    kivProjectCreateData data;
};

TEST_F(ProjectBuilder, NothingTypedGivesAnUnnamedFolderWithTheCommentOnly) {
    // Counted before the build, because the check below is that exactly one object was added,
    // whatever the root held already.
    const auto rootCount = delegate->rootDiagramm()->kivObjects().size();
    // The number a plain new diagram gets. With neither resources nor targets the builder must
    // leave it unchanged.
    const int64_t checklist = kivDiagramm::diagrammWithName(std::nullopt, {0, 0, 10, 10})->checklistNumber();
    auto d = build(nullptr, {}, {});
    ASSERT_TRUE(d);
    auto root = delegate->rootDiagramm();
    ASSERT_EQ(root->kivObjects().size(), rootCount + 1);
    auto folder = root->kivObjects().back();
    EXPECT_EQ(folder->kivType(), ObjectTypeFolder);
    EXPECT_FALSE(folder->name());
    // The folder must open the very diagram that createProject() returned, not a copy of it.
    EXPECT_EQ(folder->drillDown(), d);
    EXPECT_EQ(d->rect(), (platform::Rect{0, 0, 1024, 824}));
    EXPECT_EQ(data.rect, d->rect());
    ASSERT_EQ(d->kivObjects().size(), 1u);
    auto comment = std::dynamic_pointer_cast<kivComment>(d->kivObjects().front());
    ASSERT_TRUE(comment);
    // (1024 - 324) / 2 + 12 = 362 snaps to 362; (824 - 224) / 2 + 12 = 312 snaps to 312.
    EXPECT_EQ(comment->rect(), (platform::Rect{362, 312, 300, 200}));
    EXPECT_FALSE(comment->name());
    EXPECT_TRUE(comment->isThinLines());
    EXPECT_EQ(comment->linkRef(), std::optional<std::string>("plenvio://local/id:2.10/"));
    EXPECT_EQ(comment->linkTitle(), std::optional<std::string>("Diagramming technique"));
    EXPECT_TRUE(comment->description() && !comment->description()->empty());
    EXPECT_TRUE(d->kivLinks().empty());
    EXPECT_EQ(d->checklistNumber(), checklist);
}

TEST_F(ProjectBuilder, ThreeResourcesAndTwoTargets) {
    auto d = build("Launch", {"Team", nullptr, "Budget"}, {"Site", "Press"});
    ASSERT_TRUE(d);
    EXPECT_EQ(delegate->rootDiagramm()->kivObjects().back()->name(), std::optional<std::string>("Launch"));
    EXPECT_EQ(d->rect(), (platform::Rect{0, 0, 1024, 824}));
    // Resources and targets share one object type, hence five here; only their stored position
    // separates them.
    const auto res = ofType(*d, ObjectTypeCommonResource);
    ASSERT_EQ(res.size(), 5u);
    struct Want {
        std::optional<std::string> name;
        platform::Rect r;
    } want[] = {
        {"Team", {62, 92, 150, 120}}, {std::nullopt, {262, 92, 150, 120}}, {"Budget", {462, 92, 150, 120}},
        // Right-aligned: the last target's right edge at 1024 - 62.
        {"Site", {612, 642, 150, 120}}, {"Press", {812, 642, 150, 120}},
    };
    // Resources start at x = 62 and step by 200, a width of 150 plus a gap of 50. Targets take the
    // same step but end at 962, so the two of them start at 812 and 612.
    for (std::size_t i = 0; i < res.size(); ++i) {
        EXPECT_EQ(res[i]->name(), want[i].name) << i;
        EXPECT_EQ(res[i]->rect(), want[i].r) << i;
        EXPECT_TRUE(res[i]->isNeedSave()) << i;
    }
    // The layout is also written back to the input entries; targets[1] is the fifth object, so it
    // matches want[4].
    EXPECT_EQ(data.resources[2]->rect, want[2].r);
    EXPECT_EQ(data.targets[1]->rect, want[4].r);
    const auto comments = ofType(*d, ObjectTypeComment);
    ASSERT_EQ(comments.size(), 1u);
    // The link points below are worked out from this rectangle, so the routes are checked relative
    // to the comment.
    const platform::Rect c = comments[0]->rect();
    ASSERT_EQ(d->kivLinks().size(), 2u);
    const auto& in = d->kivLinks()[0];
    EXPECT_EQ(in->from(), res[0]);
    EXPECT_EQ(in->to(), comments[0]);
    // The route leaves the first resource's bottom edge (92 + 120 = 212) at x = 62 + 70 = 132,
    // drops to the middle of the 200 high comment, and runs right to its left edge.
    EXPECT_EQ(route(*in), (std::vector<kivLinkPoint>{{10, {132, 212}}, {1, {132, c.y + 100}}, {6, {c.x, c.y + 100}}}));
    const auto& out = d->kivLinks()[1];
    EXPECT_EQ(out->from(), comments[0]);
    EXPECT_EQ(out->to(), res[4]);
    // The mirror route: from the comment's right edge, 300 from its left, across to x = 812 + 70 =
    // 882, then down to the top of the last target at 642.
    EXPECT_EQ(route(*out),
              (std::vector<kivLinkPoint>{{9, {c.x + 300, c.y + 100}}, {2, {882, c.y + 100}}, {5, {882, 642}}}));
    EXPECT_EQ(d->checklistNumber(), 2);
}

TEST_F(ProjectBuilder, SixTargetsWidenTheDiagram) {
    auto d = build("Wide", {"Only"}, {"1", "2", "3", "4", "5", "6"});
    ASSERT_TRUE(d);
    // Six targets need 62 + 5 * 200 + 150 + 62 = 1274, more than the usual 1024. The height stays
    // at 824.
    EXPECT_EQ(d->rect(), (platform::Rect{0, 0, 1274, 824}));
    const auto res = ofType(*d, ObjectTypeCommonResource);
    ASSERT_EQ(res.size(), 7u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(res[1 + i]->rect(), (platform::Rect{62 + 200.0 * i, 642, 150, 120}));
    // The comment: x = (1274 - 324) / 2 + 12 = 487, on the grid at 492.
    const auto c = ofType(*d, ObjectTypeComment)[0]->rect();
    EXPECT_EQ(c, (platform::Rect{492, 312, 300, 200}));
    ASSERT_EQ(d->kivLinks().size(), 2u);
    const auto& out = *d->kivLinks()[1];
    // The outgoing link ends on the last target, not the first: 1062 + 70 = 1132.
    EXPECT_EQ(out.points()[out.count() - 1], (kivLinkPoint{5, {1132, 642}}));
}

TEST_F(ProjectBuilder, TargetsWithoutResources) {
    auto d = build("Aim", {}, {"Goal"});
    ASSERT_TRUE(d);
    // With no resource to start from, the incoming link is left out and the link to the target
    // becomes number 0.
    ASSERT_EQ(d->kivLinks().size(), 1u);
    EXPECT_EQ(d->kivLinks()[0]->to()->name(), std::optional<std::string>("Goal"));
    EXPECT_EQ(d->checklistNumber(), 1);
}

TEST_F(ProjectBuilder, TheNewObjectsAreNumberedAndSaved) {
    auto d = build("Saved", {"A", "B"}, {"T"});
    ASSERT_TRUE(d);
    std::vector<int64_t> numbers;
    // Collected in stored order, which is A, B, T and then the comment, so the third number
    // belongs to the target.
    for (const auto& o : d->kivObjects()) numbers.push_back(o->listOrder());
    // Resources left to right, the target after them; the comment follows B (its nearest
    // numbered object above and left), which moves the target on.
    EXPECT_EQ(numbers, (std::vector<int64_t>{1, 2, 4, 3}));
    // Saving from the root reaches the folder, its drill-down, and the objects and links inside.
    // The queries below are built from the ids, so the diagram's id is checked first.
    delegate->rootDiagramm()->hierarchySave();
    ASSERT_GT(d->kivID(), 0);
    const auto folder = delegate->rootDiagramm()->kivObjects().back();
    // The diagram is itself a row of kiv_object. It names the folder as its owner in diagramm_id,
    // and the folder points back through drilldown_id.
    EXPECT_EQ(coretest::scalar(db(), "SELECT diagramm_id FROM kiv_object WHERE object_id=" + std::to_string(d->kivID())),
              static_cast<int64_t>(folder->kivID()));
    EXPECT_EQ(coretest::scalar(db(), "SELECT drilldown_id FROM kiv_object WHERE object_id=" + std::to_string(folder->kivID())),
              static_cast<int64_t>(d->kivID()));
    // A, B, T and the comment make four objects; the two links are counted in their own table.
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_object WHERE diagramm_id=" + std::to_string(d->kivID())),
              4);
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_link WHERE diagramm_id=" + std::to_string(d->kivID())),
              2);
}

}  // namespace
