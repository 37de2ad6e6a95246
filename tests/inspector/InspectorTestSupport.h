#pragma once
// A recording card host, and a screen that shows a card the way the hosts do: in a popover on
// the tablet, presented full screen on the phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
#include "execution/kivCalendarWatch.h"
#include "inspector/kivCardController.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/services/calendar/IcsCalendarStore.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controllers/TabBar.h"
#include "tests/ui/ControllerTestSupport.h"

namespace inspectortest {

// The calendar watch's file store reads its file on its writer thread, and posting waits for
// that: lets the reading arrive.
inline void waitForCalendarStore() {
    auto* watch = kivCalendarWatch::calendarWatch();
    ASSERT_NE(watch, nullptr);
    if (auto* file = dynamic_cast<platform::services::IcsCalendarStore*>(&watch->eventStore())) file->flush();
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(watch->eventStore().isReady());
}

// Records every call, in order ("objectChanged", "linkWillDeleted", "needModalCard 1 0", ...).
class RecordingHost : public kivCardDelegate {
public:
    std::shared_ptr<kivObject> object() override { return item; }
    std::shared_ptr<kivDiagramm> diagramm() override { return shown; }
    void dismissCard() override { note("dismissCard"); }
    void needModalCard(bool editing, int32_t stage) override {
        note("needModalCard " + std::to_string(editing) + " " + std::to_string(stage));
    }
    bool isModalCard() override { return modal; }
    void selectedObjectType(int32_t type) override { note("selectedObjectType " + std::to_string(type)); }
    void transformObjectType(int32_t type) override { note("transformObjectType " + std::to_string(type)); }
    void objectChanged() override { note("objectChanged"); }
    void objectChangedWithDelay(double seconds) override { note("objectChangedWithDelay"); }
    void drillDown() override { note("drillDown"); }
    void drillDownVersion(int64_t version) override { note("drillDownVersion"); }
    void rollUp() override { note("rollUp"); }
    void showDiagrammFor(const std::shared_ptr<kivObject>&) override { note("showDiagrammFor"); }
    void update() override { note("update"); }
    void linkDidAdded(const std::shared_ptr<kivLink>& link) override {
        note("linkDidAdded");
        added.push_back(link);
    }
    void linkWillDeleted(const std::shared_ptr<kivLink>& link) override {
        note("linkWillDeleted");
        // Still in its diagram when the host hears of it.
        stillListed.push_back(shown && std::find(shown->kivLinks().begin(), shown->kivLinks().end(), link) !=
                                           shown->kivLinks().end());
    }
    void analyseAsProject() override { note("analyseAsProject"); }
    void layersDidChanged() override { note("layersDidChanged"); }
    platform::UndoManager* undoManager() override { return undo.get(); }

    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    void note(std::string call) { calls.push_back(std::move(call)); }

    std::shared_ptr<kivObject> item;
    std::shared_ptr<kivDiagramm> shown;
    bool modal = false;
    std::unique_ptr<platform::UndoManager> undo;
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<kivLink>> added;
    std::vector<bool> stillListed;
};

// A finger on the tab with this title (the tab bar draws its items; no view holds the text).
inline bool tapTab(platform::ui::TabBar& bar, const std::string& title) {
    const auto& items = bar.items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].title == title) return platform::ui::driver::tapIn(bar, bar.itemRect(i).center());
    return false;
}

// A root screen that opens a card as its host asks.
struct CardScreen {
    // The phone stands upright unless told otherwise, the tablet lies.
    explicit CardScreen(platform::ui::Idiom idiom, std::optional<bool> portrait = std::nullopt)
        : ui(idiom, portrait.value_or(idiom == platform::ui::Idiom::Phone)) {
        root = std::make_shared<platform::ui::ViewController>();
        ui.show(root);
    }
    // Tablet: a popover of 400 x 504 at `anchor`; phone: presented full screen.
    void open(const std::shared_ptr<kivCardController>& card, platform::Rect anchor = {300, 300, 100, 60}) {
        if (platform::ui::Device::isTablet()) {
            popover = platform::ui::PopoverController::create(card);
            popover->setPopoverContentSize({400, 504});
            popover->presentFromRect(anchor, root->view().get(), platform::ui::ArrowAny, false);
        } else {
            card->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FullScreen);
            root->presentViewController(card, false);
        }
        platform::ui::driver::settle();
    }
    // As a host re-presents a card (needModalCard) or opens the checklist: a form sheet of
    // 500 x 600 on the tablet.
    void openFormSheet(const std::shared_ptr<kivCardController>& card) {
        card->setPreferredContentSize({500, 600});
        root->presentViewController(card, false);
        platform::ui::driver::settle();
    }
    // Takes the card off the screen (popover dismissed, presentation ended).
    void close() {
        if (popover) popover->dismiss(false);
        popover.reset();
        if (root->presentedViewController()) root->dismissViewController(false);
        platform::ui::driver::settle();
    }
    uitest::Screen ui;
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<platform::ui::PopoverController> popover;
};

}  // namespace inspectortest
