#pragma once
// The tabbed inspector: the root page of a card for an existing object. A tab bar of up to
// five pages over one grouped table; the page of the chosen tab is the table's data source
// and delegate. It owns the card's edit contract, the delayed notification of the host and
// the stages a card opens at.
//
// Edit state: viewing (Edit button; none when the card may not edit) --startEdit-->
// editing (Done button, table editing) --saveEdited / cancelEdited--> viewing. Opening in
// editing enters editing when the view loads. Switching tabs never touches the table's
// editing state: a page switched to during an edit shows in editing mode without startEdit.
//
// Remembered tab: read from the user defaults once per process, written only by a tap on a
// tab - neither the mapping by object type nor a stage changes it.
//
// Delayed update: each reported change (updateEditedObject) sets isNeedCheck and moves one
// pending one-shot timer to now + 0.7 s; when it fires (or at Done) the host gets
// objectChanged, but only once a change has been reported since the inspector was created.
//
// Exactly one page object exists at a time; the inspector owns it, and is its PageInspector.
#include <cstdint>
#include <memory>
#include <vector>

#include "inspector/PageInspector.h"
#include "platform/ui/controllers/ViewController.h"

class kivCardDelegate;
class kivInspectorPageDelegate;
namespace platform {
class Timer;
}
namespace platform::ui {
class TabBar;
class TableView;
class View;
}  // namespace platform::ui

// The remembered tab of the inspector.
inline constexpr const char* InspectorPageDefaultsKey = "zendrak.Plenvio:inspector_page";

class kivInspectorController : public platform::ui::ViewController, public PageInspector {
public:
    static constexpr double kUpdateDelay = 0.7;
    static constexpr double kTabBarHeight = 49;
    // Each tab's title is raised by this much.
    static constexpr double kTabTitleOffset = -3;

    // initWithDelegate:editing:
    explicit kivInspectorController(std::weak_ptr<kivCardDelegate> host, bool editing = false);
    ~kivInspectorController() override;

    // ---- the remembered tab ----
    static int32_t getDefaultPageTag();
    static void setDefaultPageTag(int32_t tag);

    // ---- tabs by object type ----
    // The tags of the tabs an object of the type shows, in order.
    static std::vector<int32_t> tabsForType(int32_t type);
    // The page shown first (no stage) for the type and the remembered tag.
    static int32_t firstPageForType(int32_t type, int32_t remembered);
    // A new page of the tag's class (a tag outside 1 to 4 makes a General page).
    static std::shared_ptr<kivInspectorPageDelegate> pageForTag(int32_t tag,
                                                                std::weak_ptr<kivInspectorController> inspector);
    // The page setPage shows for a tag: pageForTag with this inspector.
    virtual std::shared_ptr<kivInspectorPageDelegate> newPage(int32_t tag);

    // NO only for an object inside a locked diagram.
    bool isCanEdit() const override;

    // ---- stages ----
    void pushStage(int32_t stage);
    void pushStageAction(int32_t stage);

    // ---- pages ----
    // The page a stage shows (-1: none).
    static int32_t stagePageFor(int32_t stage);
    void setPage(int32_t tag);
    // A tap on a tab: remembers the tag and shows its page.
    void tabBarDidSelectItem(int32_t tag);

    // ---- the edit contract ----
    void startEdit();
    void saveEdited();
    void cancelEdited();
    void needModalCard();
    void dismissSelf() override;

    // ---- the delayed update ----
    void updateEditedObject() override;
    void updateDelayFire();

    // ---- accessors ----
    std::shared_ptr<kivCardDelegate> kivDelegate() const override { return kivDelegate_.lock(); }
    platform::ui::TableView* tableView() const override { return tableView_.get(); }
    platform::ui::TabBar* tabBar() const { return toolbar_.get(); }
    const std::shared_ptr<kivInspectorPageDelegate>& pageDelegate() const { return pageDelegate_; }
    int32_t currentPageTag() const { return currentPageTag_; }
    const std::shared_ptr<platform::Timer>& updateDelay() const { return updateDelay_; }
    bool isNeedCheck() const { return isNeedCheck_; }
    void setIsNeedCheck(bool v) override { isNeedCheck_ = v; }
    int32_t initStage() const { return initStage_; }
    bool isInitEdited() const { return isInitEdited_; }
    const std::shared_ptr<platform::ui::BarButtonItem>& closeButton() const { return closeButton_; }

    // ---- ViewController (and what a page asks of it as its PageInspector) ----
    std::shared_ptr<platform::ui::View> view() override { return ViewController::view(); }
    platform::ui::NavigationController* navigationController() const override {
        return ViewController::navigationController();
    }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Forgets the remembered tab's cache (tests and a process reset).
    static void resetDefaultPageTag();

private:
    std::shared_ptr<platform::ui::BarButtonItem> makeEditButton();

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::shared_ptr<platform::Timer> updateDelay_;
    bool isNeedCheck_ = false;
    std::shared_ptr<platform::ui::TableView> tableView_;
    int32_t initStage_ = 0;
    bool stagePending_ = false;  // the stage's card waits for the first appearance
    bool isInitEdited_ = false;
    std::shared_ptr<platform::ui::TabBar> toolbar_;
    std::shared_ptr<platform::ui::View> hairline_;
    int32_t currentPageTag_ = -1;
    std::shared_ptr<kivInspectorPageDelegate> pageDelegate_;
    std::shared_ptr<platform::ui::BarButtonItem> closeButton_;
    double layoutWidth_ = -1;  // the view's width at the last layout
};
