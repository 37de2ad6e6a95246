#pragma once
// A card on screen (popover on the tablet, full screen on the phone) over a diagram "Plan",
// with a recording host, into which a test pushes the detail page it checks. Over a bare
// store (CardPageTest) or a whole first launch with its Desktop (LaunchedCardPageTest).
#include <memory>
#include <string>

#include "core/kivDiagramm.h"
#include "inspector/kivCardController.h"
#include "inspector/kivInspectorController.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/LaunchedStore.h"
#include "tests/inspector/InspectorTestSupport.h"

namespace inspectortest {

template <class Store>
class CardPageOn : public Store {
protected:
    void SetUp() override {
        Store::SetUp();
        kivInspectorController::setDefaultPageTag(InspectorPageGeneral);
        d = kivDiagramm::diagrammWithName("Plan", platform::Rect{0, 0, 2000, 2000});
        host = std::make_shared<RecordingHost>();
        host->shown = d;
    }
    void TearDown() override {
        if (screen) screen->close();
        card.reset();
        screen.reset();
        Store::TearDown();
    }
    std::shared_ptr<kivObject> add(int32_t type, const std::string& name, const std::shared_ptr<kivDiagramm>& into = nullptr) {
        auto o = kivObject::kivObjectByType(type);
        o->initWithName(name, platform::Rect{400, 300, 150, 100});
        o->setKivType(type);
        (into ? into : d)->addObject(o);
        return o;
    }
    // Opens the card for `obj` (none: a card without object) and pushes `page` over the
    // inspector; the host's calls start afresh.
    template <class Page>
    std::shared_ptr<Page> show(const std::shared_ptr<kivObject>& obj, platform::ui::Idiom idiom = platform::ui::Idiom::Tablet) {
        host->item = obj;
        host->modal = idiom == platform::ui::Idiom::Phone;
        screen = std::make_unique<CardScreen>(idiom);
        card = std::make_shared<kivCardController>(host);
        screen->open(card);
        auto page = std::make_shared<Page>(host);
        card->pushViewController(page, false);
        platform::ui::driver::settle();
        host->calls.clear();
        return page;
    }
    void closeCard() {
        if (screen) screen->close();
        card.reset();
        screen.reset();
    }
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<RecordingHost> host;
    std::unique_ptr<CardScreen> screen;
    std::shared_ptr<kivCardController> card;
};

using CardPageTest = CardPageOn<coretest::CoreTest>;
using LaunchedCardPageTest = CardPageOn<coretest::LaunchedStore>;

}  // namespace inspectortest
