// Colour schemes: the built-in colour table, the class-wide current scheme, the look-up order
// (the style in use, then the scheme's table, then the special background pattern), shadows
// and the colours of an object and its groups.
#include <atomic>
#include <cstddef>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "objects/ColorIdentifiers.h"
#include "objects/PaperColors.h"
#include "objects/kivGroup.h"
#include "objects/kivStyle.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/graphics/Context.h"

namespace {

// Sizes the columns of kTable and kFallback and bounds the index check in isBuiltInScheme. After
// raising it, each row needs another value, because a missing one is filled with zeros, which is
// fully transparent black.
constexpr int kSchemeCount = 5;

// Components run from 0 to 1, in the order that setColor copies them into a ColorBuffer.
struct Rgba {
    double r, g, b, a;
};

// Rows are found by id, so their order in the table does not matter; the position inside values
// does, as it is the scheme number.
struct TableRow {
    int32_t id;
    const char* name;
    Rgba values[kSchemeCount];  // schemes 0...4
};

// clang-format off
constexpr TableRow kTable[] = {
    {ctBase, "ctBase", {{0, 0, 0, 1}, {1, 1, 1, 1}, {0.17, 0.34, 0.54, 1}, {1, 1, 1, 1}, {0.77, 0.77, 0.82, 1}}},
    {ctBaseFill, "ctBaseFill", {{1, 1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}, {0.4, 0.4, 0.8, 1}, {1, 1, 1, 1}}},
    {ctBaseText, "ctBaseText", {{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}, {0.1, 0.1, 0.12, 1}}},
    {ctGrid, "ctGrid", {{0, 0, 0, 0.1}, {1, 1, 1, 0.2}, {0.72, 0.89, 0.87, 1}, {1, 1, 1, 0.2}, {0.95, 0.95, 0.99, 1}}},
    {ctFrame, "ctFrame", {{0, 0, 0, 1}, {0.7, 0.7, 1, 1}, {0.17, 0.34, 0.54, 1}, {1, 1, 1, 0.9}, {0.95, 0.95, 0.99, 1}}},
    {ctObjectFill, "ctObjectFill", {{1, 1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}, {0.4, 0.4, 0.8, 1}, {1, 1, 1, 1}}},
    {ctActive, "ctActive", {{1, 0, 0, 1}, {1, 1, 0, 1}, {1, 0, 0.2, 1}, {1, 0.7, 0, 1}, {1, 0.6, 0.6, 1}}},
    {ctActiveFill, "ctActiveFill", {{1, 0.9, 0.8, 1}, {0.4, 0, 0, 1}, {1, 0.9, 0.95, 1}, {0.6, 0.3, 0.7, 1}, {1, 0.95, 0.9, 1}}},
    {ctDone, "ctDone", {{0.1, 0.5, 0.1, 1}, {0.1, 0.7, 0, 1}, {0.1, 0.5, 0.3, 1}, {0.5, 1, 0.2, 1}, {0.5, 0.8, 0.5, 1}}},
    {ctDoneFill, "ctDoneFill", {{1, 1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}, {0.4, 0.4, 0.8, 1}, {1, 1, 1, 1}}},
    {ctStopped, "ctStopped", {{0.5, 0, 0.5, 1}, {0.5, 0, 0.5, 1}, {0.5, 0, 0.7, 1}, {0.5, 0, 0.5, 1}, {0.9, 0.7, 0.9, 1}}},
    {ctStoppedFill, "ctStoppedFill", {{1, 1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}, {0.4, 0.4, 0.8, 1}, {1, 1, 1, 1}}},
    {ctPlanned, "ctPlanned", {{0.7, 0.1, 0.4, 1}, {0.8, 0.4, 0, 1}, {0.8, 0.3, 0.6, 1}, {0.8, 0.4, 0, 1}, {1, 0.3, 0.8, 1}}},
    {ctPlannedFill, "ctPlannedFill", {{1, 0.8, 0.8, 1}, {1, 0.8, 0.8, 1}, {1, 0.8, 0.8, 1}, {1, 0.8, 0.8, 1}, {1, 0.9, 0.9, 1}}},
    {ctProxyActive, "ctProxyActive", {{1, 0.3, 0.3, 1}, {0.9, 0.5, 0.5, 1}, {1, 0.3, 0.6, 1}, {0.9, 0.5, 0.5, 1}, {1, 0.6, 0.6, 1}}},
    {ctProxyActiveFill, "ctProxyActiveFill", {{0.9, 0.9, 0.9, 1}, {0.1, 0.1, 0.1, 1}, {0.9, 0.9, 1, 1}, {0.4, 0.4, 0.8, 1}, {1, 0.9, 0.9, 1}}},
    {ctComment, "ctComment", {{0.5, 0.5, 0.5, 1}, {0.4, 0.4, 0.5, 1}, {0.5, 0.5, 0.5, 1}, {0.7, 0.7, 1, 1}, {0.95, 0.95, 0.99, 1}}},
    {ctCommentFill, "ctCommentFill", {{1, 1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}, {0.4, 0.4, 0.8, 0.5}, {1, 1, 1, 1}}},
    {ctBufferWarning, "ctBufferWarning", {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}}},
    {ctBufferAlert, "ctBufferAlert", {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0.4, 0.4, 1}, {1, 0, 0, 1}}},
    {ctCriticalPath, "ctCriticalPath", {{0.5, 0, 0.9, 0.2}, {0.5, 0.2, 0.9, 0.6}, {0.5, 0, 0.9, 0.2}, {0, 0, 0.3, 0.4}, {0.5, 0.5, 1, 0.2}}},
    {ctShadow, "ctShadow", {{0, 0, 0, 0.4}, {1, 1, 1, 1}, {0, 0, 0, 0.4}, {1, 1, 1, 1}, {0, 0, 0, 0.1}}},
    {ctFailed, "ctFailed", {{0.9, 0, 0, 1}, {1, 0, 0, 1}, {0.8, 0.5, 0.5, 1}, {0, 0, 0, 1}, {0.8, 0.6, 0.6, 1}}},
    {ctFailedFill, "ctFailedFill", {{0.95, 0.95, 0.95, 1}, {0, 0, 0, 1}, {1, 0.9, 0.9, 1}, {0.4, 0.4, 0.8, 1}, {1, 0.95, 0.95, 1}}},
    {ctGanttBase, "ctGanttBase", {{0.3, 0.3, 0.9, 1}, {0.6, 0.6, 0.8, 1}, {0.37, 0.54, 0.74, 1}, {1, 1, 1, 0.9}, {0.6, 0.6, 1, 1}}},
    {ctGanttPlanned, "ctGanttPlanned", {{0.9, 0.4, 0.6, 1}, {1, 0.7, 0, 1}, {1, 0.5, 0.8, 1}, {1, 1, 0, 0.8}, {1, 0.5, 0.8, 1}}},
    {ctCriticalPathGantt, "ctCriticalPathGantt", {{1, 0.7, 0, 0.5}, {0.5, 0.2, 0.9, 0.6}, {0.5, 0, 0.9, 0.2}, {0, 0, 0.3, 0.4}, {0.9, 0.9, 0, 0.8}}},
    {ctGanttMilestone, "ctGanttMilestone", {{1, 0, 0, 0.3}, {1, 1, 0, 0.3}, {1, 0, 0, 0.2}, {1, 1, 1, 0.5}, {1, 0.5, 0.5, 1}}},
    {ctGanttRowSelect, "ctGanttRowSelect", {{0.3, 0.3, 0.9, 0.3}, {0.2, 0.2, 1, 0.3}, {0.3, 0.3, 0.9, 0.3}, {1, 1, 1, 0.25}, {0.3, 0.3, 0.9, 0.2}}},
    {ctGanttToday, "ctGanttToday", {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0.8, 0, 1}, {1, 0, 0, 1}}},
    {ctBackground, "ctBackground", {{0, 0, 0, 1}, {0, 0, 0, 1}, {0.17, 0.34, 0.54, 1}, {1, 1, 1, 1}, {0.97, 0.97, 0.82, 1}}},
    {ctPadColor, "ctPadColor", {{0.9, 0.9, 0.9, 1}, {0.1, 0.1, 0.1, 1}, {0.85, 0.85, 0.9, 1}, {0.3, 0.3, 0.7, 1}, {0.9, 0.95, 0.95, 1}}},
    {ctInterfaceTint, "ctInterfaceTint", {{1, 1, 1, 1}, {0, 0, 0, 0.5}, {0.8, 0.9, 1, 1}, {0, 0, 0, 0.5}, {1, 1, 1, 1}}},
    {ctInterfaceTintPlanned, "ctInterfaceTintPlanned", {{1, 0.75, 0.95, 1}, {0.4, 0, 0.2, 1}, {1, 0.75, 0.95, 1}, {0.4, 0, 0.2, 1}, {1, 0.75, 0.95, 1}}},
};
// clang-format on

