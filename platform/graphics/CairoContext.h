#pragma once
// Context over a cairo_t. Cairo keeps the transform, clip and line settings; this class
// keeps, in a stack parallel to cairo's save/restore, what Cairo has no slot for: the fill
// and stroke colours, the fill pattern, the global alpha and the shadow.
#include <memory>
#include <vector>

#include "platform/graphics/Context.h"

struct _cairo;          // cairo_t
struct _cairo_pattern;  // cairo_pattern_t

namespace platform::gfx {

class CairoContext : public Context {
public:
    // Takes a reference on `cr`. `backingScale` is the target's pixels per point (1 for PDF).
    explicit CairoContext(_cairo* cr, double backingScale = 1);
    ~CairoContext() override;
    CairoContext(const CairoContext&) = delete;
    CairoContext& operator=(const CairoContext&) = delete;

    _cairo* cairo() const { return cr_; }

    void save() override;
    void restore() override;
    void translate(double x, double y) override;
    void scale(double sx, double sy) override;
    void rotate(double angle) override;
    void concat(const AffineTransform& t) override;
    AffineTransform currentTransform() const override;

    void beginPath() override;
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) override;
    void quadCurveTo(double cx, double cy, double x, double y) override;
    void addArc(double cx, double cy, double radius, double startAngle, double endAngle, int clockwise) override;
    void addRect(const Rect& r) override;
    void addEllipse(const Rect& r) override;
    void addRoundedRect(const Rect& r, double radius) override;
    void closePath() override;

    void fill(FillRule rule = FillRule::NonZero) override;
    void stroke() override;
    void fillStroke(FillRule rule = FillRule::NonZero) override;
    void clip(FillRule rule = FillRule::NonZero) override;
    void clipToRect(const Rect& r) override;

    void setLineWidth(double width) override;
    void setLineCap(LineCap cap) override;
    void setLineJoin(LineJoin join) override;
    void setLineDash(double phase, const std::vector<double>& lengths) override;
    void setFillColor(const Color& c) override;
    Color fillColor() const override;
    Color strokeColor() const override;
    void setStrokeColor(const Color& c) override;
    void setFillPattern(const Image& tile) override;
    void setAlpha(double alpha) override;
    void setShadow(Size offset, double blur, const Color& color) override;

    void beginTransparencyLayer() override;
    void endTransparencyLayer() override;

    void drawLinearGradient(const Gradient& g, Point start, Point end) override;
    void drawImage(const Image& image, const Rect& r, ImageFit fit = ImageFit::Stretch,
                   bool mirrored = false) override;
    void drawStretchableImage(const Image& image, const Rect& r, const EdgeInsets& caps) override;
    void drawTintedImage(const Image& image, const Rect& r, const Color& tint) override;
    void drawPdfPage(const PdfDocument& doc, int index, const Rect& r) override;

    Size drawText(const std::string& text, const Rect& r, const Font& font, const Color& color,
                  TextAlignment alignment = TextAlignment::Left,
                  LineBreakMode mode = LineBreakMode::WordWrap) override;
    Size drawText(const AttributedText& text, const Rect& r, TextAlignment alignment = TextAlignment::Left,
                  LineBreakMode mode = LineBreakMode::WordWrap) override;

    void addLinkToURL(const Rect& r, const std::string& url) override;
    void addLinkToDestination(const Rect& r, const std::string& name) override;
    void addDestination(const std::string& name, Point at) override;

    double backingScale() const override { return backingScale_; }

protected:
    // Strokes the current path of `cr` (this context's or a shadow mask's) and keeps it.
    virtual void strokeKeepingPath(_cairo* cr);
    // Depth of save() calls; restoreToDepth undoes the ones above `depth`.
    std::size_t saveDepth() const;
    void restoreToDepth(std::size_t depth);

private:
    struct State;
    State& state();
    const State& state() const;
    void setSourceColor(const Color& c);
    void setFillSource();
    bool hasShadow() const;
    template <class Draw>
    void withShadow(const Rect& userExtents, Draw&& draw);

    _cairo* cr_;
    double backingScale_;
    std::vector<State> states_;
    // Save depths at which open transparency layers began.
    std::vector<std::size_t> layers_;
};

}  // namespace platform::gfx
