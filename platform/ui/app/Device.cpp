/*
 * Holds the process-wide device settings behind one mutex. The accessors pass a small function to
 * a helper that runs it under the lock, and getters hand back copies. The values are independent:
 * setting the orientation does not turn the screen size, so a host sets both.
 */
#include "platform/ui/app/Device.h"

#include <mutex>

#include "platform/foundation/runtime/Reset.h"

namespace platform::ui {
namespace {

struct Settings {
    Idiom idiom = Idiom::Tablet;
    Orientation orientation = Orientation::LandscapeRight;
    Size screen = {1024, 768};
    double scale = 1;
    EdgeInsets safeArea;
    double foundationVersion = 1349.0;
};

std::mutex& settingsMutex() {
    static std::mutex m;
    return m;
}

// Created on first use with the defaults above; a reset assigns them again in place, so the
// reference stays valid.
Settings& settings() {
    static Settings* s = [] {
        auto* made = new Settings();
        registerReset("platform.ui.Device", [made] {
            std::lock_guard<std::mutex> lock(settingsMutex());
            *made = Settings();
        });
        return made;
    }();
    return *s;
}

// Runs f under a lock that is not recursive, so f must not call a Device method. The result is
// returned by value and no reference into the settings escapes.
template <class F>
auto withSettings(F f) {
    Settings& s = settings();
    std::lock_guard<std::mutex> lock(settingsMutex());
    return f(s);
}

}  // namespace

Idiom Device::idiom() { return withSettings([](Settings& s) { return s.idiom; }); }
void Device::setIdiom(Idiom idiom) { withSettings([&](Settings& s) { s.idiom = idiom; return 0; }); }
Orientation Device::orientation() { return withSettings([](Settings& s) { return s.orientation; }); }
void Device::setOrientation(Orientation o) { withSettings([&](Settings& s) { s.orientation = o; return 0; }); }
bool Device::isPortrait() {
    Orientation o = orientation();
    return o == Orientation::Portrait || o == Orientation::PortraitUpsideDown;
}
Size Device::screenSize() { return withSettings([](Settings& s) { return s.screen; }); }
void Device::setScreenSize(Size size) { withSettings([&](Settings& s) { s.screen = size; return 0; }); }
double Device::scale() { return withSettings([](Settings& s) { return s.scale; }); }
void Device::setScale(double scale) {
    // Written as a negation so that NaN is turned away along with zero and negative values; the
    // old scale then stays.
    if (!(scale > 0)) return;
    withSettings([&](Settings& s) { s.scale = scale; return 0; });
}
EdgeInsets Device::safeAreaInsets() { return withSettings([](Settings& s) { return s.safeArea; }); }
void Device::setSafeAreaInsets(const EdgeInsets& insets) { withSettings([&](Settings& s) { s.safeArea = insets; return 0; }); }

double Device::foundationVersionNumber() { return withSettings([](Settings& s) { return s.foundationVersion; }); }
void Device::setFoundationVersionNumber(double version) {
    withSettings([&](Settings& s) { s.foundationVersion = version; return 0; });
}

std::string Device::modelName() { return isTablet() ? "iPad" : "iPhone"; }

// Computed from the arguments alone, without the current settings. A phone in portrait gives 375 x
// 667, in landscape 667 x 375.
Size Device::defaultScreenSize(Idiom idiom, bool portrait) {
    Size s = idiom == Idiom::Tablet ? Size{768, 1024} : Size{375, 667};
    return portrait ? s : Size{s.height, s.width};
}

}  // namespace platform::ui
