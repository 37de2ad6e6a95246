// Objects made from plain text: the text is cut into processes by one of four layouts, each
// process sized for its texts and packed into a compact block.
//
// The count of objectsCountInText always equals the number of objects setFromText makes
// for the same text and layout: both walk the lines with the same rules.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "core/geometry/PlacementGrid.h"
#include "core/kivObject.h"
#include "core/kivObjectSet.h"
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

namespace {

// The placement state of one text walk: the members' grid, kept as objects join instead of
// built again for each line, and how far the search has found every candidate taken.
//
// Invariant: every candidate before (row, column), in the search's order, is taken even for
// the smallest object a text makes, within the bounds the set had at `bounds`. A larger
// object's place, grown by the clearance, holds the smaller one's at the same corner, so
// those candidates are taken for every object, and the search may start at the cursor.
// Objects only join during a walk; once the bounds change, the search starts over.
struct TextPlacement {
    explicit TextPlacement(const kivObjectSet& s) : set(&s), grid(s.kivObjects(), 0) {
        for (const auto& o : s.kivObjects())
            if (o->kivType() == ObjectTypeGroup) groups.push_back(o);
    }
    const kivObjectSet* set;
    PlacementGrid grid;
    kivObjectSet::ObjectList groups;
    size_t row = 0, column = 0;
    platform::Rect bounds;
};

thread_local TextPlacement* activeTextPlacement = nullptr;

// Width and height of an object made from texts of that area.
std::pair<float, float> textObjectSize(double area) {
    // Single precision, halves away from zero (std::round).
    const float width = kLattice * std::round(std::sqrt(static_cast<float>(1.5 * area)) / kLattice);
    const float height = kLattice * std::round(static_cast<float>(area) / width / kLattice);
    return {width, height};
}

}  // namespace

std::shared_ptr<kivObjectSet> kivObjectSet::setFromText(const OptString& text, int32_t layout) {
    if (!text) return nullptr;
    const std::string t = trimmed(*text);
    if (t.empty()) return nullptr;
    auto set = setFor(nullptr);
    TextPlacement placement(*set);
    TextPlacement* const outer = activeTextPlacement;
    activeTextPlacement = &placement;
    {
        // Each line's place depends on the bounds so far; nothing placed moves meanwhile.
        kivObjectSet::AddingBatch batch(*set);
        walkLayout(t, layout, [&](const OptString& name, const OptString& desc) { set->addObjectWithName(name, desc); });
    }
    activeTextPlacement = outer;
    if (set->isEmpty()) return nullptr;
    set->resetFrame();
    return set;
}

void kivObjectSet::addObjectWithName(const OptString& name, const OptString& desc) {
    const double area = std::max(kMinArea, kBaseArea + kNameArea * static_cast<double>(lengthOf(name)) +
                                               kDescriptionArea * static_cast<double>(lengthOf(desc)));
    const auto [width, height] = textObjectSize(area);
    const auto [minWidth, minHeight] = textObjectSize(kMinArea);

    const platform::Rect b = bounds_;
    // The members near a candidate come from a grid, so a long text does not test every
    // candidate against every member; groups (not in the grid) are tested one by one. A walk
    // over a text keeps one grid for all its lines.
    std::optional<TextPlacement> own;
    TextPlacement* placement = activeTextPlacement;
    if (!placement || placement->set != this) placement = &own.emplace(*this);
    if (placement->bounds != b || width < minWidth || height < minHeight) placement->row = placement->column = 0;
    placement->bounds = b;
    auto isFree = [&](double x, double y, double w, double h) {
        const platform::Rect grown{x - kClearance, y - kClearance, w + 2 * kClearance, h + 2 * kClearance};
        bool free = true;
        placement->grid.forEachNear(grown, [&](const PlacementGrid::Entry& e) { return free = !grown.intersects(e.taken); });
        if (!free) return false;
        return std::none_of(placement->groups.begin(), placement->groups.end(),
                            [&](const auto& g) { return grown.intersects(g->rect()); });
    };
    // Candidates at kFirst + i * kStep (exact: the steps are whole numbers).
    std::optional<platform::Point> place;
    bool allTaken = width >= minWidth && height >= minHeight;  // so far, for the smallest object
    for (size_t i = placement->row; !place && kFirst + static_cast<double>(i) * kStep < b.y + b.height - kStep; ++i) {
        const double y = kFirst + static_cast<double>(i) * kStep;
        for (size_t j = i == placement->row ? placement->column : 0; kFirst + static_cast<double>(j) * kStep < b.x + b.width - kStep; ++j) {
            const double x = kFirst + static_cast<double>(j) * kStep;
            if (isFree(x, y, width, height)) {
                place = platform::Point{x, y};
                break;
            }
            if (allTaken && (width == minWidth && height == minHeight ? true : !isFree(x, y, minWidth, minHeight))) {
                placement->row = i;
                placement->column = j + 1;
            } else {
                allTaken = false;
            }
        }
        if (!place && allTaken) placement->row = i + 1, placement->column = 0;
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
    if (isMember(obj.get())) placement->grid.insert(obj.get());
}
