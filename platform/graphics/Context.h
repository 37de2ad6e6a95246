#pragma once
// The drawing context every view and report draws through: origin top left, y down, units
// in points. Implementations: CairoContext (ImageContext, PdfContext, windows) and
// RecordingContext (keeps the operations for tests).
//
// Semantics shared by all implementations:
// - The current path is not part of the saved state; fill, stroke, fillStroke and clip
//   consume it. clipToRect leaves it alone.
// - addArc: clockwise 0 runs towards growing angles, 1 towards falling ones; a line joins
//   the current point to the arc's start. addRect/addEllipse/addRoundedRect start their
//   own closed sub-paths.
// - Colours, alpha, line settings, dash, shadow and fill pattern are saved state.
// - drawLinearGradient paints the clip area only between the perpendicular lines through
//   its ends (no extension past them); it ignores and keeps the current path.
// - A shadow (colour with alpha > 0) is drawn under every later fill, stroke, image and text
//   until cleared; its offset and blur are in points, unaffected by the transform.
#include <string>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"
#include "platform/foundation/files/Image.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Text.h"

namespace platform::gfx {

class PdfDocument;

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class ImageFit {
    Stretch,     // fill the rectangle exactly
    AspectFit,   // whole image, centred, letterboxed
    AspectFill,  // cover the rectangle, centred, clipped to it
};

class Context {
public:
    virtual ~Context() = default;

    // State
    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void translate(double x, double y) = 0;
    virtual void scale(double sx, double sy) = 0;
    virtual void rotate(double angle) = 0;
    virtual void concat(const AffineTransform& t) = 0;
    virtual AffineTransform currentTransform() const = 0;

    // Path building
    virtual void beginPath() = 0;
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    virtual void curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) = 0;
    virtual void quadCurveTo(double cx, double cy, double x, double y) = 0;
    virtual void addArc(double cx, double cy, double radius, double startAngle, double endAngle,
                        int clockwise) = 0;
    virtual void addRect(const Rect& r) = 0;
    virtual void addEllipse(const Rect& r) = 0;
    virtual void addRoundedRect(const Rect& r, double radius) = 0;
    virtual void closePath() = 0;
    void addPath(const Path& path);  // replays the path's steps

    // Painting the path
    virtual void fill(FillRule rule = FillRule::NonZero) = 0;
    virtual void stroke() = 0;
    virtual void fillStroke(FillRule rule = FillRule::NonZero) = 0;
    virtual void clip(FillRule rule = FillRule::NonZero) = 0;
    virtual void clipToRect(const Rect& r) = 0;
    // Shortcuts that replace the current path.
    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    void fillEllipse(const Rect& r);
    void strokeEllipse(const Rect& r);

    // Paint settings
    virtual void setLineWidth(double width) = 0;
    virtual void setLineCap(LineCap cap) = 0;
    virtual void setLineJoin(LineJoin join) = 0;
    // Empty lengths: solid line.
    virtual void setLineDash(double phase, const std::vector<double>& lengths) = 0;
    virtual void setFillColor(const Color& c) = 0;
    virtual void setStrokeColor(const Color& c) = 0;
    // The colours in force (a pattern fill answers its plain colour): texts drawn "in the
    // current fill colour" take this.
    virtual Color fillColor() const = 0;
    virtual Color strokeColor() const = 0;
    // Fill with the image repeated from the user-space origin (a pattern colour) until the
    // next setFillColor.
    virtual void setFillPattern(const Image& tile) = 0;
    virtual void setAlpha(double alpha) = 0;
    virtual void setShadow(Size offset, double blur, const Color& color) = 0;
    void clearShadow() { setShadow({}, 0, Color::clear()); }

    // Drawing between begin and end is composited as one image with the alpha and shadow in
    // force at begin (inside, alpha is 1 and there is no shadow). Saves and restores the state.
    virtual void beginTransparencyLayer() = 0;
    virtual void endTransparencyLayer() = 0;

    // Gradients and images
    virtual void drawLinearGradient(const Gradient& g, Point start, Point end) = 0;
    virtual void drawImage(const Image& image, const Rect& r, ImageFit fit = ImageFit::Stretch,
                           bool mirrored = false) = 0;
    // A stretchable image: the corners (cap insets, in points) keep their size, the edges
    // stretch along one axis and the middle along both.
    virtual void drawStretchableImage(const Image& image, const Rect& r, const EdgeInsets& caps) = 0;
    // The image's alpha as a mask filled with `tint` (template images).
    virtual void drawTintedImage(const Image& image, const Rect& r, const Color& tint) = 0;
    // Page `index` (from 0) of a stored PDF scaled into `r`.
    virtual void drawPdfPage(const PdfDocument& doc, int index, const Rect& r) = 0;

    // Text, top-aligned in the rectangle; returns the size used (as measureText gives it).
    virtual Size drawText(const std::string& text, const Rect& r, const Font& font, const Color& color,
                          TextAlignment alignment = TextAlignment::Left,
                          LineBreakMode mode = LineBreakMode::WordWrap) = 0;
    virtual Size drawText(const AttributedText& text, const Rect& r,
                          TextAlignment alignment = TextAlignment::Left,
                          LineBreakMode mode = LineBreakMode::WordWrap) = 0;

    // PDF annotations (ignored where the target has no pages).
    virtual void addLinkToURL(const Rect& r, const std::string& url) = 0;
    virtual void addLinkToDestination(const Rect& r, const std::string& name) = 0;
    virtual void addDestination(const std::string& name, Point at) = 0;

    // Where an image drawn at this context's transform should be rasterised: pixels per point.
    virtual double backingScale() const { return 1; }
};

// Rectangle an image of `imageSize` takes in `r` for a fit; AspectFill's may exceed `r`.
Rect imageRect(Size imageSize, const Rect& r, ImageFit fit);

// One slice of a stretchable image: `source` in the image's points goes to `dest`.
struct ImageSlice {
    Rect source;
    Rect dest;
};
// The up to nine slices of a stretchable image; caps larger than the target shrink to fit.
std::vector<ImageSlice> stretchableSlices(Size imageSize, const Rect& r, const EdgeInsets& caps);

}  // namespace platform::gfx
