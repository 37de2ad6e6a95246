#pragma once
// A screen: its view (made on first use by loadView, then viewDidLoad), its place among other
// controllers (parent and children, presenter and presented), and the callbacks screens hang
// their work on.
//
// Appearance state machine (each callback once per move; a request that does not fit the
// current state does nothing):
//   Disappeared --begin(appear): viewWillAppear--> Appearing --end: viewDidAppear--> Appeared
//   Appeared --begin(disappear): viewWillDisappear--> Disappearing --end: viewDidDisappear--> Disappeared
//   Appearing --begin(disappear)--> Disappearing, Disappearing --begin(appear)--> Appearing
// A container passes each move on to the children it shows (childrenForAppearance): its own
// callback first, then theirs.
//
// Which transitions make the screen underneath disappear follows the platform: a push, and a
// full-screen modal (a form sheet on the phone is full screen), do; a form sheet on the
// tablet, a popover, an alert or an action sheet do not. Screens save on will-disappear.
//
// Orders (headless; with animations the did-callbacks come when the animation ends):
//   push B over A:   A willDisappear, B willAppear, A didDisappear, B didAppear
//   pop B to A:      B willDisappear, A willAppear, B didDisappear, A didAppear
//   present B full:  A willDisappear, B willAppear, B didAppear, A didDisappear
//   dismiss B:       B willDisappear, A willAppear, A didAppear, B didDisappear
//   form sheet, popover, alert: only B appears and disappears.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/ViewControllerBase.h"
#include "platform/ui/views/EdgeInsets.h"

namespace platform::ui {

class NavigationController;
class PresentationContainer;

enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

enum class ModalPresentationStyle {
    FullScreen,  // covers the screen; the presenter disappears
    FormSheet,   // centred panel of the preferred size over a dimmed screen (full screen on the phone)
    OverFullScreen,  // covers the screen but the presenter stays (alerts, sheets)
};

class ViewController : public ViewControllerBase {
public:
    ViewController();
    ~ViewController() override;

    // --- the view ---
    // Loads the view on first use: loadView, then viewDidLoad.
    std::shared_ptr<View> view() override;
    bool isViewLoaded() const { return view_ != nullptr; }
    // The view if loaded, without loading it.
    View* loadedView() const override { return view_.get(); }
    // Sets the root view (from loadView, or later to replace it).
    void setView(std::shared_ptr<View> view);
    // Default: a white view the size of the screen that resizes with its container.
    virtual void loadView();
    virtual void viewDidLoad() {}

    // --- appearance ---
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    AppearanceState appearanceState() const { return appearance_; }
    // Appearing or appeared.
    bool isVisible() const { return appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared; }
    void beginAppearanceTransition(bool appearing) override { beginAppearanceTransition(appearing, false); }
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition() override;

    // --- layout ---
    void viewWillLayoutSubviews() override {}
    void viewDidLayoutSubviews() override {}
    // Lengths of the bars (and status area) over the top and bottom of this controller's view.
    double topLayoutGuideLength() const;
    double bottomLayoutGuideLength() const;
    // The layout guides plus the device's own insets.
    EdgeInsets safeAreaInsets() const;
    // When the root view is a scroll view under bars, its content inset follows the guides.
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool on) { adjustsScrollInsets_ = on; }
    // The size this screen wants in a popover or form sheet; zero: the container's default.
    Size preferredContentSize() const { return preferredContentSize_; }
    void setPreferredContentSize(Size size);
    // The size a popover or form sheet gives this screen: its preferred size (containers add
    // their bars to their top screen's).
    virtual Size panelContentSize() const { return preferredContentSize_; }

    // Escape closes what is in front of this root's screens (EscapeKey.h).
    bool frontHides(const Responder* responder) override;
    bool escapeFront() override;

