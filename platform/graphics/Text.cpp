/*
 * Lays out text with Pango and keeps the results for reuse. A layout request becomes a byte key of
 * its content, fonts, box, alignment and mode, which is looked up in the calling thread's cache;
 * on a miss a new Pango layout is filled with text and attributes, fitted to the box, measured and
 * stored. Measuring takes the same path as laying out for drawing, so both share entries. Threads
 * share just a generation counter, through which a clear reaches the other threads' caches.
 */
#include "platform/graphics/Text.h"

#include <pango/pangocairo.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/foundation/runtime/Reset.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextLayoutCache.h"

namespace platform::gfx {

// Releases the reference that pango_layout_new gave and shape() handed over, so nobody else may
// unref it on this object's behalf.
LaidOutText::~LaidOutText() {
    if (layout) g_object_unref(layout);
}

std::string AttributedText::string() const {
    std::string s;
    for (const TextRun& r : runs) s += r.text;
    return s;
}

namespace {

// Bumped to drop every thread's cache (each thread notices on its next lookup).
std::atomic<std::uint64_t> cacheGeneration{0};
constexpr std::size_t kMaxCachedLayouts = 4096;

// One font map and context per thread: Pango objects are not thread-safe.
struct ThreadPango {
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    TextLayoutCache cache{kMaxCachedLayouts};
    // The counter value this cache was last brought up to date with.
    std::uint64_t generation = 0;

    ThreadPango() {
        fontMap = pango_cairo_font_map_new();
        context = pango_font_map_create_context(fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        // The context takes its own copy of the options, so they can be destroyed right after.
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context, 72);
        pango_context_set_round_glyph_positions(context, FALSE);
        pango_context_set_language(context, pango_language_from_string("en-us"));
    }
    ~ThreadPango() {
        // Members are destroyed after this body, so without the explicit clear the cached layouts
        // would outlast the releases below.
        cache.clear();
        g_object_unref(context);
        g_object_unref(fontMap);
    }
};

ThreadPango& threadPango() {
    static std::once_flag registered;
    std::call_once(registered, [] { registerReset("platform.gfx.textLayoutCache", clearTextLayoutCache); });
    thread_local ThreadPango tp;
    // With tp.generation at 4 and the counter at 6, the cache is emptied once and moves to 6,
    // however many clears came between. Relaxed order is enough because no other data is published
    // through the counter.
    std::uint64_t g = cacheGeneration.load(std::memory_order_relaxed);
    if (tp.generation != g) {
        tp.cache.clear();
        tp.generation = g;
    }
    return tp;
}

// False for zero, negatives, infinity and NaN, which all mean "no limit" to the callers.
bool bounded(double v) { return v > 0 && std::isfinite(v); }

// Pango counts in 1/1024 of a unit, so 10.5 becomes 10752.
int pangoUnits(double v) { return static_cast<int>(std::lround(v * PANGO_SCALE)); }

// The absolute size is in Pango units and is not scaled by the resolution: size 12 gives 12288.
// Negative sizes become 0. The caller frees the result.
PangoFontDescription* describe(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.family().c_str());
    pango_font_description_set_weight(d, font.bold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, font.italic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, std::max(font.size(), 0.0) * PANGO_SCALE);
    return d;
}

// Appends the raw bytes, so sizes that differ in the last bit get different keys and no precision
// is lost to printing. The fixed length needs no separator.
void appendKey(std::string& key, double v) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string fontKey(const Font& f) {
    std::string key = f.family();
    key += '\x1f';
    appendKey(key, f.size());
    key += f.bold() ? 'b' : '-';
    key += f.italic() ? 'i' : '-';
    return key;
}

// Lays out and works out the part that is drawn.
std::shared_ptr<const LaidOutText> shape(PangoLayout* layout, Size box, TextAlignment alignment, LineBreakMode mode) {
    bool wide = bounded(box.width), tall = bounded(box.height);
    // A width of -1 turns wrapping off, leaving just the breaks in the text itself.
    pango_layout_set_width(layout, wide ? pangoUnits(box.width) : -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                       : alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                           : PANGO_ALIGN_LEFT);
    if (mode == LineBreakMode::TruncateTail) {
        // Ellipsizing needs a width to cut against, so text without one is left whole.
        pango_layout_set_ellipsize(layout, wide ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
        pango_layout_set_height(layout, tall ? pangoUnits(box.height) : -1);
    }
    auto out = std::make_shared<LaidOutText>();
    // Ownership of the layout passes to the result here.
    out->layout = layout;
    out->clipToBox = mode == LineBreakMode::Clip;

    // Lines that fit the height entirely (at least one); Clip shows the cut line too.
    double width = 0, bottom = 0;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    bool first = true;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        double lineBottom = double(logical.y + logical.height) / PANGO_SCALE;
        double lineTop = double(logical.y) / PANGO_SCALE;
        if (!first && tall && mode != LineBreakMode::TruncateTail) {
            // The small tolerance keeps a line whose box height was computed a rounding error too
            // short.
            if (mode == LineBreakMode::WordWrap && lineBottom > box.height + 1e-6) break;
            if (mode == LineBreakMode::Clip && lineTop >= box.height) break;
        }
        width = std::max(width, double(logical.width) / PANGO_SCALE);
        bottom = lineBottom;
        first = false;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);

    // Kept before the clipping below: in the Clip example this stays 42 while the reported height
    // becomes 30.
    out->drawnHeight = bottom;
    double height = bottom;
    if (mode == LineBreakMode::Clip && tall) height = std::min(height, box.height);
    if (mode == LineBreakMode::Clip && wide) width = std::min(width, box.width);
    out->size = {width, height};
    return out;
}

std::shared_ptr<const LaidOutText> cached(std::string key, Size box, TextAlignment alignment, LineBreakMode mode,
                                          const std::function<void(PangoLayout*)>& fill) {
    ThreadPango& tp = threadPango();
    // Every unbounded value is stored as -1, so a height of 0 and an infinite one share an entry.
    appendKey(key, bounded(box.width) ? box.width : -1);
    appendKey(key, bounded(box.height) ? box.height : -1);
    // One digit is enough, as both enums have three values. A new enum value must keep its own
    // character here.
    key += static_cast<char>('0' + static_cast<int>(alignment));
    key += static_cast<char>('0' + static_cast<int>(mode));
    if (auto found = tp.cache.find(key)) return found;
    PangoLayout* layout = pango_layout_new(tp.context);
    // The content must be in place before shape(), which measures the lines.
    fill(layout);
    auto laid = shape(layout, box, alignment, mode);
    tp.cache.insert(std::move(key), laid);
    return laid;
}

}  // namespace

