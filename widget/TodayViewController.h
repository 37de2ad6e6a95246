#pragma once
// The Today widget's screen: the focus object's picture with a folder line and a diagram
// line beside or below it, each led by a glyph; a tap anywhere opens the object in the
// application. Its only input is the application group's defaults, read on each update; its
// only output the URL it asks the extension context to open.
//
// Layout rules: with no focus object one folder line at (2 on a phone, 10 on a tablet; 2);
// with one, the lines stand right of the picture when more than 140 points are left beside
// it, else below it. A line is hidden only when its text is missing, never when empty.
#include <cstdint>
#include <memory>

#include "platform/services/widget/WidgetProviding.h"
#include "platform/ui/controllers/ViewController.h"
#include "widget/kivTodayShareData.h"

namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui
class kivtIconView;

class TodayViewController : public platform::ui::ViewController, public platform::widget::WidgetProviding {
public:
    // `context`: the host's extension context; not owned, may be null (nothing opens).
    explicit TodayViewController(platform::widget::ExtensionContext* context = nullptr);
    ~TodayViewController() override;

    void viewDidLoad() override;
    // Reads the shared defaults into shareData() and lays out; a suite that cannot be opened
    // leaves everything as it was.
    void updateShareData();
    void setupViews();
    void layoutViews();

    void widgetPerformUpdate(const std::function<void(platform::widget::UpdateResult)>& done) override;
    void widgetActiveDisplayModeDidChange(platform::widget::DisplayMode mode, platform::Size maxSize) override;

    // The tap target's actions.
    void objectTouch();
    void objectTouchCancel();
    void objectAction();

    // The URL a tap opens for `objectID`.
    static std::string objectURL(std::int64_t objectID);

    const kivTodayShareData& shareData() const { return shareData_; }
    platform::ui::ImageView* objectImage() const { return objectImage_.get(); }
    platform::ui::Label* folderName() const { return folderName_.get(); }
    platform::ui::Label* diagramName() const { return diagramName_.get(); }
    kivtIconView* folderIcon() const { return folderIcon_.get(); }
    kivtIconView* diagramIcon() const { return diagramIcon_.get(); }
    platform::ui::Button* gotoObject() const { return gotoObject_.get(); }

private:
    // Places one line's glyph and label at `y` and answers the y below it.
    double layoutLine(platform::ui::Label& label, kivtIconView& icon, bool shown, double x, double y, double width);

    platform::widget::ExtensionContext* context_;
    kivTodayShareData shareData_;
    std::shared_ptr<platform::ui::ImageView> objectImage_;
    std::shared_ptr<platform::ui::Label> folderName_;
    std::shared_ptr<platform::ui::Label> diagramName_;
    std::shared_ptr<kivtIconView> folderIcon_;
    std::shared_ptr<kivtIconView> diagramIcon_;
    std::shared_ptr<platform::ui::Button> gotoObject_;
};