// Every identifier without a row: the scheme's fallback (scheme 4's is its text colour).
constexpr Rgba kFallback[kSchemeCount] = {
    {0, 0, 0, 1}, {1, 1, 1, 1}, {0.17, 0.34, 0.54, 1}, {1, 1, 1, 1}, {0.1, 0.1, 0.12, 1}};

// A linear search in which the first matching row wins. The pointer refers to the constant table
// and stays valid; a null result makes setColor use kFallback and colorID answer "ctNone".
const TableRow* rowFor(int32_t id) {
    for (const TableRow& row : kTable)
        if (row.id == id) return &row;
    return nullptr;
}

// Guards the array index in setColor. The current scheme can be any number, since setDiagramStyle
// and selectDiagramStyle store what they are given.
bool isBuiltInScheme(int32_t scheme) { return scheme >= 0 && scheme < kSchemeCount; }

// Read by drawing on a job thread too; changed on the main thread only.
std::atomic<int32_t>& scheme() {
    // The static is set up once, even if several threads arrive together. The atomic is allocated
    // and not deleted, so the reference handed out and the pointer held by the reset hook stay
    // valid until the process ends.
    static std::atomic<int32_t>* s = [] {
        auto* made = new std::atomic<int32_t>(0);
        // A reset puts the existing atomic back to 0 rather than replacing it, so references
        // already handed out see the new value.
        platform::registerReset("kivObject.diagramStyle", [made] { *made = 0; });
        return made;
    }();
    return *s;
}

