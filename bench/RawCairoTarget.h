#pragma once
// The raw baseline's drawing target: a Cairo image surface and a Pango context with the font
// options the drawing context uses (metrics hinting off, no hinting, grey antialiasing), so
// both sides shape text alike.
#include <cairo.h>
#include <pango/pangocairo.h>

namespace benchraw {

struct RawCairoTarget {
    cairo_surface_t* surface;
    cairo_t* cr;
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* pango = pango_font_map_create_context(map);

    RawCairoTarget(int width, int height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), cr(cairo_create(surface)) {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(pango, o);
        cairo_font_options_destroy(o);
    }
    ~RawCairoTarget() {
        g_object_unref(pango);
        g_object_unref(map);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    RawCairoTarget(const RawCairoTarget&) = delete;
    RawCairoTarget& operator=(const RawCairoTarget&) = delete;
};

}  // namespace benchraw
