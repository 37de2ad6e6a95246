/*
 * Connects the model's classes to the core: one call registers the object types, the coding
 * classes of timings, the answers for work calendars and run parts, and the list of launch steps.
 * The core then calls back through that list when the state is loaded, at launch, on becoming
 * active and on saving. The types come first, because the check that every type code has its class
 * follows them directly.
 */
#include "execution/ModelParts.h"

#include <mutex>

#include "core/AppDelegate_Base.h"
#include "core/LaunchSteps.h"
#include "core/ObjectTypes.h"
#include "core/RunParts.h"
#include "core/WorkCalendars.h"
#include "core/kivDiagramm.h"
#include "execution/RunPartsAnswer.h"
#include "execution/kivCalendarWatch.h"
#include "execution/kivProxy.h"
#include "execution/kivProxyWatch.h"
#include "execution/kivTaskQueueManager.h"
#include "execution/kivTiming.h"
#include "execution/kivTrigger.h"
#include "execution/kivTriggerWatch.h"
#include "objects/kivComment.h"
#include "objects/kivDecisionStep.h"
#include "objects/kivFolder.h"
#include "objects/kivGroup.h"
#include "objects/kivProcess.h"
#include "objects/kivResource.h"
#include "objects/kivStylesManager.h"
#include "scheduling/calendars/WorkCalendarsAnswer.h"
#include "scheduling/kivTimeBuffer.h"

namespace {

// The start list: what a launch, a state save and the return to the front start or write.
class StartList final : public LaunchSteps {
public:
    void stateLoaded() override {
        kivStylesManager::shared();
        if (auto* watch = kivProxyWatch::proxyWatch()) watch->initFromBase();
    }
    // The plan run needs both the delegate's request and a root diagram; without either, the
    // launch goes on with the queue manager. The calendar watch is reached only if the delegate
    // reports its calendars as initialised.
    void launched(AppDelegate_Base& delegate) override {
        kivTriggerWatch::sharedWatch().initFromBase();
        if (delegate.isNeedRootPlanningRun() && delegate.rootDiagramm())
            delegate.rootDiagramm()->diagrammRun(kivTiming::kPlan);
        kivTaskQueueManager::queueManager();
        if (delegate.isCalendarPostInited()) kivCalendarWatch::calendarWatch();
    }
    void becameActive() override { kivTriggerWatch::sharedWatch().setTimerDate(); }
    void stateSaved() override {
        kivTaskQueueManager::saveState();
        kivStylesManager::saveStyles();
    }
};

}  // namespace

// May be called repeatedly and from several threads: the first call does the work, and others
// arriving meanwhile wait until it is done.
void registerModelParts() {
    static std::once_flag once;
    std::call_once(once, [] {
        kivProcess::registerType();
        kivResource::registerType();
        kivDecisionStep::registerType();
        kivTimeBuffer::registerType();
        kivGroup::registerType();
        kivTrigger::registerType();
        kivProxy::registerType();
        kivFolder::registerType();
        kivComment::registerType();
        // Every code of ObjectTypesWithClass must have its class by now (core/ObjectTypes.h).
        objecttypes::requireEveryClass(objecttypes::all());
        kivTiming::registerCodingClasses();
        registerWorkCalendars(&workCalendarsAnswer());
        registerRunParts(&runPartsAnswer());
        // Static because its address is handed over and must stay valid after this lambda returns.
        static StartList starts;
        registerLaunchSteps(&starts);
    });
}