    // --- rotation and memory (rotateInterface sends these to every controller on screen) ---
    virtual void willRotateToInterfaceOrientation(Orientation to, double duration) {}
    virtual void willAnimateRotationToInterfaceOrientation(Orientation to, double duration) {}
    virtual void didRotateFromInterfaceOrientation(Orientation from) {}
    virtual void viewWillTransitionToSize(Size size) {}
    Orientation interfaceOrientation() const { return Device::orientation(); }
    virtual void didReceiveMemoryWarning() {}
    // Turns the interface: the device's orientation and screen, the key window's size, and the
    // callbacks above for the controllers on screen (roots, children, presented, popovers).
    static void rotateInterface(Orientation to);

    // --- title and bars ---
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    NavigationItem& navigationItem() { return navigationItem_; }
    const NavigationItem& navigationItem() const { return navigationItem_; }
    const NavigationItem::Items& toolbarItems() const { return toolbarItems_; }
    void setToolbarItems(NavigationItem::Items items, bool animated = false);
    // An item reading "Edit" or "Done" that toggles setEditing (animated).
    std::shared_ptr<BarButtonItem> editButtonItem();

    // --- editing ---
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);

    // --- containment ---
    ViewController* parentViewController() const { return parent_; }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    // Adds a child (it leaves any earlier parent); the caller places its view.
    void addChildViewController(std::shared_ptr<ViewController> child);
    void removeFromParentViewController();
    // The nearest navigation controller above this one.
    NavigationController* navigationController() const;
    // The children that share this controller's appearance moves: by default those whose view
    // is inside this controller's view.
    virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const;

    // --- presentation ---
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
    // Presents `controller` over this screen, from the top-most ancestor (which becomes its
    // presenting controller). Refused (with a warning) when something is presented already, or
    // when this controller is not on screen in a window.
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = {});
    // On a presenter: dismisses what it presents. On a presented controller: asks its presenter.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    // What this controller (or its top-most ancestor) presents.
    std::shared_ptr<ViewController> presentedViewController() const;
    // Whether what it presents is a panel of its own (a list, a card, options), not an alert: a
    // screen that closes its panels as it changes (another diagram shown when a job ends) leaves
    // an alert up, to go by its own answer.
    bool presentsPanel() const;
    // Who presented this controller (or its top-most ancestor).
    ViewController* presentingViewController() const;
    // Whether this controller shows over the others at its full size (a full-screen modal or a
    // window root), as opposed to a panel, popover or alert.
    bool coversScreen() const;
    // The controller's top-most ancestor.
    ViewController* rootAncestor();

    // Used by containers (navigation, popovers) to tell a child where its view sits.
    virtual double childTopInset(const ViewController* child) const { return topLayoutGuideLength(); }
    virtual double childBottomInset(const ViewController* child) const { return bottomLayoutGuideLength(); }
    // Set by popovers and form sheets: the controller sits in a panel, with no status area.
    void setInPanel(bool inPanel) { inPanel_ = inPanel; }
    bool isInPanel() const { return inPanel_; }
    // Where the view's scroll insets come from when it is under bars.
    void adjustScrollInsets();

protected:
    // The child's navigation item or toolbar items changed: containers refresh their bars.
    virtual void childBarsChanged(ViewController* child) {}
    // A child's preferred size changed.
    virtual void preferredSizeChanged() {}
    // Tells whatever holds this screen in a panel (form sheet, popover) that its size changed.
    void panelSizeChanged();

private:
    friend class PresentationContainer;
    friend class NavigationController;
    void forwardAppearance(bool begin, bool appearing, bool animated);
    void barsChanged();
    void rotate(Orientation from, Orientation to, bool before);

    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    AppearanceState appearance_ = AppearanceState::Disappeared;
    bool appearingAnimated_ = false;
    std::vector<std::shared_ptr<ViewController>> forwarded_;  // children that got the last begin
    std::string title_;
    NavigationItem navigationItem_;
    NavigationItem::Items toolbarItems_;
    std::shared_ptr<BarButtonItem> editItem_;
    Size preferredContentSize_;
    bool editing_ = false;
    bool adjustsScrollInsets_ = true;
    bool inPanel_ = false;
    ViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> children_;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    std::shared_ptr<PresentationContainer> presentation_;  // what this controller presents
    ViewController* presenter_ = nullptr;                  // who presents this one
    std::uint64_t memoryObserver_ = 0;
};

}  // namespace platform::ui
