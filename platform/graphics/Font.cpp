/*
 * Turns font names into Font values by searching a catalogue of the faces fontconfig lists. The
 * first lookup fills the catalogue under a mutex and later ones share it until a reset clears it.
 * Lookups hold a shared_ptr to the immutable catalogue, so a reset during a search cannot free the
 * faces being read. Fonts copy their strings out and do not depend on the catalogue afterwards;
 * description() passes the choice on to Pango as text.
 */
#include "platform/graphics/Font.h"

#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>

#include "platform/foundation/runtime/Reset.h"

namespace platform::gfx {

namespace {

struct Face {
    std::vector<std::string> families;
    std::string fullName;
    std::string postscriptName;
    bool bold = false;
    bool italic = false;
};

struct Catalogue {
    std::vector<Face> faces;
    std::string systemFamily;
};

std::mutex catalogueMutex;
std::shared_ptr<const Catalogue> catalogueCache;

// Copies the n-th value, since the string fontconfig hands back belongs to the pattern. A missing
// value comes back as an empty string, which the family loop in catalogue() uses as its end mark.
std::string fcString(FcPattern* p, const char* object, int n = 0) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, n, &s) != FcResultMatch || !s) return {};
    return reinterpret_cast<const char*>(s);
}

// The installed faces, read once (fontconfig's set does not change under a running process
// in any way we care about); cleared with the process state.
std::shared_ptr<const Catalogue> catalogue() {
    // Held through the whole read, so a thread that arrives meanwhile waits and then finds the
    // cache filled instead of listing the fonts a second time.
    std::lock_guard lock(catalogueMutex);
    if (catalogueCache) return catalogueCache;
    auto cat = std::make_shared<Catalogue>();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* f = set->fonts[i];
            Face face;
            for (int n = 0;; ++n) {
                std::string fam = fcString(f, FC_FAMILY, n);
                if (fam.empty()) break;
                face.families.push_back(fam);
            }
            // Every catalogued face has at least one family; specificFamily() dereferences its
            // search result and relies on this.
            if (face.families.empty()) continue;
            face.fullName = fcString(f, FC_FULLNAME);
            face.postscriptName = fcString(f, FC_POSTSCRIPT_NAME);
            // These defaults stay in place when the pattern has no readable weight or slant, so
            // such a face counts as regular and upright.
            int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(f, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(f, FC_SLANT, 0, &slant);
            // Weights below bold, semibold among them, count as not bold, and oblique faces count
            // as italic.
            face.bold = weight >= FC_WEIGHT_BOLD;
            face.italic = slant != FC_SLANT_ROMAN;
            cat->faces.push_back(std::move(face));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // Sort so that lookups are stable whatever order fontconfig lists in.
    std::sort(cat->faces.begin(), cat->faces.end(), [](const Face& a, const Face& b) {
        return std::tie(a.families, a.postscriptName) < std::tie(b.families, b.postscriptName);
    });
    cat->systemFamily = "Sans";
    for (const Face& f : cat->faces)
        if (std::find(f.families.begin(), f.families.end(), "DejaVu Sans") != f.families.end()) {
            cat->systemFamily = "DejaVu Sans";
            break;
        }
    catalogueCache = cat;
    platform::registerReset("platform.gfx.fontCatalogue", [] {
        std::lock_guard lock(catalogueMutex);
        catalogueCache.reset();
    });
    return catalogueCache;
}

// The most specific family of a face ("DejaVu Sans Condensed" over "DejaVu Sans").
const std::string& specificFamily(const Face& f) {
    return *std::max_element(f.families.begin(), f.families.end(),
                             [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
}

// Only faces with a single family qualify, so a condensed face that also lists "DejaVu Sans" is
// not mistaken for the plain one. With no match the family name itself serves as the face name.
std::string faceNameFor(const Catalogue& cat, const std::string& family, bool bold, bool italic) {
    for (const Face& f : cat.faces)
        if (f.families.size() == 1 && f.families[0] == family && f.bold == bold && f.italic == italic &&
            !f.postscriptName.empty())
            return f.postscriptName;
    return family;
}

}  // namespace

// The thread only fills the shared cache; a font requested meanwhile blocks on the mutex until it
// is done. If no thread starts, the first lookup does the reading itself. A returned thread that
// is joinable must be joined or detached before it is destroyed, or the process terminates.
std::thread Font::readFacesAhead() {
    try {
        return std::thread([] { catalogue(); });
    } catch (const std::system_error&) {
        return {};
    }
}

Font Font::systemFont(double size) {
    auto cat = catalogue();
    return Font(cat->systemFamily, faceNameFor(*cat, cat->systemFamily, false, false), size, false, false);
}

Font Font::boldSystemFont(double size) {
    auto cat = catalogue();
    return Font(cat->systemFamily, faceNameFor(*cat, cat->systemFamily, true, false), size, true, false);
}

Font Font::italicSystemFont(double size) {
    auto cat = catalogue();
    return Font(cat->systemFamily, faceNameFor(*cat, cat->systemFamily, false, true), size, false, true);
}

// Exact face names are tried over the whole catalogue before any family name, so a family match
// never hides a face of that name. The font keeps the requested name as name(), while its family,
// weight and slant come from the face found.
std::optional<Font> Font::named(const std::string& faceName, double size) {
    if (faceName.empty()) return std::nullopt;
    auto cat = catalogue();
    for (const Face& f : cat->faces)
        if (f.postscriptName == faceName || f.fullName == faceName)
            return Font(specificFamily(f), faceName, size, f.bold, f.italic);
    // A family name gives the family's regular face.
    for (const Face& f : cat->faces)
        if (std::find(f.families.begin(), f.families.end(), faceName) != f.families.end())
            return Font(faceName, faceName, size, false, false);
    return std::nullopt;
}

Font Font::namedOrSystem(const std::string& faceName, double size) {
    if (auto f = named(faceName, size)) return *f;
    return systemFont(size);
}

std::vector<std::string> Font::familyNames() {
    auto cat = catalogue();
    std::set<std::string> names;
    for (const Face& f : cat->faces) names.insert(specificFamily(f));
    return {names.begin(), names.end()};
}

// Groups by the same specific family as familyNames(), so a face is listed under one family only,
// even if it also carries a broader one.
std::vector<std::string> Font::fontNames(const std::string& family) {
    auto cat = catalogue();
    std::vector<std::string> names;
    for (const Face& f : cat->faces)
        if (specificFamily(f) == family && !f.postscriptName.empty()) names.push_back(f.postscriptName);
    return names;
}

Font Font::withSize(double size) const { return Font(family_, name_, size, bold_, italic_); }

std::string Font::description() const {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, family_.c_str());
    pango_font_description_set_weight(d, bold_ ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, italic_ ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Pango counts in units of 1/PANGO_SCALE, 1024 to the pixel: size 14 becomes 14336. The
    // absolute size keeps the screen resolution from scaling it again.
    pango_font_description_set_absolute_size(d, size_ * PANGO_SCALE);
    char* s = pango_font_description_to_string(d);
    std::string out = s;
    g_free(s);
    pango_font_description_free(d);
    return out;
}

}  // namespace platform::gfx
