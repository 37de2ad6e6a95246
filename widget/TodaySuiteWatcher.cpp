/*
 * Turns changes to the shared suite's file into widget updates: the folder watcher's callback
 * filters by file name, then hands the update over to the main run loop.
 */
#include "widget/TodaySuiteWatcher.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "core/kivAppGroupSuite.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/runtime/RunLoop.h"

TodaySuiteWatcher::TodaySuiteWatcher(std::weak_ptr<platform::widget::WidgetProviding> widget) {
    auto suite = platform::UserDefaults::suite(kivAppGroupSuite);
    if (!suite) return;
    const std::filesystem::path file = suite->filePath();
    // The application may not have written yet: the folder is made so it can be watched.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Captured by value below, since the callback outlives this constructor.
    const std::string name = file.filename().string();
    auto watcher = std::make_unique<platform::FolderWatcher>(
        [name, widget](const std::string&, const std::string& changed, platform::FolderWatcher::Change) {
            // The whole folder is watched, so changes to its other files are dropped here.
            if (changed != name) return;
            platform::RunLoop::main().dispatch([widget] {
                if (auto w = widget.lock()) w->widgetPerformUpdate(nullptr);
            });
        });
    // Kept only once watching has begun, which is what isWatching() reports.
    if (watcher->watch(file.parent_path().string())) watcher_ = std::move(watcher);
}
