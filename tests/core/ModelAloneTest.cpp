// The model as a program of its own: linked against the model library alone, with nothing
// registered above it (no cloud coordinator, no report curator). It knows every object type,
// saves as always, shares nothing, writes back the number of the report shown last as it read it, and takes a
// diagram through the store and the analysis. A model symbol that names screen code fails
// to link this program.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/DiagramSharing.h"
#include "core/StoredReports.h"
#include "core/kivDiagramm.h"
#include "objects/kivFolder.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/scheduling/AnalysisTestSupport.h"

namespace {

class ModelAlone : public coretest::CoreTest {};

class ModelAloneRoundTrip : public analysistest::AnalysisTest {
protected:
    std::string linkNames() const {
        std::string out;
        for (const auto& l : diagram->kivLinks())
            out += (out.empty() ? "" : " ") + l->from()->name().value_or("?") + ">" + l->to()->name().value_or("?");
        return out;
    }
};

}  // namespace

// Each class above core brings its own rows of the type table and its archive name: without the
// application, every type still makes its object, and reads back from the store and an archive
// as the same class. (A diagram is no member of another: its own load is the round trip.)
TEST_F(ModelAlone, EveryTypeMakesItsObjectAndReadsBackAsItsClass) {
    using Kinds = std::set<std::pair<int32_t, std::string>>;
    Kinds wanted;
    auto d = kivDiagramm::diagrammWithName(std::string("Kinds"), platform::Rect{0, 0, 6000, 1500});
    float x = 100;
    for (const int32_t code : ObjectTypesWithClass) {
        if (code == ObjectTypeDiagram) continue;
        auto made = kivObject::kivObjectByType(code);
        ASSERT_NE(made, nullptr) << code;
        // Only the plain object is of core's own class.
        EXPECT_EQ(made->codingClassName() == "kivObject", code == ObjectTypeObject) << code;
        wanted.emplace(code, made->codingClassName());
        made->setRect(platform::Rect{x, 300, 150, 120});
        x += 300;
        d->addObject(made);
    }
    d->save();
    // (Groups stand first in a diagram's list.)
    auto readBack = [&](const std::shared_ptr<kivDiagramm>& copy) {
        ASSERT_NE(copy, nullptr);
        Kinds found;
        for (const auto& o : copy->kivObjects()) found.emplace(o->kivType(), o->codingClassName());
        EXPECT_EQ(found, wanted);
    };
    readBack(kivDiagramm::unarchiveDiagramm(
        platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::static_pointer_cast<platform::Coding>(d)))));
    const uint64_t id = d->kivID();
    d.reset();
    kivDiagramm::releaseDiagramms();
    readBack(kivDiagramm::loadByID(id));
}

TEST_F(ModelAlone, SavesSharesNothingAndKeepsTheReportNumberItRead) {
    auto d = kivDiagramm::diagrammWithName(std::string("Desk"), platform::Rect{0, 0, 2000, 1500});
    auto folder = makeRecord<kivFolder>(std::string("Team"), platform::Rect{300, 300, 150, 120});
    d->addObject(folder);
    d->save();
    folder->addDrillDownUsing(0);
    folder->setSyncMode(2);
    EXPECT_EQ(folder->syncMode(), 2);
    EXPECT_FALSE(diagramSharing().isActive());

    coretest::exec(db(), "UPDATE kiv_settings SET last_report_type=3");
    delegate->loadState();
    EXPECT_EQ(storedReports().lastReportNumber(), 3);
    delegate->save();
    delegate->saveState();
    EXPECT_EQ(coretest::scalar(db(), "SELECT last_report_type FROM kiv_settings"), 3);
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_object WHERE object_id=" +
                                         std::to_string(folder->kivID()) + " AND alt_count=2"),
              1);
    EXPECT_TRUE(delegate->reportedErrors().empty());
}

// Saved before any analysis, so the copy read back knows only what the rows carry; its
// analysis must come out as the one of the diagram that was built.
TEST_F(ModelAloneRoundTrip, ADiagramReadBackFromTheStoreAnalysesAsTheOneBuilt) {
    auto a = task("A", 2, 1), b = task("B", 5, 2), c = task("C", 1), side = task("Side", 1);
    auto end = buffer("End");
    link(a, b);
    link(b, c);
    link(a, side);
    link(side, c);
    link(c, end);
    delegate->save();
    ASSERT_TRUE(delegate->reportedErrors().empty()) << delegate->reportedErrors()[0];
    const uint64_t id = diagram->kivID();
    ASSERT_NE(id, 0u);

    diagram->tocAnalyseAsProject();
    const std::string chain = marked(&kivObject::isTOCCriticalPath);
    const double bufferTime = end->expectedTime();
    EXPECT_EQ(chain, "A B C End");
    EXPECT_GT(bufferTime, 0);

    diagram.reset();
    a = b = c = side = nullptr;
    end = nullptr;
    kivDiagramm::releaseDiagramms();
    diagram = kivDiagramm::loadByID(id);
    ASSERT_NE(diagram, nullptr);
    EXPECT_EQ(names(diagram->kivObjects().toVector()),
              "A B C Side End");
    EXPECT_EQ(linkNames(), "A>B B>C A>Side Side>C C>End");
    EXPECT_EQ(marked(&kivObject::isTOCCriticalPath), "");

    diagram->tocAnalyseAsProject();
    EXPECT_EQ(marked(&kivObject::isTOCCriticalPath), chain);
    auto loadedEnd = diagram->kivObjects().back();
    EXPECT_EQ(loadedEnd->kivType(), ObjectTypeTimeBuffer);
    EXPECT_DOUBLE_EQ(loadedEnd->expectedTime(), bufferTime);
    EXPECT_TRUE(delegate->reportedErrors().empty());
}
