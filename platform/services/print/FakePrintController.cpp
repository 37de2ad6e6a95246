/*
 * Keeps the job first, then posts the answer to the main loop with a copy of the failure, so
 * changing failure afterwards does not alter it.
 */
#include "platform/services/print/FakePrintController.h"

#include "platform/foundation/runtime/RunLoop.h"

namespace platform::services {

void FakePrintController::present(Completion completion) {
    jobs.push_back({printInfo, printingItem, pageRange});
    if (!completion) return;
    auto error = failure;
    dispatchMain([completion, error] { completion(!error, error); });
}

}  // namespace platform::services