platform::gfx::Color toColor(const ColorBuffer& c) { return {c[0], c[1], c[2], c[3]}; }

}  // namespace

// A number outside the named schemes is not an error; it gets the name "Improvised".
std::string kivObject::colorSchemeName(int32_t s) {
    switch (s) {
        case schemeDraft: return "Draft";
        case schemeCyberpunk: return "\u0421yberpunk";  // stored with a Cyrillic capital Es
        case schemePastel: return "Pastel";
        case schemeBlueprint: return "Blueprint";
        case schemeSnowfield: return "Snowfield";
        default: return "Improvised";
    }
}

std::string kivObject::colorID(int32_t id) {
    const TableRow* row = rowFor(id);
    return row ? row->name : "ctNone";
}

// A scheme outside the table leaves color untouched, so the caller must fill it beforehand. An
// unknown id in a built-in scheme gets that scheme's fallback instead.
void kivObject::setColor(int32_t id, ColorBuffer& color, int32_t s) {
    if (!isBuiltInScheme(s)) return;
    const TableRow* row = rowFor(id);
    const Rgba& v = row ? row->values[s] : kFallback[s];
    color = {v.r, v.g, v.b, v.a};
}

// A style in use answers alone and the scheme is not consulted; without one, the current scheme
// goes through the table look-up above.
void kivObject::setColor(int32_t id, ColorBuffer& color) {
    if (auto style = kivStyle::used()) {
        style->setColor(id, color);
        return;
    }
    setColor(id, color, scheme());
}

