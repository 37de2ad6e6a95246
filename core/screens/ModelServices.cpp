/*
 * Joins two interfaces of the model to the cloud coordinator and the report curator through thin
 * adapters that hold no state of their own. registerModelServices registers the model's parts
 * first, then hands over one adapter of each kind; a call through either interface is passed on to
 * the coordinator or the curator.
 */
#include "core/screens/ModelServices.h"

#include "core/DiagramSharing.h"
#include "core/StoredReports.h"
#include "exchange/kivCloudCoordinator.h"
#include "execution/ModelParts.h"
#include "reports/kivReportCurator.h"

namespace {

// Each call goes to the coordinator of the moment: tests replace it with their resets.
class CloudSharing final : public DiagramSharing {
public:
    void start() override { kivCloudCoordinator::coordinator(); }
    bool isActive() override { return status() == kivCloudCoordinator::StatusActive; }
    bool isOn() override {
        // A coordinator still starting counts as on, while isActive says no until it is active.
        const int32_t s = status();
        return s == kivCloudCoordinator::StatusActive || s == kivCloudCoordinator::StatusStarting;
    }
    void shareDiagram(const std::shared_ptr<kivDiagramm>& d) override {
        kivCloudCoordinator::coordinator().diagrammNeedSync(d);
    }
    void unshareDiagram(const std::shared_ptr<kivDiagramm>& d) override {
        kivCloudCoordinator::coordinator().removeFromCloud(d);
    }
    void saveCompleted() override { kivCloudCoordinator::coordinator().syncDiagrams(); }
    void pause() override { kivCloudCoordinator::coordinator().pauseFilePresenting(); }
    void resume() override { kivCloudCoordinator::coordinator().activateFilePresenting(); }

private:
    static int32_t status() { return kivCloudCoordinator::coordinator().status(); }
};

// lastReportNumber passes the curator's number on unconverted, so the two marks for no report must
// be equal; a difference stops the build.
static_assert(StoredReports::kNoReport == kivReportCurator::kNotFound, "one number for no report");

class CuratedReports final : public StoredReports {
public:
    void save() override { kivReportCurator::saveReportsArray(); }
    void addStandardMaterialReport() override { kivReportCurator::addStandartMrReport(); }
    int64_t lastReportNumber() override { return kivReportCurator::lastReportNumb(); }
    void setLastReportNumber(int64_t number) override { kivReportCurator::setLastReportNumb(number); }
};

}  // namespace

void registerModelServices() {
    registerModelParts();
    // Registration is given only addresses; static storage keeps both adapters in place after this
    // function returns.
    static CloudSharing sharing;
    static CuratedReports reports;
    registerDiagramSharing(&sharing);
    registerStoredReports(&reports);
}
