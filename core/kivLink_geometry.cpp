// Measures of a link along its route, and its class from the classes of its ends.
#include <cmath>

#include "core/kivLink.h"
#include "core/kivObject.h"
#include "platform/foundation/text/Localization.h"

namespace {
constexpr const char* kMaterialLinkKey = "material control link";
constexpr const char* kDataLinkKey = "data control link";
constexpr const char* kDescriptionLinkKey = "description link";
}  // namespace

int32_t kivLink::linkClass() const {
    const int32_t source = from_ ? from_->kivTypeClass() : LinkClassNone;
    const int32_t target = to_ ? to_->kivTypeClass() : LinkClassMaterial;
    if (source == LinkClassDescription || target == LinkClassDescription) return LinkClassDescription;
    if (source == LinkClassData || target == LinkClassData) return LinkClassData;
    return LinkClassMaterial;
}

std::string kivLink::linkClassDescription() const {
    switch (linkClass()) {
        case LinkClassDescription: return platform::localized(kDescriptionLinkKey);
        case LinkClassData: return platform::localized(kDataLinkKey);
        default: return platform::localized(kMaterialLinkKey);
    }
}

bool kivLink::isHidden() const { return (from_ && from_->isHidden()) || (to_ && to_->isHidden()); }

float kivLink::length() const {
    float sum = 0;
    for (int64_t i = 1; i < count_; ++i) {
        const auto& a = points_[static_cast<size_t>(i - 1)].point;
        const auto& b = points_[static_cast<size_t>(i)].point;
        sum += static_cast<float>(std::fabs(b.x - a.x) + std::fabs(b.y - a.y));
    }
    return sum;
}

platform::Point kivLink::moveFromEnd(float d) const {
    if (count_ == 0) return {};
    if (count_ == 1) return points_[0].point;
    float rest = d;
    for (int64_t i = count_ - 1; i > 0; --i) {
        const auto& later = points_[static_cast<size_t>(i)].point;
        const auto& earlier = points_[static_cast<size_t>(i - 1)].point;
        const float len = static_cast<float>(std::fabs(later.x - earlier.x) + std::fabs(later.y - earlier.y));
        if (len >= rest || rest == 0) {
            platform::Point p = later;
            if (later.x == earlier.x) p.y += earlier.y < later.y ? -rest : rest;
            else p.x += earlier.x < later.x ? -rest : rest;
            return p;
        }
        rest -= len;
    }
    return points_[static_cast<size_t>(count_ - 2)].point;
}

platform::Rect kivLink::bounds() const {
    if (count_ == 0) return {};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int64_t i = 0; i < count_; ++i) {
        const auto& p = points_[static_cast<size_t>(i)].point;
        const float grow = i == 0 ? 9.0f : 3.0f;
        const float px = static_cast<float>(p.x), py = static_cast<float>(p.y);
        if (i == 0) {
            x0 = px - grow; y0 = py - grow; x1 = px + grow; y1 = py + grow;
            continue;
        }
        x0 = std::min(x0, px - grow); y0 = std::min(y0, py - grow);
        x1 = std::max(x1, px + grow); y1 = std::max(y1, py + grow);
    }
    return platform::Rect{x0, y0, x1 - x0, y1 - y0};
}
