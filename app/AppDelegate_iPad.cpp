/*
 * Launches on a tablet: the shared launch's answer is dropped, and true returned even when no
 * window is set.
 */
#include "app/AppDelegate_iPad.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/views/Window.h"

bool AppDelegate_iPad::application(platform::ui::Application& app, const platform::ui::LaunchOptions& options) {
    app.setStatusBarHidden(false, true);
    AppDelegate_Shared::application(app, options);
    if (window()) window()->makeKeyAndVisible();
    return true;
}
