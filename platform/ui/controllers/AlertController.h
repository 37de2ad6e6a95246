#pragma once
// Alerts and action sheets. An alert is a small box in the middle of the screen: title,
// message and buttons (two side by side, more stacked; the cancel button bold). An action
// sheet is a list of buttons: on the phone it rises from the bottom with the cancel button
// apart; on the tablet it shows as a popover at its source, without the cancel button, and a
// tap outside counts as cancel. Neither makes the screen underneath disappear.
//
// Choosing a button dismisses the alert and then runs the button's handler, so a handler
// may present the next alert.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controllers/ViewController.h"

namespace platform::ui {

class PopoverController;

enum class AlertStyle { Alert, ActionSheet };
enum class AlertActionStyle { Default, Cancel, Destructive };

struct AlertAction {
    std::string title;
    AlertActionStyle style = AlertActionStyle::Default;
    std::function<void()> handler;
};

class AlertController : public ViewController {
public:
    static std::shared_ptr<AlertController> create(std::string title, std::string message,
                                                   AlertStyle style = AlertStyle::Alert);
    ~AlertController() override;

    const std::string& alertTitle() const { return alertTitle_; }
    const std::string& message() const { return message_; }
    AlertStyle style() const { return style_; }
    // Actions in the order added; a second cancel action is refused.
    void addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { return actions_; }
    void setActionHandler(std::size_t index, std::function<void()> handler);
    // The actions shown as buttons, in screen order (the tablet's sheet leaves out cancel;
    // elsewhere cancel comes last).
    std::vector<std::size_t> shownActions() const;
    std::optional<std::size_t> cancelActionIndex() const;

    // Where a tablet action sheet points (a rect in a view, or a bar item); without one it
    // points at the middle of the screen.
    void setSourceRect(const Rect& rect, View* view);
    void setSourceBarButtonItem(std::shared_ptr<BarButtonItem> item);

    // Shows over the top-most screen of the key window (or over `from`'s top-most screen).
    void show(bool animated = true, ViewController* from = nullptr);
    // As a tap on the action's button: dismisses, then runs the handler.
    void chooseAction(std::size_t index);
    // Dismisses as cancel: the cancel action's handler when there is one.
    void cancel();
    bool isShowing() const { return showing_; }

    // The alerts and sheets on screen, oldest first.
    static std::vector<std::shared_ptr<AlertController>> visibleAlerts();

    void loadView() override;
    Size panelContentSize() const override;

private:
    AlertController(std::string title, std::string message, AlertStyle style);
    class BoxView;
    void finish(std::optional<std::size_t> index);
    bool asPopover() const;

    std::string alertTitle_;
    std::string message_;
    AlertStyle style_;
    std::vector<AlertAction> actions_;
    Rect sourceRect_;
    std::weak_ptr<View> sourceView_;
    std::shared_ptr<BarButtonItem> sourceItem_;
    std::shared_ptr<PopoverController> popover_;
    bool showing_ = false;
    bool finishing_ = false;
};

// The index-based alert the screens use: a title, a message, a cancel button and other
// buttons, numbered cancel first (when there is one), then the others in order.
class AlertView {
public:
    AlertView(std::string title, std::string message, std::optional<std::string> cancelButtonTitle,
              std::vector<std::string> otherButtonTitles = {});
    std::function<void(int buttonIndex)> clickedButtonAtIndex;
    int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
    int tag = 0;
    void show();
    const std::shared_ptr<AlertController>& controller() const { return controller_; }

private:
    std::shared_ptr<AlertController> controller_;
    bool hasCancel_;
};

// The index-based action sheet: buttons numbered destructive first, then the others, then
// cancel (cancelButtonIndex). On the tablet the cancel button is not shown; a tap outside
// reports the cancel index (-1 without a cancel button).
class ActionSheet {
public:
    ActionSheet(std::string title, std::optional<std::string> cancelButtonTitle,
                std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles = {});
    std::function<void(int buttonIndex)> clickedButtonAtIndex;
    int cancelButtonIndex() const { return cancelIndex_; }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    int numberOfButtons() const { return count_; }
    int tag = 0;
    void showFromRect(const Rect& rect, View* view, bool animated = true);
    void showFromBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = true);
    void showInView(View* view);
    const std::shared_ptr<AlertController>& controller() const { return controller_; }

private:
    void build();
    std::shared_ptr<AlertController> controller_;
    std::string title_;
    std::optional<std::string> cancel_, destructive_;
    std::vector<std::string> others_;
    int cancelIndex_ = -1;
    int destructiveIndex_ = -1;
    int count_ = 0;
};

}  // namespace platform::ui
