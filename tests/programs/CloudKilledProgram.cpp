// One installation killed while its edit goes up: in the PLENVIO_HOME of the environment, with
// the cloud as its settings have it, it lets the gather run, adds the object OBJECT to the
// diagram of the Desktop folder FOLDER and saves. The save makes the folder's document on the
// main loop and hands it to the cloud's worker thread, which the process kills (SIGKILL) at a
// step of its file writes: the first (the note of the identities published, before the
// document) unless --step N names a later one, counting each write's steps (made, written, on
// the disk, before the rename) from 0 over the writes in turn. The main loop stays in the turn of
// the save meanwhile, so nothing it changed in the settings is written; with --settings-written
// the settings are written first, the worker waiting at the step until they are. The exchange
// tests run it and expect it killed.
//
//   cloud_killed --folder FOLDER --add OBJECT --clock SECONDS [--step N] [--settings-written]
//
// Exit codes (when it was not killed): 2 bad arguments, 3 the cloud did not become active, 4 no
// such folder, 5 the save failed, 6 nothing was written.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/screens/ModelServices.h"
#include "exchange/kivCloudCoordinator.h"
#include "objects/kivFolder.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "tests/programs/CloudSettle.h"

using cloudprogram::settle;

namespace {

// The worker's write steps met so far, the one it is killed at, and whether it waits for the
// settings first.
std::atomic<int> stepsMet{0};
int killedAt = 0;
bool waitsForSettings = false;
std::atomic<bool> settingsWritten{false};

}  // namespace

int main(int argc, char** argv) {
    std::string folderName, object;
    double clock = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--settings-written") waitsForSettings = true;
        else if (a == "--folder" && hasValue) folderName = argv[++i];
        else if (a == "--add" && hasValue) object = argv[++i];
        else if (a == "--clock" && hasValue) clock = std::atof(argv[++i]);
        else if (a == "--step" && hasValue) killedAt = std::atoi(argv[++i]);
        else return 2;
    }
    if (folderName.empty() || object.empty() || clock <= 0) return 2;
    platform::Clock::set(clock);
    registerModelServices();
    auto app = AppDelegate_Base::create();
    app->applicationDidFinishLaunchingBase();
    app->setIsCanSave(true);
    kivCloudCoordinator::coordinator();
    settle();
    if (kivCloudCoordinator::cloudStatus() != kivCloudCoordinator::StatusActive) return 3;

    std::shared_ptr<kivFolder> folder;
    for (const auto& o : app->rootDiagramm()->kivObjects())
        if (auto f = std::dynamic_pointer_cast<kivFolder>(o); f && f->name() == folderName) folder = f;
    if (!folder || !folder->drillDown()) return 4;
    auto d = folder->drillDown();
    auto added = kivObject::kivObjectByType(ObjectTypeDataProcess);
    added->setName(object);
    added->setRect(d->safeRectForRect(platform::Rect{500, 100, 150, 120}));
    d->addObject(added);
    d->objectChanged();

    platform::AtomicFile::setFaultHook([](platform::AtomicFile::Stage) {
        if (platform::RunLoop::isMainThread() || stepsMet++ < killedAt) return false;
        while (waitsForSettings && !settingsWritten) usleep(1000);
        raise(SIGKILL);
        return false;
    });
    if (!app->save()) return 5;
    if (waitsForSettings) {
        platform::UserDefaults::standard().synchronize();
        settingsWritten = true;
    }
    // Still in the turn of the save: the worker's write ends the process.
    for (int i = 0; i < 600; ++i) usleep(10000);
    return 6;
}
