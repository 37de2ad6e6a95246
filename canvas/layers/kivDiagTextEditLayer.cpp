/*
 * Places a text view over the edited object and paints over the text drawn beneath it.
 * startEditing moves the layer to the object's frame, loads the text and keeps the original; the
 * forwarder passes typing to the canvas; endEditing hands the original back to the canvas and
 * resets the state. Return in a name, Escape and the close button meet in done(). Object
 * rectangles are in diagram coordinates, so subviews and drawing subtract the frame's origin.
 */
#include "canvas/layers/kivDiagTextEditLayer.h"

#include <cmath>

#include "canvas/layers/CanvasLayerHost.h"
#include "canvas/layers/kivDiagEditLayer.h"
#include "core/kivObject.h"
#include "objects/ColorIdentifiers.h"
#include "platform/graphics/Context.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/views/KeyEvent.h"

using platform::Rect;

namespace {

// Hands the text view's changes to the canvas, which writes them into the object.
class TextLayerForwarder : public platform::ui::TextViewDelegate {
public:
    // The pointer back is not owning: the layer holds this forwarder in forwarder_, and an owning
    // pointer would close a cycle.
    explicit TextLayerForwarder(kivDiagTextEditLayer* layer) : layer_(layer) {}
    void textViewDidChange(platform::ui::TextView& tv) override {
        if (layer_->parent() != nullptr) layer_->parent()->textViewDidChange(tv);
    }
    bool shouldChangeText(platform::ui::TextView&, platform::ui::TextRange, const std::string& replacement) override {
        // Return ends a name: names are one line.
        if (replacement == "\n" && layer_->parent() != nullptr && layer_->parent()->textMode() == TextModeName) {
            // The editor closes first, and the false then keeps the newline out of the name.
            layer_->done();
            return false;
        }
        return true;
    }

private:
    kivDiagTextEditLayer* layer_;
};

// Other modes yield an empty rectangle, whose zero height makes startEditing give up.
Rect textBlockFor(kivObject& obj, int32_t mode) {
    if (mode == TextModeName) return obj.nameRect();
    if (mode == TextModeDescription) return obj.descriptionRect();
    return Rect{};
}

}  // namespace

kivDiagTextEditLayer::kivDiagTextEditLayer(const Rect& frame) : CanvasLayer(frame) { setupViews(); }

kivDiagTextEditLayer::~kivDiagTextEditLayer() = default;

void kivDiagTextEditLayer::setupViews() {
    setBackgroundColor(platform::gfx::Color::clear());
    setUserInteractionEnabled(true);
    // The frames given here are placeholders; startEditing sets the real ones before the layer is
    // shown.
    textView_ = std::make_shared<platform::ui::TextView>(Rect{0, 0, 100, 100});
    textView_->setBackgroundColor(platform::gfx::Color::clear());
    textView_->setAutoresizingMask(platform::ui::FlexibleWidth);
    textView_->setTextContainerInset(platform::ui::EdgeInsets{2, 0, 2, 0});
    forwarder_ = std::make_shared<TextLayerForwarder>(this);
    textView_->setTextDelegate(forwarder_);
    addSubview(textView_);
    closeButton_ = platform::ui::Button::create(platform::ui::ButtonType::Custom, Rect{80, 80, 20, 20});
    closeButton_->addTarget(this, [this](platform::ui::Control&) { done(); }, platform::ui::ControlEventTouchUpInside);
    addSubview(closeButton_);
    setHidden(true);
}

void kivDiagTextEditLayer::startEditing() {
    if (parent() == nullptr || !parent()->editedObject()) return;
    CanvasLayerHost& canvas = *parent();
    kivObject& obj = *canvas.editedObject();
    const int32_t mode = canvas.textMode();
    const Rect f = obj.frameRect();
    setFrame(f);
    const Rect c = obj.contentRect();
    const Rect r = textBlockFor(obj, mode);
    if (c.height == 0 || r.height == 0) return;
    // The editor may use the content from the text's top down to the content's bottom: with
    // content at y 40, 100 high, and text at y 60, h is 100 - 20 = 80. With 10 or less the editor
    // stays closed.
    const double h = c.height - (r.y - c.y);
    if (h <= 10) return;
    const double y0 = std::round(r.y - f.y);
    // In layer coordinates the text view is 5 wider than the block on either side and starts 2
    // above it. With the frame at x 100 and a block at x 110, 80 wide, it gets x 5 and width 90.
    textView_->setFrame(Rect{r.x - f.x - 5, y0 - 2, r.width + 10, h + 4});
    closeButton_->setFrame(Rect{c.x + c.width - 20 - f.x, c.y + c.height - 20 - f.y, 20, 20});
    if (mode == TextModeName) {
        textView_->setText(obj.name().value_or(""));
        textView_->setFont(obj.nameFont());
        // The optional is kept as it is, so an object without a name stays distinct from one with
        // an empty name.
        original_ = obj.name();
    } else if (mode == TextModeDescription) {
        const OptString d = obj.description();
        textView_->setText(d.value_or(""));
        textView_->setFont(obj.descriptionFont());
        original_ = d;
    }
    originalMode_ = mode;
    textView_->setTextColor(kivObject::getColor(ctBaseText).color);
    isEditing_ = true;
    setHidden(false);
    setNeedsDisplay();
    textView_->becomeFirstResponder();
}

