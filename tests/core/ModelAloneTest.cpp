// The model with nothing registered above it (no cloud coordinator, no report curator): it
// saves as always, shares nothing, and writes back the number of the report shown last as it
// read it, so a program of the model alone leaves the store as it found it.
#include <gtest/gtest.h>

#include <string>

#include "core/DiagramSharing.h"
#include "core/StoredReports.h"
#include "core/kivDiagramm.h"
#include "core/screens/ModelServices.h"
#include "objects/kivFolder.h"
#include "tests/core/CoreTestSupport.h"

namespace {

class ModelAlone : public coretest::CoreTest {
protected:
    void SetUp() override {
        registerDiagramSharing(nullptr);
        registerStoredReports(nullptr);
        CoreTest::SetUp();
    }
    void TearDown() override { registerModelServices(); }
};

}  // namespace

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
