#pragma once
// The two promotional panels of the maker's other offers (the Lintaro web service and the
// Pleadora sibling application): self-drawn views with artwork from the bundle, texts, a
// call-to-action button and pictures drifting slowly upwards in a loop, and the controllers
// that show them full size inside the options panel. Nothing is fetched from the network:
// the button only hands an address to the platform's opener.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/View.h"

namespace platform::ui {
class Button;
class ImageView;
class ScrollView;
}  // namespace platform::ui

class kivLntControllerDelegate {
public:
    virtual ~kivLntControllerDelegate() = default;
    virtual void dismissLntController() = 0;
};

class kivPldControllerDelegate {
public:
    virtual ~kivPldControllerDelegate() = default;
    virtual void dismissPldController() = 0;
};

// Shared by both panels: the drifting pictures and the button's hand-over.
class kivPromoPanoView : public platform::ui::View {
public:
    // Where a panel shows (`mode`).
    static constexpr int32_t kModeInline = 0;    // a row of the offers list
    static constexpr int32_t kModeFullSize = 1;  // its own screen, with the extra tip
    explicit kivPromoPanoView(const platform::Rect& frame, int32_t mode);
    int32_t mode() const { return mode_; }
    const std::vector<std::shared_ptr<platform::ui::ImageView>>& clouds() const { return clouds_; }
    platform::ui::Button* button() const { return button_.get(); }
    // Starts the drift of every picture (each in its own endless loop).
    void startDrift();
    // One run's start frame, alpha and duration for the picture at `index`, from `r` in [0, 1).
    struct Run {
        platform::Rect start;
        double alpha = 1, duration = 0, delay = 0;
    };
    virtual Run runFor(size_t index, double r) const = 0;

protected:
    void driftOne(size_t index);
    int32_t mode_ = 0;
    std::vector<std::shared_ptr<platform::ui::ImageView>> clouds_;
    std::shared_ptr<platform::ui::Button> button_;
};

class kivLntPanoView : public kivPromoPanoView {
public:
    static std::shared_ptr<kivLntPanoView> initWithFrame(const platform::Rect& frame, int32_t mode,
                                                         std::weak_ptr<kivLntControllerDelegate> delegate);
    kivLntPanoView(const platform::Rect& frame, int32_t mode);
    static double defaultHeightForMode(int32_t mode) { return mode == kModeFullSize ? 905 : 720; }
    void openLntAction();
    Run runFor(size_t index, double r) const override;
    std::shared_ptr<kivLntControllerDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivLntControllerDelegate> d) { kivDelegate_ = std::move(d); }

private:
    void build();
    std::weak_ptr<kivLntControllerDelegate> kivDelegate_;
};

class kivPldPanoView : public kivPromoPanoView {
public:
    static std::shared_ptr<kivPldPanoView> initWithFrame(const platform::Rect& frame, int32_t mode,
                                                         std::weak_ptr<kivPldControllerDelegate> delegate);
    kivPldPanoView(const platform::Rect& frame, int32_t mode);
    static double defaultHeightForMode(int32_t) { return 575; }
    void openPldAction();
    Run runFor(size_t index, double r) const override;
    std::shared_ptr<kivPldControllerDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivPldControllerDelegate> d) { kivDelegate_ = std::move(d); }

private:
    void build();
    std::weak_ptr<kivPldControllerDelegate> kivDelegate_;
};

// The full-size screens: a white scroll view holding the panel in its full-size mode.
class kivLntController : public platform::ui::ViewController {
public:
    static std::shared_ptr<kivLntController> initWithMode(int32_t mode, std::weak_ptr<kivLntControllerDelegate> delegate);
    void loadView() override;
    void viewDidLayoutSubviews() override;
    int32_t mode() const { return mode_; }
    kivLntPanoView* panel() const { return panel_.get(); }

private:
    int32_t mode_ = 0;
    std::weak_ptr<kivLntControllerDelegate> kivDelegate_;
    std::shared_ptr<platform::ui::ScrollView> scroll_;
    std::shared_ptr<kivLntPanoView> panel_;
};

class kivPldController : public platform::ui::ViewController {
public:
    static std::shared_ptr<kivPldController> initWithMode(int32_t mode, std::weak_ptr<kivPldControllerDelegate> delegate);
    void loadView() override;
    void viewDidLayoutSubviews() override;
    int32_t mode() const { return mode_; }
    kivPldPanoView* panel() const { return panel_.get(); }

private:
    int32_t mode_ = 0;
    std::weak_ptr<kivPldControllerDelegate> kivDelegate_;
    std::shared_ptr<platform::ui::ScrollView> scroll_;
    std::shared_ptr<kivPldPanoView> panel_;
};
