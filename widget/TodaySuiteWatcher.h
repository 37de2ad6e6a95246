#pragma once
// Follows the application's writes to the shared defaults: the suite's folder is watched (the
// application replaces the file by a rename), and each change of the suite's file asks the
// widget for an update on the main loop. Nothing is polled.
#include <memory>

#include "platform/foundation/files/FolderWatcher.h"
#include "platform/services/widget/WidgetProviding.h"

class TodaySuiteWatcher {
public:
    // `widget` is held weakly: an update that comes due after it is gone does nothing.
    explicit TodaySuiteWatcher(std::weak_ptr<platform::widget::WidgetProviding> widget);
    // False when the suite cannot be named or its folder cannot be watched.
    bool isWatching() const { return watcher_ != nullptr; }

private:
    std::unique_ptr<platform::FolderWatcher> watcher_;
};
