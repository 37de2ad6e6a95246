#pragma once
// The tablet's entry of the launch: the status bar shown, the shared launch, the window key.
#include "core/screens/AppDelegate_Shared.h"

class AppDelegate_iPad : public AppDelegate_Shared {
public:
    bool application(platform::ui::Application& app, const platform::ui::LaunchOptions& options) override;
    using AppDelegate_Shared::application;
    void applicationDidReceiveMemoryWarning() override { AppDelegate_Shared::applicationDidReceiveMemoryWarning(); }
};
