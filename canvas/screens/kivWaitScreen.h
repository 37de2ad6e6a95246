#pragma once
// The overlay that covers the whole window while a background job runs: it dims the window,
// spins an indicator in the middle and takes every touch, so the screens below get none. It
// fades in only after a delay, so a short job ends without a flash; from `close` on it lets
// touches through while it fades out, and then removes itself.
#include <memory>
#include <string>

#include "platform/ui/views/View.h"

namespace platform::ui {
class ActivityIndicator;
}

class kivWaitScreen : public platform::ui::View {
public:
    static constexpr int kIndicatorTag = 67;
    static constexpr double kFadeInDelay = 1.2;
    static constexpr double kFadeInDuration = 0.7;
    static constexpr double kFadeOutDuration = 0.5;
    static constexpr double kDimAlpha = 0.5;
    static constexpr double kIndicatorSide = 40;

    // Makes an overlay over the key window and shows it; callers keep it and later close it.
    static std::shared_ptr<kivWaitScreen> startWithMessage(const std::string& message);

    // Builds the overlay for the window's bounds; `initWithMessage` puts it on screen.
    explicit kivWaitScreen(const platform::Rect& frame);
    void initWithMessage(const std::string& message);
    void close();
    // The end of the fade-out.
    void closeAnimationDidStop(bool finished);

    const std::string& message() const { return message_; }
    void setMessage(const std::string& m) { message_ = m; }
    bool isActive() const { return isActive_; }
    void setIsActive(bool v) { isActive_ = v; }
    platform::ui::ActivityIndicator* indicator() const;

private:
    std::string message_;
    bool isActive_ = true;
};
