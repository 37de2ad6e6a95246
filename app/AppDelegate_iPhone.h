#pragma once
// The phone's entry of the launch: the shared launch, then the window key.
#include "core/screens/AppDelegate_Shared.h"

class AppDelegate_iPhone : public AppDelegate_Shared {
public:
    bool application(platform::ui::Application& app, const platform::ui::LaunchOptions& options) override;
    using AppDelegate_Shared::application;
    void applicationDidReceiveMemoryWarning() override { AppDelegate_Shared::applicationDidReceiveMemoryWarning(); }
};
