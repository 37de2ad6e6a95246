#include "execution/ModelParts.h"

#include <mutex>

#include "execution/kivProxy.h"
#include "execution/kivTiming.h"
#include "execution/kivTrigger.h"
#include "objects/kivComment.h"
#include "objects/kivDecisionStep.h"
#include "objects/kivFolder.h"
#include "objects/kivGroup.h"
#include "objects/kivProcess.h"
#include "objects/kivResource.h"
#include "scheduling/kivTimeBuffer.h"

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
        kivTiming::registerCodingClasses();
    });
}
