/*
 * Runs the shared launch before making the window key, so the first screen is already in it.
 */
#include "app/AppDelegate_iPhone.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/views/Window.h"

bool AppDelegate_iPhone::application(platform::ui::Application& app, const platform::ui::LaunchOptions& options) {
    AppDelegate_Shared::application(app, options);
    if (window()) window()->makeKeyAndVisible();
    return true;
}
