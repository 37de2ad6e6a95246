#include "platform/host/HostSettings.h"

namespace platform::host {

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

}  // namespace platform::host
