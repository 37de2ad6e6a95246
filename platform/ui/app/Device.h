#pragma once
// The device as the host presents it: idiom, interface orientation, screen size and scale,
// safe-area insets. Hosts set these at start-up (from the command line); tests pin them; a
// reset brings back the defaults (a tablet of 1024 x 768 points in landscape, scale 1).
#include <string>

#include "platform/foundation/geometry/Geometry.h"
#include "platform/ui/views/EdgeInsets.h"

namespace platform::ui {

enum class Idiom { Phone = 0, Tablet = 1 };

// Interface orientation values as the application stores them (1-4).
enum class Orientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

class Device {
public:
    static Idiom idiom();
    static void setIdiom(Idiom idiom);
    static bool isTablet() { return idiom() == Idiom::Tablet; }

    static Orientation orientation();
    static void setOrientation(Orientation orientation);
    static bool isPortrait();

    // The screen in points, as it stands in the current orientation.
    static Size screenSize();
    static void setScreenSize(Size size);
    // Pixels per point.
    static double scale();
    static void setScale(double scale);
    static EdgeInsets safeAreaInsets();
    static void setSafeAreaInsets(const EdgeInsets& insets);

    // "iPad" or "iPhone": the model name code checks by prefix.
    static std::string modelName();

    // The platform library's version number, which a few screens compare with a threshold
    // to choose their older form (993 and below). The systems we run on are above it.
    static double foundationVersionNumber();
    static void setFoundationVersionNumber(double version);

    // The default screen of an idiom, in points, for an orientation.
    static Size defaultScreenSize(Idiom idiom, bool portrait);
};

}  // namespace platform::ui
