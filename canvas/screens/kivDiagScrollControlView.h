#pragma once
// A small rounded overlay in the canvas's lower-left corner that shows in which directions
// the diagram scrolls, and locks scrolling on a tap (so a finger edits instead) until the
// next tap. It shows only while the screen wants it (show/hide) and there is something to
// scroll (setHV); hiding also unlocks.
#include <memory>

#include "platform/ui/views/View.h"

namespace platform::ui {
class ScrollView;
}

class kivDiagScrollControlView : public platform::ui::View {
public:
    static constexpr double kFadeDuration = 0.3;

    explicit kivDiagScrollControlView(const platform::Rect& frame);
    ~kivDiagScrollControlView() override;

    const std::shared_ptr<platform::ui::ScrollView>& scrollToControl() const { return scrollToControl_; }
    void setScrollToControl(const std::shared_ptr<platform::ui::ScrollView>& s) { scrollToControl_ = s; }
    bool isH() const { return isH_; }
    bool isV() const { return isV_; }
    bool isBlock() const { return isBlock_; }
    bool isHide() const { return isHide_; }

    // Recomputes the directions and fades in or out.
    void setHV();
    void show();
    void hide();

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override {}
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    void fadeTo(double alpha);

    bool isH_ = false;
    bool isV_ = false;
    bool isBlock_ = false;
    bool isHide_ = true;
    std::shared_ptr<platform::ui::ScrollView> scrollToControl_;
};
