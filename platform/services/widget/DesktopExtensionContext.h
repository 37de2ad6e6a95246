#pragma once
// The desktop's extension context for a widget program: a URL is opened by starting the
// application that sits beside the widget's executable with the URL as its argument (an
// argument vector, no shell); where there is none, by the desktop's opener, which hands the
// application's scheme to the registered handler. The offered display mode is only kept.
#include <optional>
#include <string>

#include "platform/services/widget/WidgetProviding.h"

namespace platform::widget {

class DesktopExtensionContext : public ExtensionContext {
public:
    // `application`: the program that opens the URLs (empty: the desktop's opener only).
    explicit DesktopExtensionContext(std::string application = {});

    void openURL(const std::string& url) override;
    void setWidgetLargestAvailableDisplayMode(DisplayMode mode) override { largest_ = mode; }

    std::optional<DisplayMode> largestAvailableDisplayMode() const { return largest_; }
    // The reason the last open failed; empty after a success.
    const std::string& lastError() const { return lastError_; }

    // The executable named `name` in the folder of this process's own executable, when
    // there is one.
    static std::string besideThisProgram(const std::string& name);

private:
    std::string application_;
    std::optional<DisplayMode> largest_;
    std::string lastError_;
};

}  // namespace platform::widget
