/*
 * Puts a text field and a button on a painted bar; the button is made at once but joins the view
 * tree only while it is shown. Events from both controls are passed to the delegate, which is
 * locked from a weak pointer for each call, so a delegate that has gone is skipped. Text,
 * placeholder and first responder calls go straight to the field, which holds that state.
 */
#include "platform/ui/controls/SearchBar.h"

#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Context.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/views/Look.h"

namespace platform::ui {
namespace {

// The button's title; a localisation key like every quoted text.
constexpr const char* kCancelTitle = "Cancel";
constexpr double kFieldHeight = 28;

}  // namespace

SearchBar::SearchBar(const Rect& frame) : View(frame) {
    // Only a zero height is replaced by the standard one; the origin and the width stay as given,
    // even a zero width.
    if (frame.height == 0) setFrame({frame.x, frame.y, frame.width, look::kSearchBarHeight});
    setContentMode(ContentMode::Redraw);
    field_ = std::make_shared<TextField>();
    field_->setBorderStyle(TextBorderStyle::RoundedRect);
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setAutocapitalizationType(AutocapitalizationType::None);
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setFont(gfx::Font::systemFont(14));
    field_->setPlaceholder("");
    addSubview(field_);
    field_->addTarget(this, [this](Control&) {
        if (auto d = delegate()) d->textDidChange(*this, text());
    }, ControlEventEditingChanged);
    field_->addTarget(this, [this](Control&) {
        if (auto d = delegate()) d->searchButtonClicked(*this);
    }, ControlEventEditingDidEndOnExit);
    field_->addTarget(this, [this](Control&) {
        if (auto d = delegate()) d->textDidBeginEditing(*this);
    }, ControlEventEditingDidBegin);
    field_->addTarget(this, [this](Control&) {
        if (auto d = delegate()) d->textDidEndEditing(*this);
    }, ControlEventEditingDidEnd);
    cancel_ = Button::create(ButtonType::System);
    cancel_->setTitle(localized(kCancelTitle));
    cancel_->addTarget(this, [this](Control&) {
        if (auto d = delegate()) d->cancelButtonClicked(*this);
    }, ControlEventTouchUpInside);
}

SearchBar::~SearchBar() = default;

const std::string& SearchBar::text() const { return field_->text(); }
void SearchBar::setText(const std::string& text) { field_->setText(text); }
const std::string& SearchBar::placeholder() const { return field_->placeholder(); }
void SearchBar::setPlaceholder(const std::string& text) { field_->setPlaceholder(text); }

void SearchBar::setShowsCancelButton(bool on) {
    // Keeps a repeated call from adding or removing the button a second time.
    if (on == showsCancel_) return;
    showsCancel_ = on;
    if (on) addSubview(cancel_);
    else cancel_->removeFromSuperview();
    // The field's width depends on the flag, so both subviews have to be placed again.
    setNeedsLayout();
}

bool SearchBar::becomeFirstResponder() { return field_->becomeFirstResponder(); }
bool SearchBar::resignFirstResponder() { return field_->resignFirstResponder(); }

Size SearchBar::sizeThatFits(Size size) const { return {size.width, look::kSearchBarHeight}; }

void SearchBar::layoutSubviews() {
    Rect b = bounds();
    // Works inwards from the right edge, the button first and the field taking what is left. In a
    // bar 320 wide at x 0 with a button 50 wide, right starts at 312, the button sits at 262,
    // right drops to 254, and the field runs from 8 to 254.
    double right = b.maxX() - kMargin;
    if (showsCancel_) {
        Size s = cancel_->sizeThatFits({});
        cancel_->setFrame({right - s.width, b.midY() - s.height / 2, s.width, s.height});
        right -= s.width + kMargin;
    }
    field_->setFrame({b.x + kMargin, b.midY() - kFieldHeight / 2, right - b.x - kMargin, kFieldHeight});
}

void SearchBar::drawRect(gfx::Context& ctx, const Rect&) {
    Rect b = bounds();
    ctx.setFillColor(look::bar());
    ctx.fillRect(b);
    ctx.setFillColor(look::separator());
    ctx.fillRect({b.x, b.maxY() - look::kHairline, b.width, look::kHairline});
}

}  // namespace platform::ui
