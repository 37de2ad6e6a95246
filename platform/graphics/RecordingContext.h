#pragma once
// A context that draws nothing and keeps every operation with its arguments as given, the
// transform current at the time, and the fill/stroke colours, so tests check geometry
// exactly. Text calls measure through the same Pango layouts as real contexts.
#include <string>
#include <vector>

#include "platform/graphics/Context.h"

namespace platform::gfx {

struct RecordedOp {
    std::string name;            // the member function's name: "moveTo", "fill", "drawText", ...
    std::vector<double> values;  // numeric arguments in call order (rects as x y w h, enums as ints)
    std::string text;            // text, URL or destination name, when there is one
    AffineTransform transform;   // the current transform when it was called
    Color fillColor;             // fill and stroke colours in force when it was called
    Color strokeColor;
};

class RecordingContext : public Context {
public:
    RecordingContext() = default;

    const std::vector<RecordedOp>& ops() const { return ops_; }
    // The operations with this name, in order.
    std::vector<RecordedOp> ops(const std::string& name) const;
    void clear() { ops_.clear(); }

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
    Color fillColor() const override { return state_.fill; }
    Color strokeColor() const override { return state_.stroke; }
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

private:
    struct State {
        AffineTransform transform;
        Color fill = Color::black();
        Color stroke = Color::black();
    };
    void record(std::string name, std::vector<double> values = {}, std::string text = {});
    std::vector<RecordedOp> ops_;
    State state_;
    std::vector<State> saved_;
};

}  // namespace platform::gfx
