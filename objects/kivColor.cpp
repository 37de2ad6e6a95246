/*
 * Moves a colour's four components to and from an archive, narrowing each double to float on the
 * way out.
 */
#include "objects/kivColor.h"

#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"

namespace {
// encodeWithCoder and initWithCoder share these keys, so a changed key no longer matches archives
// already written.
constexpr const char* kRed = "red";
constexpr const char* kGreen = "green";
constexpr const char* kBlue = "blue";
constexpr const char* kAlpha = "alpha";
}  // namespace

void kivColor::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeFloat(kRed, static_cast<float>(red_));
    coder.encodeFloat(kGreen, static_cast<float>(green_));
    coder.encodeFloat(kBlue, static_cast<float>(blue_));
    coder.encodeFloat(kAlpha, static_cast<float>(alpha_));
}

// Overwrites the four components in place and reports success whatever was decoded.
bool kivColor::initWithCoder(platform::KeyedUnarchiver& coder) {
    red_ = coder.decodeFloat(kRed);
    green_ = coder.decodeFloat(kGreen);
    blue_ = coder.decodeFloat(kBlue);
    alpha_ = coder.decodeFloat(kAlpha);
    return true;
}
