#pragma once
// What a Today widget offers its host, and what the host offers the widget (its extension
// context). The host asks for updates and tells the widget its display mode; the widget asks
// the context to open a URL and to offer the expanded mode.
#include <functional>
#include <string>

#include "platform/foundation/geometry/Geometry.h"

namespace platform::widget {

enum class DisplayMode { Compact = 0, Expanded = 1 };
enum class UpdateResult { NewData, NoData, Failed };

class ExtensionContext {
public:
    virtual ~ExtensionContext() = default;
    // Opens `url` in the application it names.
    virtual void openURL(const std::string& url) = 0;
    // The largest display mode the host may offer the user.
    virtual void setWidgetLargestAvailableDisplayMode(DisplayMode mode) = 0;
};

class WidgetProviding {
public:
    virtual ~WidgetProviding() = default;
    // Read the data again and lay out; call `done` with what came of it.
    virtual void widgetPerformUpdate(const std::function<void(UpdateResult)>& done) = 0;
    virtual void widgetActiveDisplayModeDidChange(DisplayMode mode, Size maxSize) = 0;
};

}  // namespace platform::widget
