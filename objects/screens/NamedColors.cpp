/*
 * Keeps a fixed table of colour names with their components and answers from it in two ways. One
 * hands out the whole table by reference, so a position in it can serve as a palette index; the
 * other walks it from front to back and names the entry closest to a given colour. The table is
 * constant, and its order decides both the palette positions and which name wins a tie.
 */
#include "objects/screens/NamedColors.h"

#include <cmath>

namespace {

// The order is visible to users: kivColorPaletteView puts entry i in column i % columns and row i
// / columns, so with 8 columns "red" at index 8 opens the second row. Some values occur twice,
// such as 255, 0, 255 for "magenta" and later "fuchsia", so a colour does not identify a single
// entry.
constexpr std::array<NamedColor, kNamedColorCount> kColors{{
    {"white", 255, 255, 255}, {"lightgrey", 211, 211, 211}, {"gray", 169, 169, 169},
    {"darkgray", 128, 128, 128}, {"dimgray", 105, 105, 105}, {"black", 0, 0, 0},
    {"maroon", 128, 0, 0}, {"darkred", 139, 0, 0}, {"red", 255, 0, 0},
    {"crimson", 220, 20, 60}, {"orangered", 255, 69, 0}, {"firebrick", 178, 34, 34},
    {"brown", 165, 42, 42}, {"tomato", 255, 99, 71}, {"coral", 255, 127, 80},
    {"sienna", 160, 82, 45}, {"chocolate", 210, 105, 30}, {"saddlebrown", 139, 69, 19},
    {"sandybrown", 244, 164, 96}, {"peru", 205, 133, 63}, {"darkorange", 255, 140, 0},
    {"orange", 255, 165, 0}, {"goldenrod", 218, 165, 32}, {"darkgoldenrod", 184, 134, 11},
    {"gold", 255, 215, 0}, {"olive", 128, 128, 0}, {"yellow", 255, 255, 0},
    {"yellowgreen", 154, 205, 50}, {"olivedrab", 107, 142, 35}, {"darkolivegreen", 85, 107, 47},
    {"greenyellow", 173, 255, 47}, {"lawngreen", 124, 252, 0}, {"chartreuse", 127, 255, 0},
    {"green", 0, 128, 0}, {"lime", 0, 255, 0}, {"darkgreen", 0, 100, 0},
    {"limegreen", 50, 205, 50}, {"forestgreen", 34, 139, 34}, {"springgreen", 0, 255, 127},
    {"mediumspringgreen", 0, 250, 154}, {"mediumseagreen", 60, 179, 113}, {"cyan", 0, 255, 255},
    {"darkcyan", 0, 139, 139}, {"teal", 0, 128, 128}, {"aqua", 0, 255, 255},
    {"darkturquoise", 0, 206, 209}, {"lightseagreen", 32, 178, 170}, {"deepskyblue", 0, 191, 255},
    {"dodgerblue", 30, 144, 255}, {"steelblue", 70, 130, 180}, {"seagreen", 46, 139, 87},
    {"turquoise", 64, 224, 208}, {"mediumturquoise", 72, 209, 204}, {"blue", 0, 0, 255},
    {"mediumblue", 0, 0, 205}, {"darkblue", 0, 0, 139}, {"navy", 0, 0, 128},
    {"midnightblue", 25, 25, 112}, {"royalblue", 65, 105, 225}, {"cornflowerblue", 100, 149, 237},
    {"cadetblue", 95, 158, 160}, {"lightskyblue", 135, 206, 250}, {"skyblue", 135, 206, 235},
    {"darkslateblue", 72, 61, 139}, {"slateblue", 106, 90, 205}, {"mediumslateblue", 123, 104, 238},
    {"lightgreen", 144, 238, 144}, {"powderblue", 176, 224, 230}, {"lightblue", 173, 216, 230},
    {"lightsteelblue", 176, 196, 222}, {"mediumpurple", 147, 112, 219}, {"silver", 192, 192, 192},
    {"blueviolet", 138, 43, 226}, {"plum", 221, 160, 221}, {"darkorchid", 153, 50, 204},
    {"mediumorchid", 186, 85, 211}, {"pink", 255, 192, 203}, {"peachpuff", 255, 218, 185},
    {"violet", 238, 130, 238}, {"khaki", 240, 230, 140}, {"darkkhaki", 189, 183, 107},
    {"rosybrown", 188, 143, 143}, {"orchid", 218, 112, 214}, {"lightpink", 255, 182, 193},
    {"palevioletred", 219, 112, 147}, {"hotpink", 255, 105, 180}, {"lightcoral", 240, 128, 128},
    {"darkviolet", 148, 0, 211}, {"purple", 128, 0, 128}, {"darkmagenta", 139, 0, 139},
    {"magenta", 255, 0, 255}, {"fuchsia", 255, 0, 255}, {"indianred", 205, 92, 92},
    {"salmon", 250, 128, 114}, {"darkslategray", 47, 79, 79}, {"indigo", 75, 0, 130},
    {"mediumvioletred", 199, 21, 133}, {"slategray", 112, 128, 144}, {"lightslategray", 119, 136, 153},
    {"deeppink", 255, 20, 147}, {"darkseagreen", 143, 188, 143}, {"mediumaquamarine", 102, 205, 170},
    {"darksalmon", 233, 150, 122}, {"tan", 210, 180, 140}, {"lightsalmon", 255, 160, 122},
    {"burlywood", 222, 184, 135}, {"palegreen", 152, 251, 152}, {"aquamarine", 127, 255, 212},
    {"thistle", 216, 191, 216}, {"palegoldenrod", 238, 232, 170}, {"wheat", 245, 222, 179},
    {"navajowhite", 255, 222, 173}, {"paleturquoise", 175, 238, 238}, {"gainsboro", 220, 220, 220},
    {"moccasin", 255, 228, 181}, {"bisque", 255, 228, 196}, {"blanchedalmond", 255, 235, 205},
    {"antiquewhite", 250, 235, 215}, {"papayawhip", 255, 239, 213}, {"mistyrose", 255, 228, 225},
    {"beige", 245, 245, 220}, {"lightgoldenrodyellow", 250, 250, 210}, {"lemonchiffon", 255, 250, 205},
    {"lavender", 230, 230, 250}, {"linen", 250, 240, 230}, {"cornsilk", 255, 248, 220},
    {"oldlace", 253, 245, 230}, {"lightyellow", 255, 255, 224}, {"lightcyan", 224, 255, 255},
    {"honeydew", 240, 255, 240}, {"whitesmoke", 245, 245, 245}, {"seashell", 255, 245, 238},
    {"lavenderblush", 255, 240, 245}, {"aliceblue", 240, 248, 255}, {"floralwhite", 255, 250, 240},
    {"mintcream", 245, 255, 250}, {"ivory", 255, 255, 240}, {"azure", 240, 255, 255},
    {"ghostwhite", 248, 248, 255}, {"snow", 255, 250, 250},
}};
// Too many entries would not compile anyway, but too few would: the rest of the array would get
// null names and zero components. Testing the last name catches that and keeps nearestColorName
// from building a string out of a null pointer. Adding a colour means raising kNamedColorCount as
// well.
static_assert(kColors[kNamedColorCount - 1].name != nullptr, "every entry is written out");

}  // namespace

// The table has static storage, so the reference and the name pointers in it stay valid while the
// program runs.
const std::array<NamedColor, kNamedColorCount>& namedColors() { return kColors; }

// For (1, 0.5, 0) "darkorange" wins: its green is 140 / 255 = 0.549, a distance of about 0.049,
// against 0.147 for "orange".
std::string nearestColorName(double r, double g, double b) {
    // Index 0 is also the answer when no entry comes closer than the starting distance: for (5, 5,
    // 5) even white is 12 away, so the name is "white".
    std::size_t best = 0;
    // Three components can differ by at most 1 each while the input stays within 0 to 1, so this
    // is the largest possible sum.
    double bestDistance = 3.0;
    for (std::size_t i = 0; i < kColors.size(); ++i) {
        const auto& c = kColors[i];
        // The divisor must be a double; integer division would turn each component below 255 into
        // 0.
        double d = std::fabs(c.red / 255.0 - r) + std::fabs(c.green / 255.0 - g) + std::fabs(c.blue / 255.0 - b);
        if (d < bestDistance) {  // strictly: the first of equals wins ("cyan" before "aqua")
            bestDistance = d;
            best = i;
        }
    }
    return kColors[best].name;
}