// The order matters: the canvas gets the mode and the original text before both are reset below. A
// call while closed skips that report but still clears the canvas's text mode and hides the layer.
void kivDiagTextEditLayer::endEditing() {
    const bool wasEditing = isEditing_;
    if (parent() != nullptr) {
        CanvasLayerHost& canvas = *parent();
        if (wasEditing && canvas.editedObject())
            canvas.textEditingEnded(canvas.editedObject(), originalMode_, original_);
        canvas.setTextMode(TextModeNone);
        if (canvas.editLayer()) canvas.editLayer()->setNeedsDisplay();
    }
    isEditing_ = false;
    originalMode_ = 0;
    original_.reset();
    setHidden(true);
    textView_->resignFirstResponder();
}

void kivDiagTextEditLayer::done() {
    if (parent() != nullptr && parent()->editLayer()) parent()->editLayer()->setNeedsDisplay();
    endEditing();
}

bool kivDiagTextEditLayer::keyDown(const platform::ui::KeyEvent& event) {
    // Escape is consumed only while the editor is open; otherwise the key goes on to the base
    // class.
    if (event.key == platform::ui::Key::Escape && isEditing_) {
        done();
        return true;
    }
    return CanvasLayer::keyDown(event);
}

void kivDiagTextEditLayer::drawRect(platform::gfx::Context& ctx, const Rect&) {
    if (parent() == nullptr || !parent()->editedObject()) return;
    CanvasLayerHost& canvas = *parent();
    const int32_t mode = canvas.textMode();
    if (canvas.editMode() == EditModeListOrderDrag || mode == TextModeNone) return;
    kivObject& obj = *canvas.editedObject();
    const Rect f = obj.frameRect();
    ctx.save();
    // From here on drawing uses diagram coordinates, though the layer's own origin is the object's
    // frame.
    ctx.translate(-f.x, -f.y);
    int32_t fillId = ctBaseFill;
    switch (obj.timingState()) {
        case TimingStateRunning: fillId = ctActiveFill; break;
        case TimingStateDone: fillId = ctDoneFill; break;
        case TimingStateStopped: fillId = ctStoppedFill; break;
        default: break;
    }
    const Rect c = obj.contentRect();
    const bool ownColour = obj.kivType() != ObjectTypeGroup && obj.colorAlpha() != 0;
    const platform::gfx::Color own =
        platform::gfx::Color::rgba(obj.colorRed(), obj.colorGreen(), obj.colorBlue(), obj.colorAlpha());
    // The object's own colour goes over the state fill, because its alpha may let that fill show
    // through. Groups get the state fill alone.
    auto patch = [&](const Rect& r) {
        kivObject::setFillColor(fillId, ctx);
        ctx.fillRect(r);
        if (ownColour) {
            ctx.setFillColor(own);
            ctx.fillRect(r);
        }
    };
    double t = textBlockFor(obj, mode).y + 1;
    if (mode != TextModeName && mode != TextModeDescription) t = 0;
    // With content at y 40 and t at 45, the offset is 5, so the narrower band runs from y 43 for
    // 23 - 5 + 4 = 22, down to 65. The main patch then starts at 62, and the overlap leaves no
    // seam.
    if (obj.haveDrillDown() && t - c.y < 23) {
        // The band beside the drill-down marker, which stays uncovered.
        patch(Rect{c.x - 1, t - 2, c.width - 23 + 2, 23 - (t - c.y) + 4});
        t = c.y + 23;
    }
    // The patch reaches 1 beyond the content on the left and right and ends 2 below it, whatever t
    // is, because the height shrinks as t grows.
    const Rect P{c.x - 1, t - 1, c.width + 2, c.height - (t - c.y) + 1 + 2};
    patch(P);
    // The corner is taken from the patch, which puts the mark's strokes inside the 20 x 20 button
    // that startEditing sets at the content's lower right.
    closeFrame_ = Rect{P.x + P.width - 10, P.y + P.height - 10, 10, 10};
    kivObject::setStrokeColor(ctDone, ctx);
    ctx.beginPath();
    ctx.moveTo(closeFrame_.x - 3, closeFrame_.y + 4);
    ctx.lineTo(closeFrame_.x + 1, closeFrame_.y + 8);
    ctx.lineTo(closeFrame_.x + 7, closeFrame_.y + 1);
    ctx.stroke();
    ctx.restore();
}
