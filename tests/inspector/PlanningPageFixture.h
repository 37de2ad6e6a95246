/*
 * Carries a test from a prepared diagram to the table of an open inspector page and back to the
 * stored object. SetUp makes the diagram, one task and the host. The test then adds objects or
 * resources and may change the host's item before open() builds the card. Afterwards it reads rows
 * with texts() and saved values with stored(). The host, diagram and card are shared by the
 * helpers, so open() has to come before any use of inspector.
 */
#pragma once
// A diagram with a few objects, a recording host and a card opened on one page: the base of
// the Project, material-usage and Auxiliary page tests.
#include <memory>
#include <string>
#include <vector>

#include "core/kivDiagramm.h"
#include "core/kivMaterialResource.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "inspector/kivInspectorController.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/inspector/InspectorTestSupport.h"

namespace inspectortest {

class PlanningPageFixture : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        d = kivDiagramm::diagrammWithName("Plan", platform::Rect{0, 0, 2000, 2000});
        task = addObject(ObjectTypeCommonProcess, "Bake", {400, 300, 150, 100});
        host = std::make_shared<RecordingHost>();
        host->shown = d;
        host->item = task;
    }
    void TearDown() override {
        // A test may end without opening a card, hence the check. The card is closed before it and
        // the screen are released.
        if (screen) screen->close();
        card.reset();
        screen.reset();
        CoreTest::TearDown();
    }
    std::shared_ptr<kivObject> addObject(int32_t type, const char* name, platform::Rect r) {
        auto o = kivObject::kivObjectByType(type);
        o->initWithName(std::string(name), r);
        o->setKivType(type);  // the initialiser starts a class at its first code
        d->addObject(o);
        return o;
    }
    // Registers the resource with its class as well as returning it, so it is available without
    // being attached to an object.
    static std::shared_ptr<kivWorkResource> person(const std::string& name) {
        auto r = kivWorkResource::create();
        r->setName(name);
        kivWorkResource::addWorkResource(r);
        return r;
    }
    static std::shared_ptr<kivMaterialResource> material(const std::string& name, const std::string& units) {
        auto m = kivMaterialResource::create();
        m->setName(name);
        m->setUnits(units);
        m->setResourceType(1);
        m->setFractionDigits(2);
        kivMaterialResource::addMtResource(m);
        return m;
    }
    // The card of the host's object on the page with this tag.
    platform::ui::TableView& open(int32_t pageTag, platform::ui::Idiom idiom = platform::ui::Idiom::Tablet,
                                  bool editing = false) {
        // The page tag is static and is read for the new card, so it must be set before the card
        // is created.
        kivInspectorController::setDefaultPageTag(pageTag);
        screen = std::make_unique<CardScreen>(idiom);
        host->modal = idiom == platform::ui::Idiom::Phone;
        card = std::make_shared<kivCardController>(host);
        screen->open(card);
        // The inspector must be the card's first controller. The pointer is not owning and is
        // valid only while this card lives.
        inspector = dynamic_cast<kivInspectorController*>(card->viewControllers().front().get());
        if (editing) inspector->startEdit();
        return *inspector->tableView();
    }
    static std::vector<std::string> texts(platform::ui::TableView& table, long section) {
        std::vector<std::string> out;
        const auto model = platform::ui::driver::tableModel(table);
        // A section past the end gives an empty list, so a test can compare it without checking
        // the section count first.
        if (section >= static_cast<long>(model.size())) return out;
        for (const auto& row : model[static_cast<std::size_t>(section)].rows) out.push_back(row.text);
        return out;
    }
    // The object as the store has it, read afresh.
    std::shared_ptr<kivObject> stored(const std::shared_ptr<kivObject>& obj) {
        // Saves the whole diagram first, so pending edits are written before the object is loaded
        // by its ID.
        d->save();
        return kivObject::loadByID(obj->kivID());
    }

    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> task;
    std::shared_ptr<RecordingHost> host;
    std::unique_ptr<CardScreen> screen;
    std::shared_ptr<kivCardController> card;
    kivInspectorController* inspector = nullptr;
};

}  // namespace inspectortest
