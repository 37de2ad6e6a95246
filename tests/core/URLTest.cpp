// Resolving the application's URLs: a table of cases over a small tree.
#include <gtest/gtest.h>

#include "tests/core/LaunchedStore.h"

namespace {

// The tree is three levels deep: the root holds "Project A" and "A", Project A's diagram holds
// "Step.1", and that one's diagram holds the review. The space and the dot in the names make the
// URLs use escapes.
class URLTest : public coretest::LaunchedStore {
protected:
    void SetUp() override {
        LaunchedStore::SetUp();
        auto root = delegate->rootDiagramm();
        projectA = add(root, "Project A", true);
        plain = add(root, "A");
        // The 10 is what Project_A.10 looks up; the dot inside the name has to be written &dot; in
        // a URL.
        step = add(projectA->drillDown(), "Step.1", true, 10);
        review = add(step->drillDown(), "Review of the plan");
        // Starts the error list empty, so that the tests see reports from their own lookups only.
        delegate->clearReportedErrors();
    }

    std::shared_ptr<kivObject> projectA, plain, step, review;
};

TEST_F(URLTest, ResolvesTheGrammar) {
    auto root = delegate->rootDiagramm();
    // The table below dereferences firstFolder while it is built, so the launched store must
    // already hold id 5.
    auto firstFolder = kivObject::objectByID(5);
    auto guide = kivObject::objectByID(2);
    struct Case {
        std::string url;
        std::shared_ptr<kivObject> want;
    };
    // A trailing slash asks for the object's drill-down diagram instead of the object. An unknown
    // ID or GID falls back to the root, and A/B stops at A, which was added without a diagram.
    const std::vector<Case> cases = {
        {"Plenvio://local/id:5", firstFolder},
        {"PLENVIO://LOCAL/ID:5", firstFolder},
        {"plenvio://local/ID:5", firstFolder},
        {"Plenvio://local/ID:5/", firstFolder->drillDown()},
        {"Plenvio:ID:5", firstFolder},
        {"Plenvio://local/ID:999", root},
        {"Plenvio://local", root},
        {"Plenvio://local/", root},
        {"Plenvio://local/A/B", plain},
        {"Plenvio://local/project_a", projectA},
        {"Plenvio://local/Project_A/Step&dot;1", step},
        {"Plenvio://local/Project%20A/Step&DOT;1/", step->drillDown()},
        {"Plenvio://local/Project_A.10", step},
        {"Plenvio://local/Project_A.0", projectA},
        {"Plenvio://local?^Rev", review},
        {std::string("Plenvio://local/GID:") + SystemGUIDUserGuide, guide},
        {"Plenvio://local/GID:no-such-guid", root},
        {"Plenvio://local/GID:" + *firstFolder->kivGUID() + "/", firstFolder->drillDown()},
        {"Plenvio://local/ID:" + std::to_string(step->kivID()) + "/?plan", review},
        {"Plenvio://local/%ZZ", root},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(delegate->objectByURL(c.url), c.want) << c.url;
    }
    // Falling back to the root is silent too, unlike a name that is not found.
    EXPECT_TRUE(delegate->reportedErrors().empty());
}

TEST_F(URLTest, FailuresGiveNothingAndOneReport) {
    struct Case {
        std::string url;
        std::string error;  // empty: nothing reported
    };
    // Other schemes give null without a report, since an empty error here means none is expected.
    const std::vector<Case> cases = {
        {"Plenvio://local/Missing", "No object named Missing was found."},
        {"Plenvio://local/Project_A.77", "No object has the number 77."},
        {"Plenvio://local?zzz", "No object named zzz was found."},
        {"Plenvio://local?(", "No object named ( was found."},  // an invalid pattern finds nothing
        {"Plenvio://local#x", "Wrong URL: Plenvio://local#x"},
        {"http://local/ID:5", ""},
        {"file:///tmp/x.pvd", ""},
        {"mailto:someone", ""},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the count of one below belongs to this URL alone.
        delegate->clearReportedErrors();
        EXPECT_EQ(delegate->objectByURL(c.url), nullptr) << c.url;
        if (c.error.empty()) {
            EXPECT_TRUE(delegate->reportedErrors().empty()) << c.url;
        } else {
            // ASSERT leaves the test on a mismatch, which keeps the index below within the list.
            ASSERT_EQ(delegate->reportedErrors().size(), 1u) << c.url;
            EXPECT_EQ(delegate->reportedErrors()[0], c.error);
        }
    }
}

TEST_F(URLTest, NamesDecodeTheirEscapes) {
    // A bare underscore stands for a space, as in Project_A, so a real one needs &low;.
    auto odd = add(delegate->rootDiagramm(), "a_b/c?d.e\nf");
    EXPECT_EQ(delegate->objectByURL("Plenvio://local/a&low;b&slash;c&quest;d&dot;e&nl;f"), odd);
}

}  // namespace
