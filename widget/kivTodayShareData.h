#pragma once
// The widget's copy of what the application shares about its focus object: read from the
// application group's defaults on each update and kept until the next.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/files/Image.h"

struct kivTodayShareData {
    std::int64_t objectID = 0;                  // 0: there is no focus object
    std::optional<platform::Image> objectImage;  // nothing: no picture, or one that did not decode
    std::optional<std::string> diagramName;      // nothing hides the diagram line
    std::optional<std::string> folderName;       // nothing hides the folder line
};
