#pragma once
// The phone's list-order picker: an overlay over the whole Gantt screen with the wheel of
// numbers at its right edge, on a grey strip below the toolbar, and an arrow on the strip's
// left edge pointing at the focus row (drawn only while the row is near the screen). A touch
// outside the wheel asks the host to close it; close fades it out and removes it.
#include <memory>

#include "navigation/kivListOrderDelegate.h"
#include "navigation/kivListOrderWheel.h"
#include "platform/ui/views/View.h"

class kivListOrderView : public platform::ui::View {
public:
    static constexpr double kStripWidth = 100;
    static constexpr double kArrow = 30;
    static constexpr double kFade = 0.5;

    using View::View;
    // initWithFrame:delegate: the wheel starts on the object's number.
    static std::shared_ptr<kivListOrderView> make(const platform::Rect& frame, const std::shared_ptr<kivListOrderDelegate>& delegate);

    std::shared_ptr<kivListOrderDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    const std::shared_ptr<platform::ui::PickerView>& listOrderPicker() const { return listOrderPicker_; }
    // The arrow's top in the overlay, when it is drawn.
    std::optional<double> arrowTop() const;

    void close();
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
    void layoutSubviews() override;
    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

private:
    std::weak_ptr<kivListOrderDelegate> kivDelegate_;
    std::shared_ptr<listorderwheel::Wheel> wheel_;
    std::shared_ptr<platform::ui::PickerView> listOrderPicker_;
};
