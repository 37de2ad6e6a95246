// The location screens as a user sees them, on the tablet and the phone, against committed
// reference pictures.
#include <gtest/gtest.h>

#include "management/kivLocationController.h"
#include "management/kivLocationRolesController.h"
#include "management/kivLocationsController.h"
#include "management/kivMapViewController.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "tests/management/LocationTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using platform::ui::Idiom;

namespace {

// Each test calls start once, then centre, then pushes the screens it needs and compares the
// result. The pictures show the data set up in start, so changing a name, key, role or coordinate
// there calls for new references.
class LocationScreensLook : public loctest::LocationFixture {
protected:
    void start(Idiom idiom) {
        screen = std::make_unique<uitest::Screen>(idiom, idiom == Idiom::Phone);
        // The last argument is a bit mask: 1 | 8 | 16 stores 25, so three roles are set. The key,
        // address and coordinates give the editor, roles and map screens something to show.
        harbour = add(0, std::string("Harbour"), std::string("HB-01"), 1 | 8 | 16);
        harbour->setShortName(std::string("Port"));
        harbour->setAddress(std::string("Kai 12\n20457 Hamburg"));
        harbour->setLatitude(53.54);
        harbour->setLongitude(9.98);
        // The map picker takes a third of the visible width as accuracy, so 800 stands for a map
        // about 2400 metres across.
        harbour->setAccuracy(800);
        // Without a key the list shows its red warning in this row, so the picture covers that
        // case too. No location of type 2 is added, which leaves the third section empty.
        add(0, std::string("Night depot"), std::nullopt, 4 | 32);
        add(1, std::string("Project wiki"), std::string("WIKI"), 2);
        root = std::make_shared<platform::ui::ViewController>();
        screen->show(root);
    }
    // Needs start to have run: the idiom read here comes from the screen made there, and root must
    // already be shown before it can present.
    std::shared_ptr<kivLocationsController> centre() {
        auto c = kivLocationsController::initLocationsController();
        if (!platform::ui::Device::isTablet()) c->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FullScreen);
        root->presentViewController(c, false);
        return c;
    }
    std::unique_ptr<uitest::Screen> screen;
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<kivLocation> harbour;
};

}  // namespace

TEST_F(LocationScreensLook, ListOnTheTablet) {
    start(Idiom::Tablet);
    centre();
    uitest::compareWithReference("locations-list-tablet.png");
}

TEST_F(LocationScreensLook, ListEditingOnThePhone) {
    start(Idiom::Phone);
    // Editing is set on the list itself, the top controller inside the presented container, and
    // without animation, so that the picture holds the final state.
    centre()->topViewController()->setEditing(true, false);
    uitest::compareWithReference("locations-list-phone.png");
}

TEST_F(LocationScreensLook, EditorEditingOnTheTablet) {
    start(Idiom::Tablet);
    auto c = centre();
    auto editor = std::make_shared<kivLocationController>(harbour, true);
    c->pushViewController(editor, false);
    // The tablet picture shows the editor in editing mode, while the phone picture leaves the same
    // editable card in its display mode.
    editor->setEditing(true, false);
    uitest::compareWithReference("location-editor-tablet.png");
}

TEST_F(LocationScreensLook, EditorOnThePhone) {
    start(Idiom::Phone);
    centre()->pushViewController(std::make_shared<kivLocationController>(harbour, true), false);
    uitest::compareWithReference("location-editor-phone.png");
}

TEST_F(LocationScreensLook, RolesOnThePhone) {
    start(Idiom::Phone);
    auto c = centre();
    auto editor = std::make_shared<kivLocationController>(harbour, true);
    c->pushViewController(editor, false);
    // The editor is the delegate of the roles screen and lies below it on the stack, as when a
    // user goes there from the card.
    c->pushViewController(kivLocationRolesController::initWithDelegate(editor), false);
    uitest::compareWithReference("location-roles-phone.png");
}

TEST_F(LocationScreensLook, MapOnThePhone) {
    start(Idiom::Phone);
    auto c = centre();
    auto editor = std::make_shared<kivLocationController>(harbour, true);
    c->pushViewController(editor, false);
    // The picker asks its delegate for the location, here harbour through the editor. Harbour has
    // coordinates, so the map opens on its pin.
    c->pushViewController(kivMapViewController::initWithDelegate(editor), false);
    uitest::compareWithReference("location-map-phone.png");
}

TEST_F(LocationScreensLook, MapOnTheTablet) {
    start(Idiom::Tablet);
    auto c = centre();
    auto editor = std::make_shared<kivLocationController>(harbour, true);
    c->pushViewController(editor, false);
    c->pushViewController(kivMapViewController::initWithDelegate(editor), false);
    uitest::compareWithReference("location-map-tablet.png");
}
