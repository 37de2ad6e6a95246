#pragma once
// Work that may wait on something outside the process (a print service), kept off the main
// loop: it runs on a thread of its own and its answer comes back on the main loop. Meanwhile
// the run loop counts it as an activity, so a run that quits when idle waits for the answer.
// The work must not touch views or the model; the answer may.
#include <functional>
#include <thread>
#include <utility>

#include "platform/foundation/runtime/RunLoop.h"

namespace platform {

template <class Work, class Answer>
void runOffMainThread(Work work, Answer answer) {
    RunLoop::main().beginActivity();
    std::thread([work = std::move(work), answer = std::move(answer)]() mutable {
        auto result = work();
        dispatchMain([answer = std::move(answer), result = std::move(result)]() mutable {
            RunLoop::main().endActivity();
            answer(std::move(result));
        });
    }).detach();
}

}  // namespace platform
