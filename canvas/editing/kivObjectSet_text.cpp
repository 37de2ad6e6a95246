// Objects made from plain text: the text is cut into processes by one of four layouts, each
// process sized for its texts and packed into a compact block.
//
// The count of objectsCountInText always equals the number of objects setFromText makes
// for the same text and layout: both walk the lines with the same rules.
#include <algorithm>
#include <cmath>

#include "canvas/PlacementGrid.h"
#include "canvas/kivObjectSet.h"
#include "core/kivObject.h"
#include "platform/foundation/text/Strings.h"
#include "platform/foundation/text/Utf8.h"

namespace {

// Size of a process made from texts: an area from the lengths, a lattice of 50 points.
constexpr double kBaseArea = 5000, kNameArea = 240, kDescriptionArea = 200, kMinArea = 15000;
constexpr float kLattice = 50;
// Placement: the first candidate, the step between candidates, the clearance kept around
// the members, and the gap beside or below a full block.
constexpr double kFirst = 12, kStep = 50, kClearance = 39, kBlockGap = 62;

size_t lengthOf(const OptString& s) { return s ? platform::utf16Length(*s) : 0; }

std::string trimmed(std::string_view s) { return platform::trimWhitespace(s); }

// Byte offset and length of the first line break at or after `from`; nothing when none.
std::optional<std::pair<size_t, size_t>> lineBreak(std::string_view text, size_t from) {
    const auto& breaks = platform::CharacterSet::newlines();
    for (size_t pos = from; pos < text.size();) {
        const platform::utf8::CodePoint cp = platform::utf8::decode(text, pos);
        if (breaks.contains(cp.value)) return std::make_pair(pos, cp.length);
        pos += cp.length;
    }
    return std::nullopt;
}

// Every line break ends a line, so CR LF leaves an empty line between them.
std::vector<std::string> trimmedLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (auto cut = lineBreak(text, start)) {
        lines.push_back(trimmed(text.substr(start, cut->first - start)));
        start = cut->first + cut->second;
    }
    lines.push_back(trimmed(text.substr(start)));
    return lines;
}

// The lines of the text as the layouts read them: each a name, a description line or a
// blank that ends a block. Answers the number of objects and hands each to `make`.
template <class Make>
int64_t walkLayout(const std::string& text, int32_t layout, Make&& make) {
    using L = kivObjectSet::TextLayout;
    if (layout == L::TextLayoutOneObject) {
        auto cut = lineBreak(text, 0);
        if (!cut) {
            make(OptString(text), OptString());
        } else {
            make(OptString(trimmed(std::string_view(text).substr(0, cut->first))),
                 OptString(trimmed(std::string_view(text).substr(cut->first + cut->second))));
        }
        return 1;
    }
    if (layout != L::TextLayoutNames && layout != L::TextLayoutNamesAndDescriptions && layout != L::TextLayoutBlocks)
        return 0;
    int64_t count = 0;
    OptString name, description;
    for (const auto& line : trimmedLines(text)) {
        if (line.empty()) {
            if (layout == L::TextLayoutBlocks && name) {
                make(name, description);
                ++count;
                name.reset();
                description.reset();
            }
            continue;
        }
        if (layout == L::TextLayoutNames) {
            make(OptString(line), OptString());
            ++count;
        } else if (!name) {
            name = line;
        } else if (layout == L::TextLayoutNamesAndDescriptions) {
            make(name, OptString(line));
            ++count;
            name.reset();
        } else if (!description) {
            description = line;
        } else {
            *description += "\n" + line;
        }
    }
    if (name) {
        make(name, description);
        ++count;
    }
    return count;
}

}  // namespace

int64_t kivObjectSet::objectsCountInText(const OptString& text, int32_t layout) {
    if (!text) return 0;
    const std::string t = trimmed(*text);
    if (t.empty()) return 0;
    return walkLayout(t, layout, [](const OptString&, const OptString&) {});
}

std::shared_ptr<kivObjectSet> kivObjectSet::setFromText(const OptString& text, int32_t layout) {
    if (!text) return nullptr;
    const std::string t = trimmed(*text);
    if (t.empty()) return nullptr;
    auto set = setFor(nullptr);
    walkLayout(t, layout, [&](const OptString& name, const OptString& desc) { set->addObjectWithName(name, desc); });
    if (set->isEmpty()) return nullptr;
    set->resetFrame();
    return set;
}

void kivObjectSet::addObjectWithName(const OptString& name, const OptString& desc) {
    const double area = std::max(kMinArea, kBaseArea + kNameArea * static_cast<double>(lengthOf(name)) +
                                               kDescriptionArea * static_cast<double>(lengthOf(desc)));
    // Single precision, halves away from zero (std::round).
    const float width = kLattice * std::round(std::sqrt(static_cast<float>(1.5 * area)) / kLattice);
    const float height = kLattice * std::round(static_cast<float>(area) / width / kLattice);

    const platform::Rect b = bounds_;
    // The members near a candidate come from a grid, so a long text does not test every
    // candidate against every member; groups (not in the grid) are tested one by one.
    const PlacementGrid grid(kivObjects_, 0);
    ObjectList groups;
    for (const auto& o : kivObjects_) {
        if (o->kivType() == ObjectTypeGroup) groups.push_back(o);
    }
    auto isFree = [&](double x, double y) {
        const platform::Rect grown{x - kClearance, y - kClearance, width + 2 * kClearance, height + 2 * kClearance};
        bool free = true;
        grid.forEachNear(grown, [&](const PlacementGrid::Entry& e) { return free = !grown.intersects(e.taken); });
        if (!free) return false;
        return std::none_of(groups.begin(), groups.end(), [&](const auto& g) { return grown.intersects(g->rect()); });
    };
    std::optional<platform::Point> place;
    for (double y = kFirst; !place && y < b.y + b.height - kStep; y += kStep) {
        for (double x = kFirst; x < b.x + b.width - kStep; x += kStep) {
            if (isFree(x, y)) {
                place = platform::Point{x, y};
                break;
            }
        }
    }
    if (!place) {
        // The block grows downward while it is wider than tall, then to the right.
        if (b.height != 0 && b.height > b.width) {
            place = platform::Point{b.width + kBlockGap, kFirst};
        } else if (b.width == 0) {
            place = platform::Point{kFirst, kFirst};
        } else {
            place = platform::Point{kFirst, b.height + kBlockGap};
        }
    }
    auto obj = kivObject::kivObjectByType(ObjectTypeCommonProcess);
    if (!obj) return;
    obj->setRect({place->x, place->y, width, height});
    obj->setName(name);
    obj->setDescription(desc);
    addObject(obj);
}
