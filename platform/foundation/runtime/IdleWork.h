#pragma once
// Work done while the user is not waiting: once the main loop has stood idle for a moment,
// never inside the launch or an action. What is made on first use and costs a first action
// several times the later ones (an ICU formatter, artwork drawn by code, memory a large edit
// records into) is made here once instead, and what an action leaves to do later (copying the
// store's write-ahead log into the file) is done here after it.
//
// Rules that hold:
// - A piece runs on the main loop after the loop has had nothing to do for a moment (0.3 s);
//   every turn of the loop moves that moment on, up to 3 s after the piece was asked for (or
//   after the piece before it ran), so a loop woken often still gets to it. Pieces run one a
//   turn, in the order asked, so a touch that comes meanwhile waits for one piece at most.
// - A piece holds the model lock as a handler that touches the model does; while a job holds
//   the lock it waits.
// - A piece asked for under a name that is waiting already replaces the waiting one (it keeps
//   its place): what it does is for the newest state.
// - A run that quits when idle (`--quit-when-idle`) quits before any piece runs.
// Main thread only.
#include <functional>
#include <string>

namespace platform {

// Runs `work` once the main loop has stood idle for a moment.
void doWhenIdle(const std::string& name, std::function<void()> work);

// doWhenIdle, once a process: for what lives as long as the process (a formatter, artwork),
// which screens made again and again would otherwise ask for each time. Asked again under the
// name after it ran, it does nothing; while it waits, as doWhenIdle.
void doOnceWhenIdle(const std::string& name, std::function<void()> work);

// Pieces waiting to run (tests).
int waitingIdleWork();

}  // namespace platform
