// The application's entry point: it starts the main run loop and, for now, quits when idle.
#include "platform/foundation/Clock.h"
#include "platform/foundation/Jobs.h"
#include "platform/foundation/RunLoop.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    platform::Clock::initFromEnvironment();
    platform::RunLoop& loop = platform::RunLoop::main();
    loop.setQuitWhenIdle(true);
    loop.run();
    platform::Jobs::shared().shutdown();
    return 0;
}