// Asks for the paper pattern first, then the table. Unlike the overload without a scheme, it does
// not look at the style in use.
platform::gfx::Paint kivObject::getColor(int32_t id, int32_t s) {
    if (auto special = getSpecialColor(id, s)) return *special;
    // Opaque black is what remains when s is not a built-in scheme, because setColor then writes
    // nothing.
    ColorBuffer c{0, 0, 0, 1};
    setColor(id, c, s);
    return toColor(c);
}

// Decided by the current scheme, whatever scheme is asked for.
std::optional<platform::gfx::Paint> kivObject::getSpecialColor(int32_t id, int32_t) {
    const int32_t current = scheme();
    // Only the background can be special, and two schemes keep their flat table colour for it.
    // While Draft is current, asking for the Snowfield background therefore still gives the paper.
    if (id != ctBackground || current == schemeCyberpunk || current == schemeSnowfield) return std::nullopt;
    return kraftPaperColor();
}

// With a style in use, even the background comes from the style, and the paper pattern is not
// tried here.
platform::gfx::Paint kivObject::getColor(int32_t id) {
    if (auto style = kivStyle::used()) return style->getColor(id);
    return getColor(id, scheme());
}

// The answer is fixed per identifier and does not follow the table's alpha: ctObjectFill has alpha
// 1 in every scheme yet gives false, while ctFrame gives true although one scheme has it at 0.9. A
// new identifier counts as opaque until it is listed.
bool kivObject::isOpaqueColor(int32_t id) {
    switch (id) {
        case ctGrid: case ctObjectFill: case ctActiveFill: case ctDoneFill: case ctStoppedFill:
        case ctPlannedFill: case ctProxyActiveFill: case ctCommentFill: case ctCriticalPath:
        case ctShadow: case ctFailedFill: case ctCriticalPathGantt: case ctGanttMilestone:
        case ctGanttRowSelect: case ctGanttToday:
            return false;
        default:
            return true;
    }
}

// Goes through getColor and its Paint rather than a plain colour, so that ctBackground can be
// painted with the paper pattern.
void kivObject::setStrokeColor(int32_t id, platform::gfx::Context& ctx) { getColor(id).setStroke(ctx); }
void kivObject::setFillColor(int32_t id, platform::gfx::Context& ctx) { getColor(id).setFill(ctx); }

double kivObject::groupAlphaFor(int32_t s) { return s == schemeSnowfield ? 0.5 : 1.0; }

// The style in use decides first, as in the colour look-ups, so groups fade to match the colours
// shown.
double kivObject::schemeGroupAlpha() {
    if (auto style = kivStyle::used()) return style->groupAlpha();
    return groupAlphaFor(scheme());
}

// False for the schemes whose shadow is a glow in the shape's own colour. shadowOffset names the
// same two schemes, and the lists must stay in step or a glow would be shifted to one side.
bool kivObject::isTonedShadowFor(int32_t s) { return s != schemeCyberpunk && s != schemeBlueprint; }

platform::Size kivObject::shadowOffset(int32_t s) {
    return (s == schemeCyberpunk || s == schemeBlueprint) ? platform::Size{0, 0} : platform::Size{5, 5};
}

double kivObject::shadowForObjectBlur(int32_t s) { return s == schemeCyberpunk ? 30 : 10; }
double kivObject::shadowForLinkBlur(int32_t s) { return s == schemeBlueprint ? 5 : 10; }

