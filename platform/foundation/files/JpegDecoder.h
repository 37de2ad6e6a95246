#pragma once
// JPEG files read into images (libjpeg): photos picked from disk become Image values, which
// keep PNG bytes from then on. Damaged or unsupported data gives nothing.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/foundation/files/Image.h"

namespace platform {

inline constexpr std::uint8_t kJpegSignature[3] = {0xFF, 0xD8, 0xFF};

bool looksLikeJPEG(const std::vector<std::uint8_t>& bytes);
std::optional<Image> decodeJPEG(const std::vector<std::uint8_t>& bytes, double scale = 1);

}  // namespace platform
