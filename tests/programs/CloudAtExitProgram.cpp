// A program that links the library, switches the cloud on over the shared container of
// PLENVIO_HOME, saves a shared folder into it and returns from main with the cloud still on:
// the process-wide objects then end in the order the C++ runtime gives them. The exchange
// tests run it and check that it exits with 0. Exit codes 2 to 4 say which step failed.
#include <filesystem>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/screens/ModelServices.h"
#include "exchange/kivCloudCoordinator.h"
#include "objects/kivFolder.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "tests/programs/CloudSettle.h"

using cloudprogram::settle;

int main() {
    registerModelServices();
    platform::Clock::set(1700000000.0);
    auto delegate = AppDelegate_Base::create();
    delegate->applicationDidFinishLaunchingBase();
    delegate->setIsCanSave(true);
    kivCloudCoordinator::coordinator().setIsCloudEnabled(true);
    settle();
    if (kivCloudCoordinator::coordinator().status() != kivCloudCoordinator::StatusActive) return 2;

    auto root = delegate->rootDiagramm();
    if (!root) return 3;
    auto folder = makeRecord<kivFolder>(std::string("Team"), platform::Rect{300, 300, 150, 120});
    root->addObject(folder);
    root->save();
    folder->addDrillDownUsing(0);
    folder->setSyncMode(2);
    delegate->save();
    settle();
    auto url = kivCloudCoordinator::coordinator().urlFor(folder->drillDown());
    if (!url || !std::filesystem::exists(*url)) return 4;
    return 0;
}