// With shadows off, the context is left as it is, so a shadow set earlier stays in force.
void kivObject::setShadowToObject(platform::gfx::Context& ctx, int32_t id) {
    if (!isShadow()) return;
    if (auto style = kivStyle::used()) {
        style->setShadowToObject(ctx, id);
        return;
    }
    const int32_t s = scheme();
    platform::gfx::Color color;
    if (isTonedShadowFor(s)) {
        color = getColor(ctShadow).color;
    } else {
        // The shape's own colour at the shadow's alpha: a glow in the dark schemes.
        ColorBuffer c{1, 1, 1, 1};
        setColor(ctShadow, c);
        // The alpha has to be kept before the next call, which overwrites all four components with
        // those of id.
        const double alpha = c[3];
        setColor(id, c);
        color = {c[0], c[1], c[2], alpha};
    }
    ctx.setShadow(shadowOffset(s), shadowForObjectBlur(s), color);
}

void kivObject::setShadowToLink(platform::gfx::Context& ctx, int32_t id) {
    if (!isShadow()) return;
    if (auto style = kivStyle::used()) {
        style->setShadowToLink(ctx, id);
        return;
    }
    const int32_t s = scheme();
    // Unlike an object's glow, a link's glow keeps the alpha of its own colour instead of taking
    // that of ctShadow.
    const platform::gfx::Color color = getColor(isTonedShadowFor(s) ? ctShadow : id).color;
    ctx.setShadow(shadowOffset(s), shadowForLinkBlur(s), color);
}

// Clears the style before storing the scheme, because a style in use would go on hiding the
// scheme's colours.
void kivObject::setDiagramStyle(int32_t s) {
    kivStyle::use(nullptr);
    scheme() = s;
}

// Leaves the style alone: while one is in use, the new number does not show in look-ups that ask
// the style first.
void kivObject::selectDiagramStyle(int32_t s) { scheme() = s; }

// Gives the stored scheme number even while a style is in use.
int32_t kivObject::diagramStyle() { return scheme(); }

// Alpha 0 stands for "no colour of its own", whatever the other components hold.
std::optional<platform::gfx::Color> kivObject::color() const {
    if (colorAlpha_ == 0) return std::nullopt;
    return platform::gfx::Color{colorRed_, colorGreen_, colorBlue_, colorAlpha_};
}

// Copies the raw components even at alpha 0, so a caller that must tell "no colour" apart has to
// check the alpha or use color().
void kivObject::setToObjectColor(ColorBuffer& c) const { c = {colorRed_, colorGreen_, colorBlue_, colorAlpha_}; }

// The object's own colour comes first, then those of its groups. Equal colours are not merged, and
// an empty result is returned as nullopt, so a list that is present has at least one entry.
std::optional<std::vector<platform::gfx::Color>> kivObject::colorsArray() {
    std::vector<platform::gfx::Color> colors;
    if (auto own = color()) colors.push_back(*own);
    if (auto d = diagramm()) {
        // The diagram's groups in its order, each asked of this object alone: a Gantt row asks
        // this twice, and a walk of every member of the diagram for each made a chart
        // quadratic. Only a member of the group's diagram belongs to a group.
        const kivDiagramm* askedOf = nullptr;
        bool member = false;
        for (const auto& o : d->groups()) {
            // Skipping alpha 0 here is also what lets the push_back below dereference the group's
            // color().
            if (o->kivType() != ObjectTypeGroup || o->colorAlpha() == 0) continue;
            auto* group = dynamic_cast<kivGroup*>(o.get());
            if (!group || !group->holds(*this)) continue;
            const auto home = group->diagramm();
            if (!home) continue;
            // The membership answer is kept while consecutive groups share a home diagram: three
            // groups in one diagram ask hasMember once. A group from another diagram replaces the
            // answer, so a stale one is not reused. askedOf is compared, not dereferenced.
            if (home.get() != askedOf) {
                askedOf = home.get();
                member = home->hasMember(this);
            }
            if (member) colors.push_back(*group->color());
        }
    }
    if (colors.empty()) return std::nullopt;
    return colors;
}
