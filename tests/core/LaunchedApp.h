#pragma once
// The shared delegate launched in a window, as a start of the application does, with the first
// start's job (the guide) and what the launch queued done.
#include <memory>

#include "core/screens/AppDelegate_Shared.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/views/Window.h"
#include "tests/core/CoreTestSupport.h"

namespace coretest {

inline std::shared_ptr<AppDelegate_Shared> launchApp(const std::shared_ptr<platform::ui::Window>& window) {
    platform::Clock::set(kNow);
    auto d = AppDelegate_Shared::create();
    d->setWindow(window);
    platform::ui::Application& app = platform::ui::Application::shared();
    app.setDelegate(d);
    app.launch({});
    window->makeKeyAndVisible();
    platform::Jobs::shared().waitForJob();
    platform::RunLoop::main().runUntilIdle();
    return d;
}

}  // namespace coretest