// Text from outside may be damaged: Pango wants valid UTF-8 without NULs, so bad bytes
// become U+FFFD (per run, so attribute ranges stay right).
std::string validText(const std::string& text) {
    // The explicit size makes embedded NULs count as invalid instead of ending the check early.
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out = fixed;
    g_free(fixed);
    return out;
}

std::shared_ptr<const LaidOutText> layoutText(const std::string& text, const Font& font, Size box,
                                              TextAlignment alignment, LineBreakMode mode) {
    // The leading letter keeps plain keys apart from the "a" keys of attributed text. The key
    // holds the text as given, so repair runs just on a miss.
    std::string key = "s";
    key += fontKey(font);
    key += '\x1e';
    key += text;
    key += '\x1e';
    return cached(std::move(key), box, alignment, mode, [&](PangoLayout* layout) {
        PangoFontDescription* d = describe(font);
        pango_layout_set_font_description(layout, d);
        pango_font_description_free(d);
        std::string valid = validText(text);
        pango_layout_set_text(layout, valid.data(), static_cast<int>(valid.size()));
    });
}

std::shared_ptr<const LaidOutText> layoutText(const AttributedText& text, Size box, TextAlignment alignment,
                                              LineBreakMode mode) {
    std::string key = "a";
    for (const TextRun& r : text.runs) {
        key += fontKey(r.font);
        // Colours belong in the key because they are stored in the layout as attributes; plain
        // text has none there.
        for (double c : {r.color.r, r.color.g, r.color.b, r.color.a}) appendKey(key, c);
        key += '\x1e';
        key += r.text;
        key += '\x1e';
    }
    return cached(std::move(key), box, alignment, mode, [&](PangoLayout* layout) {
        std::string all;
        PangoAttrList* attrs = pango_attr_list_new();
        // Attribute ranges are byte offsets into the repaired text. A run of "a" plus one bad byte
        // grows from 2 bytes to 4, so the next run starts at 4.
        guint start = 0;
        // Clamps first, so out-of-range colours cannot wrap in 16 bits; 0.5 gives 32768.
        auto channel = [](double c) { return static_cast<guint16>(std::lround(std::clamp(c, 0.0, 1.0) * 65535)); };
        for (const TextRun& r : text.runs) {
            std::string valid = validText(r.text);
            all += valid;
            guint end = start + static_cast<guint>(valid.size());
            PangoFontDescription* d = describe(r.font);
            PangoAttribute* a = pango_attr_font_desc_new(d);
            pango_font_description_free(d);
            a->start_index = start;
            a->end_index = end;
            // The list takes ownership of the attribute, so it is not freed here.
            pango_attr_list_insert(attrs, a);
            a = pango_attr_foreground_new(channel(r.color.r), channel(r.color.g), channel(r.color.b));
            a->start_index = start;
            a->end_index = end;
            pango_attr_list_insert(attrs, a);
            // The lowest alpha passed on is 1 of 65535, so the attribute never carries 0.
            a = pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(r.color.a)));
            a->start_index = start;
            a->end_index = end;
            pango_attr_list_insert(attrs, a);
            start = end;
        }
        // A default font for an empty run list.
        if (!text.runs.empty()) {
            // The first run's font is also the layout's base font, which gives a line its height
            // when all runs are empty and no attribute covers any text.
            PangoFontDescription* d = describe(text.runs.front().font);
            pango_layout_set_font_description(layout, d);
            pango_font_description_free(d);
        }
        pango_layout_set_text(layout, all.data(), static_cast<int>(all.size()));
        pango_layout_set_attributes(layout, attrs);
        // The layout holds its own reference to the list by now.
        pango_attr_list_unref(attrs);
    });
}

// Alignment is part of the key, so this shares its entry with left-aligned drawing in the same
// box.
Size measureText(const std::string& text, const Font& font, Size constraint, LineBreakMode mode) {
    return layoutText(text, font, constraint, TextAlignment::Left, mode)->size;
}

Size measureText(const AttributedText& text, Size constraint, LineBreakMode mode) {
    return layoutText(text, constraint, TextAlignment::Left, mode)->size;
}

double lineHeight(const Font& font) { return measureText("Ag", font).height; }

// Just moves the counter on. Each thread empties its own cache at its next lookup, so no thread
// touches another's Pango objects, and an idle thread keeps its layouts until then.
void clearTextLayoutCache() {
    cacheGeneration.fetch_add(1);
}

}  // namespace platform::gfx
