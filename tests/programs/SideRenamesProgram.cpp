// A store whose cloud side forks now and then, for the kill tests of the side's name file and of
// the temporary files that writes leave. In the PLENVIO_HOME of the environment it launches the
// store and the cloud coordinator (whose start checks the name file), says what the start found
// and settled on, then runs TURNS turns of the main loop, each changing a setting (written at
// the turn's end), every EVERY-th one also forking the side (a new name and a new base, as a
// side that finds its data copied does). --die-at N kills the process (SIGKILL) at the Nth step
// of a file write after the start (AtomicFile's steps: made, written, flushed, before the
// rename), so that a test can end it at every step of every write in turn.
//
//   side_renames [--turns T] [--every E] [--die-at N] [--out FILE]
//
// Standard output (or the end of FILE), a line each, written at once (a kill loses nothing said):
//   found SIDE          the side name the user defaults held before the start ("-": none)
//   start SIDE BASE     the side name and the store's base GUID the start settled on
//   forking SIDE BASE   before a fork
//   forked SIDE BASE    after it
//   steps N             at the end: the write steps met after the start
// Exit codes: 0 done, 2 bad arguments.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/AppDelegate_Base.h"
#include "core/screens/ModelServices.h"
#include "exchange/CloudDocumentStates.h"
#include "exchange/kivCloudCoordinator.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/runtime/RunLoop.h"

namespace {

constexpr const char* kTurnKey = "zendrak.Plenvio:side_renames_turn";

void say(const std::string& what, const std::string& side, const std::string& base = {}) {
    std::printf("%s %s%s%s\n", what.c_str(), side.empty() ? "-" : side.c_str(), base.empty() ? "" : " ",
                base.c_str());
    std::fflush(stdout);
}

std::string baseOf(AppDelegate_Base& app) { return app.baseGUID().value_or("-"); }

}  // namespace

int main(int argc, char** argv) {
    long turns = 1, every = 1, dieAt = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return 2;
        const char* value = argv[++i];
        if (a == "--turns") turns = std::atol(value);
        else if (a == "--every") every = std::atol(value);
        else if (a == "--die-at") dieAt = std::atol(value);
        else if (a == "--out") {
            if (!std::freopen(value, "a", stdout)) return 2;
        } else return 2;
    }
    if (turns < 0 || every < 1 || dieAt < 0) return 2;

    say("found", platform::UserDefaults::standard().stringForKey(cloudstates::kSideKey).value_or(""));
    registerModelServices();
    auto app = AppDelegate_Base::create();
    app->applicationDidFinishLaunchingBase();
    app->setIsCanSave(true);
    kivCloudCoordinator::coordinator();
    auto& loop = platform::RunLoop::main();
    loop.runUntilIdle();
    say("start", cloudstates::side(), baseOf(*app));

    static std::atomic<long> steps{0};
    static long deathStep = 0;
    deathStep = dieAt;
    platform::AtomicFile::setFaultHook([](platform::AtomicFile::Stage) {
        if (++steps == deathStep) ::kill(::getpid(), SIGKILL);
        return false;
    });
    auto& defaults = platform::UserDefaults::standard();
    for (long turn = 1; turn <= turns; ++turn) {
        loop.dispatch([&, turn] {
            defaults.setInteger(defaults.integerForKey(kTurnKey) + 1, kTurnKey);
            if (turn % every != 0) return;
            say("forking", cloudstates::side(), baseOf(*app));
            cloudstates::renewSide();
            say("forked", cloudstates::side(), baseOf(*app));
        });
        loop.runUntilIdle();
    }
    platform::AtomicFile::setFaultHook(nullptr);
    std::printf("steps %ld\n", steps.load());
    std::fflush(stdout);
    app->applicationWillTerminate();
    loop.runUntilIdle();
    return 0;
}
