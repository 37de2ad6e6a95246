/*
 * Turns optional settings into concrete device values, and keeps one window frame per idiom as
 * text in the standard user defaults. Size and orientation each fall back on the other:
 * resolvedSize() calls resolvedPortrait(), which reads only the raw fields, so the two cannot
 * recurse.
 */
#include "platform/host/HostSettings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/foundation/archives/ArchiveFormat.h"
#include "platform/foundation/archives/UserDefaults.h"

namespace platform::host {
namespace {

// User-defaults keys of the kept window frames, "{{x, y}, {w, h}}".
constexpr const char* kTabletWindowKey = "zendrak.Plenvio:window_frame_tablet";
constexpr const char* kPhoneWindowKey = "zendrak.Plenvio:window_frame_phone";

const char* windowKey(ui::Idiom idiom) { return idiom == ui::Idiom::Phone ? kPhoneWindowKey : kTabletWindowKey; }

}  // namespace

// An explicit orientation wins over the size. A size of 800 by 600 alone gives landscape, and so
// does a square, since the comparison is strict.
bool HostSettings::resolvedPortrait() const {
    if (portrait) return *portrait;
    if (size) return size->height > size->width;
    return idiom == ui::Idiom::Phone;
}

Size HostSettings::resolvedSize() const {
    if (size) return *size;
    return ui::Device::defaultScreenSize(idiom, resolvedPortrait());
}

void HostSettings::applyToDevice() const {
    ui::Device::setIdiom(idiom);
    ui::Device::setOrientation(resolvedPortrait() ? ui::Orientation::Portrait : ui::Orientation::LandscapeRight);
    ui::Device::setScreenSize(resolvedSize());
    if (scale) ui::Device::setScale(*scale);
}

std::optional<Rect> HostSettings::keptWindowFrame(ui::Idiom idiom) {
    auto text = UserDefaults::standard().stringForKey(windowKey(idiom));
    auto frame = text ? archive_format::parseRect(*text) : std::nullopt;
    // One NaN or infinite number discards the whole frame; std::clamp would let a NaN through.
    if (!frame || !std::isfinite(frame->x) || !std::isfinite(frame->y) || !std::isfinite(frame->width) ||
        !std::isfinite(frame->height))
        return std::nullopt;
    // Only the sides are limited: 300.4 rounds to 300 and comes back as 320, while x and y stay as
    // kept.
    frame->width = std::clamp(std::round(frame->width), kLeastWindowSide, kMostWindowSide);
    frame->height = std::clamp(std::round(frame->height), kLeastWindowSide, kMostWindowSide);
    return frame;
}

void HostSettings::keepWindowFrame(ui::Idiom idiom, const Rect& frame) {
    const std::string text = archive_format::formatRect(frame);
    if (UserDefaults::standard().stringForKey(windowKey(idiom)) == text) return;
    UserDefaults::standard().setObject(text, windowKey(idiom));
}

}  // namespace platform::host
