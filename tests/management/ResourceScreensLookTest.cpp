// The resource screens as a user sees them, on the tablet and the phone, against committed
// reference pictures.
#include <gtest/gtest.h>

#include "core/kivMaterialResource.h"
#include "core/kivWorkResource.h"
#include "management/kivMaterialResourceController.h"
#include "management/kivMaterialResourcesController.h"
#include "management/kivWorkResourceController.h"
#include "management/kivWorkResourcesController.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "scheduling/calendars/kivCalendarException.h"
#include "tests/management/LocationTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using platform::ui::Idiom;

namespace {

// Photographs the resource lists and cards in fixed states. A test calls start to build a
// simulated screen and fill the registries, then present to lay a list's navigation controller
// over a bare root, may push a card or turn editing on, and finally compares the drawing with a
// named picture. start has to come first, because root, ann and flour are null until it runs.
// Cards are opened on the very objects held in the registries, so changing the sample data can
// change what the pictures must show.
class ResourceScreensLook : public loctest::LocationFixture {
protected:
    // Clears no registry itself, so calling it twice in one test adds the five sample resources
    // again and leaves ann, euro and flour pointing at the newer ones.
    void start(Idiom idiom) {
        screen = std::make_unique<uitest::Screen>(idiom, idiom == Idiom::Phone);
        ann = work(0, "Ann Smith", "ann@example.org");
        ann->setShortName(std::string("A. Smith"));
        ann->setEMail(std::string("ann@example.org"));
        auto ex = std::make_shared<kivCalendarException>();
        ex->setType(3);
        ex->setMonth(5);
        ex->setDay(1);
        ann->addException(ex);
        // The one sample without a key, which makes the work list draw its missing key warning.
        work(1, "Crane", std::nullopt);
        work(2, "Acme Works", "ACME");
        euro = material(0, "Euro", "EUR");
        euro->setUnits(std::string("€"));
        flour = material(1, "Flour", "FL");
        flour->setUnits(std::string("kg"));
        flour->setFractionDigits(2);
        root = std::make_shared<platform::ui::ViewController>();
        screen->show(root);
    }
    // The type selects the list section: 0 for people, 1 for equipment, 2 for companies.
    static std::shared_ptr<kivWorkResource> work(int32_t type, const char* name, OptString key) {
        auto r = kivWorkResource::create();
        r->setResourceType(type);
        r->setName(std::string(name));
        r->setKey(std::move(key));
        kivWorkResource::addWorkResource(r);
        return r;
    }
    // The type is also the section index in the material list, so type 0 falls under "Means of
    // payment".
    static std::shared_ptr<kivMaterialResource> material(int32_t type, const char* name, const char* key) {
        auto r = kivMaterialResource::create();
        r->setResourceType(type);
        r->setName(std::string(name));
        r->setKey(std::string(key));
        kivMaterialResource::addMtResource(r);
        return r;
    }
    // On the tablet the controller keeps the style it was built with, a form sheet for the work
    // list; elsewhere it is made to cover the screen.
    template <class N>
    std::shared_ptr<N> present(std::shared_ptr<N> c) {
        if (!platform::ui::Device::isTablet()) c->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FullScreen);
        root->presentViewController(c, false);
        return c;
    }
    std::unique_ptr<uitest::Screen> screen;
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<kivWorkResource> ann;
    std::shared_ptr<kivMaterialResource> euro, flour;
};

}  // namespace

TEST_F(ResourceScreensLook, WorkListOnTheTablet) {
    start(Idiom::Tablet);
    present(kivWorkResourcesController::initWorkResourcesController());
    uitest::compareWithReference("work-resources-list-tablet.png");
}

TEST_F(ResourceScreensLook, WorkCardEditingOnThePhone) {
    start(Idiom::Phone);
    auto c = present(kivWorkResourcesController::initWorkResourcesController());
    auto card = kivWorkResourceController::initWithWorkResource(ann, true);
    c->pushViewController(card, false);
    card->setEditing(true, false);
    uitest::compareWithReference("work-resource-card-phone.png");
}

// A new work resource's card, as the list opens it: editing, and the colour row saying the
// resource has no colour yet.
TEST_F(ResourceScreensLook, ANewWorkCardOnTheTabletAndThePhone) {
    for (Idiom idiom : {Idiom::Tablet, Idiom::Phone}) {
        start(idiom);
        auto c = present(kivWorkResourcesController::initWorkResourcesController());
        auto fresh = kivWorkResource::create();
        // Registered with no name, key or type set, so the card has only defaults to draw.
        kivWorkResource::addWorkResource(fresh);
        auto card = kivWorkResourceController::initWithWorkResource(fresh, true);
        c->pushViewController(card, false);
        card->setEditing(true, false);
        uitest::compareWithReference(idiom == Idiom::Tablet ? "work-resource-new-tablet.png" : "work-resource-new-phone.png");
        // start constructs the next Screen before its assignment would release the old one, so the
        // tablet's screen is dropped here to keep the two from existing together.
        root.reset();
        screen.reset();
    }
}

TEST_F(ResourceScreensLook, MaterialListEditingOnThePhone) {
    start(Idiom::Phone);
    // Editing is turned on for the list inside the navigation controller, not for the controller
    // that present returns.
    present(kivMaterialResourcesController::initMaterialResourcesController())->topViewController()->setEditing(true, false);
    uitest::compareWithReference("material-resources-list-phone.png");
}

TEST_F(ResourceScreensLook, MaterialCardOnTheTablet) {
    start(Idiom::Tablet);
    auto c = present(kivMaterialResourcesController::initMaterialResourcesController());
    // flour carries a unit and two fraction digits, and the card is left out of editing mode.
    c->pushViewController(kivMaterialResourceController::initWithMaterialResource(flour, true), false);
    uitest::compareWithReference("material-resource-card-tablet.png");
}
