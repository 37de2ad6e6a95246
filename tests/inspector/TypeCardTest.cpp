// The type card: the signs of the change-and-transform matrix, what a tap does to the object
// (read back from the store), the card without object that hands the type to the host and
// gives way to the inspector, and its look.
#include <gtest/gtest.h>

#include "core/kivDiagramm.h"
#include "inspector/kivCardTypeController.h"
#include "inspector/kivInspectorController.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/inspector/InspectorTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using inspectortest::CardScreen;
using inspectortest::RecordingHost;
using platform::ui::AccessoryType;
using platform::ui::Idiom;
namespace driver = platform::ui::driver;

namespace {

// A host that does what the canvas does with a type: makes the new object, or transforms
// its object and closes the card.
class TypingHost : public inspectortest::RecordingHost {
public:
    // The base call records the request first, so the call list shows it even when no object comes
    // out of it. Setting item at the end matters: it is where the card's test finds the new
    // object, and item stays as it was when kivObjectByType gives null.
    void selectedObjectType(int32_t type) override {
        RecordingHost::selectedObjectType(type);
        auto o = kivObject::kivObjectByType(type);
        if (!o) return;
        o->initWithName(std::nullopt, platform::Rect{100, 100, 150, 100});
        o->setKivType(type);
        shown->addObject(o);
        item = o;
    }
    // Records, swaps item only when transformTo returns an object, and then dismisses the card
    // whether or not the swap happened. That order is what the Transform cases expect in the call
    // list: "transformObjectType N", then "dismissCard".
    void transformObjectType(int32_t type) override {
        RecordingHost::transformObjectType(type);
        if (auto c = item ? item->transformTo(type) : nullptr) item = c;
        dismissCard();
    }
};

// The types in row order, and the signs: '.' none, 'T' transform only, 'X' not possible.
constexpr int32_t kTypeCardRowTypes[] = {100, 101, 102, 200, 201, 202, 203, 204, 301, 303, 302, 400, 401, 501, 502};

// Fixture around one host, one screen and one card. A test sets host->item before open(), because
// open() decides by it whether the type card lies over an inspector or is the card's root.
class TypeCard : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        host = std::make_shared<TypingHost>();
        host->shown = kivDiagramm::diagrammWithName("Plan", platform::Rect{0, 0, 2000, 2000});
    }
    // The screen closes while the card is still held. Tests that loop have already closed it by
    // then, so this may be the second close of the same screen.
    void TearDown() override {
        if (screen) screen->close();
        card.reset();
        screen.reset();
        CoreTest::TearDown();
    }
    // Puts one more object into the shared diagram and returns it without making it the host's
    // item; the caller does that. In the looping tests the objects of earlier rounds stay in the
    // diagram.
    std::shared_ptr<kivObject> add(int32_t type, bool drillDown = false) {
        auto o = kivObject::kivObjectByType(type);
        o->initWithName(std::string("Pack"), platform::Rect{100, 100, 150, 100});
        o->setKivType(type);
        host->shown->addObject(o);
        // The drill-down comes last, once the object belongs to the diagram.
        if (drillDown) o->addDrillDownUsing(0);
        return o;
    }
    // The type card pushed over the object's inspector, as the General page does; without an
    // object, the card's own root.
    kivCardTypeController& open(Idiom idiom) {
        // Assigning here destroys the former screen, so tests that open more than once close the
        // old one first.
        screen = std::make_unique<CardScreen>(idiom);
        // Set before the card is built, so that the card finds the right mode from the start.
        host->modal = idiom == Idiom::Phone;
        card = std::make_shared<kivCardController>(host);
        screen->open(card);
        // With an item the stack holds two pages, inspector and type card, which lets a test see
        // the return to the inspector as a stack of one. Without an item nothing is pushed, since
        // the root is already the type card.
        if (host->item) {
            card->pushViewController(std::make_shared<kivCardTypeController>(host), false);
            driver::settle();
        }
        // The reference lives only as long as the card keeps the page on its stack.
        return *dynamic_cast<kivCardTypeController*>(card->topViewController().get());
    }
    // Each type row's sign, read from the table (image and check mark) and from the card.
    std::string signs(kivCardTypeController& page) {
        // Builds one character for each row of the first five sections, in the order of
        // kTypeCardRowTypes; the legend in the sixth section is left out. Index 8, for instance,
        // is type 301 and index 11 is type 400. The expectations inside do not stop the loop, so a
        // wrong image still yields a whole string to compare.
        std::string out;
        const auto model = driver::tableModel(page.tableView());
        for (std::size_t s = 0; s < 5; ++s) {
            for (const auto& row : model[s].rows) {
                const int32_t type = kivCardTypeController::typeFor(row.indexPath);
                const std::string sign = page.signFor(type);
                // An image must appear exactly where the card names a sign, and the check mark
                // only on the row of the object's own type.
                EXPECT_EQ(row.hasImage, !sign.empty()) << type;
                EXPECT_EQ(row.accessory == AccessoryType::Checkmark, host->item && host->item->kivType() == type) << type;
                out += sign.empty() ? '.' : sign == kivCardTypeController::kWrongImage ? 'X' : 'T';
            }
        }
        return out;
    }
    // Reads the column straight from the database, so a change shows here only after the diagram
    // has been saved.
    std::optional<int64_t> storedType(uint64_t id) {
        return coretest::scalar(db(), "SELECT kiv_type FROM kiv_object WHERE object_id=" + std::to_string(id));
    }
    std::shared_ptr<TypingHost> host;
    std::unique_ptr<CardScreen> screen;
    std::shared_ptr<kivCardController> card;
};

TEST_F(TypeCard, TheRowsAndTheirTypes) {
    host->item = add(ObjectTypeCommonProcess);
    auto& page = open(Idiom::Tablet);
    EXPECT_EQ(page.title(), "Object type");
    EXPECT_FALSE(page.navigationItem().leftBarButtonItem());
    const auto model = driver::tableModel(page.tableView());
    // Five sections of types and the legend; without an object the legend is missing and the count
    // is five.
    ASSERT_EQ(model.size(), 6u);
    std::vector<std::optional<std::string>> headers;
    std::vector<int32_t> types;
    for (const auto& s : model) {
        headers.push_back(s.header);
        for (const auto& r : s.rows) types.push_back(kivCardTypeController::typeFor(r.indexPath));
    }
    EXPECT_EQ(headers, (std::vector<std::optional<std::string>>{"Process", "Resource", "Logic step", "Trigger",
                                                                "Support", "Type signs"}));
    std::vector<int32_t> expected(std::begin(kTypeCardRowTypes), std::end(kTypeCardRowTypes));
    // Legend rows answer 0, the value for "no type", just as a row past the end of a section or a
    // section past the last one does below.
    expected.insert(expected.end(), {0, 0});  // the legend rows
    EXPECT_EQ(types, expected);
    EXPECT_EQ(model[0].rows[1].text, "Data process");
    EXPECT_FALSE(model[0].rows[1].detail.empty());
    EXPECT_DOUBLE_EQ(model[0].rows[0].height, 70);
    EXPECT_TRUE(model[5].rows[0].hasImage);
    EXPECT_EQ(model[5].rows[1].text, "");
    EXPECT_EQ(kivCardTypeController::typeFor({2, 3}), 0);
    EXPECT_EQ(kivCardTypeController::typeFor({6, 0}), 0);
    // A tap on the legend does nothing.
    ASSERT_TRUE(driver::tapRow(page.tableView(), {5, 0}));
    EXPECT_TRUE(host->calls.empty());
}

// Each string is read by row order. For a plain common process, "...TTTTTTXXTXTT" means the three
// process types are a mere change, the five resources and 301 need a transform, 303 and 302 are
// impossible, 400 is a transform, 401 is impossible, and 501 and 502 are transforms. With a
// drill-down, 301, 400 and 502 turn to X as well, leaving the resources and 501.
TEST_F(TypeCard, TheSignsFollowTheTransformMatrix) {
    struct Case {
        int32_t type;
        bool drillDown;
        const char* signs;
    } cases[] = {
        {ObjectTypeCommonProcess, false, "...TTTTTTXXTXTT"},
        {ObjectTypeCommonProcess, true, "...TTTTTXXXXXTX"},
        {ObjectTypeResourcePack, false, "TTT.....TXXTXTT"},
        {ObjectTypeTrigger, false, "TTTTTTTTTXX.XTT"},
        {ObjectTypeComment, false, "TTTTTTTTTXXTXT."},
        {ObjectTypeFolder, true, "TTTTTTTTXXXXX.X"},
        {ObjectTypeGroup, false, "XXXXXXXXXXXXXXX"},
        {ObjectTypeTimeBuffer, false, "XXXXXXXXXXXXXXX"},
        {ObjectTypeProxy, false, "XXXXXXXXXXXXXXX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.drillDown ? " with drill-down" : ""));
        host->item = add(c.type, c.drillDown);
        auto& page = open(Idiom::Phone);
        EXPECT_EQ(signs(page), c.signs);
        EXPECT_DOUBLE_EQ(driver::tableModel(page.tableView())[0].rows[0].height, 80);
        // Closed in each round because the next open() replaces the screen.
        screen->close();
    }
}

// Every case runs the same path: add, save, tap, check the host and the card, save again, then
// read the stored type. Change edits the same object in place, Transform puts another object in
// its place, Nothing leaves all as it was. Picking the object's own type counts as Change, even
// for a group, whose own row carries the X sign.
TEST_F(TypeCard, ATapChangesTransformsOrDoesNothingAsStored) {
    enum Outcome { Change, Transform, Nothing };
    struct Case {
        int32_t type;
        bool drillDown;
        int32_t picked;
        Outcome outcome;
    } cases[] = {
        {ObjectTypeCommonProcess, false, ObjectTypeDataProcess, Change},
        {ObjectTypeCommonProcess, false, ObjectTypeCommonProcess, Change},
        {ObjectTypeCommonProcess, false, ObjectTypeDocument, Transform},
        {ObjectTypeCommonProcess, false, ObjectTypeTrigger, Transform},
        {ObjectTypeCommonProcess, false, ObjectTypeGroup, Nothing},
        {ObjectTypeCommonProcess, true, ObjectTypeComment, Nothing},
        {ObjectTypeCommonProcess, true, ObjectTypeFolder, Transform},
        {ObjectTypeResourcePack, false, ObjectTypeCommonResource, Change},
        {ObjectTypeTrigger, false, ObjectTypeLogisticsProcess, Transform},
        {ObjectTypeGroup, false, ObjectTypeGroup, Change},
        {ObjectTypeGroup, false, ObjectTypeCommonProcess, Nothing},
        {ObjectTypeProxy, false, ObjectTypeTrigger, Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " -> " + std::to_string(c.picked));
        auto obj = add(c.type, c.drillDown);
        host->item = obj;
        // The first save gives the object its id and its row in the store, which the last check of
        // the round looks up.
        host->shown->save();
        const uint64_t id = obj->kivID();
        ASSERT_NE(id, 0u);
        // Cleared after the save, so that a set flag in the Change case can only come from what
        // follows.
        obj->setIsNeedSave(false);
        // Drops the calls of the round before. It stands ahead of open(), so the exact lists below
        // also prove that opening the card reports nothing.
        host->calls.clear();
        auto& page = open(Idiom::Tablet);
        // Looks for the row that shows the picked type; 501, for example, is found at section 4,
        // row 0. A type without a row would leave 0, 0 and tap the common process, so each picked
        // type must be listed on the card.
        long section = 0, row = 0;
        for (long s = 0; s < 5; ++s)
            for (long r = 0; r < page.numberOfRows(page.tableView(), s); ++r)
                if (kivCardTypeController::typeFor({s, r}) == c.picked) section = s, row = r;
        ASSERT_TRUE(driver::tapRow(page.tableView(), {section, row}));
        switch (c.outcome) {
            case Change:
                EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
                EXPECT_EQ(obj->kivType(), c.picked);
                EXPECT_TRUE(obj->isNeedSave());
                EXPECT_EQ(card->viewControllers().size(), 1u);  // back at the inspector
                break;
            case Transform:
                EXPECT_EQ(host->calls, (std::vector<std::string>{"transformObjectType " + std::to_string(c.picked),
                                                                 "dismissCard"}));
                // A different object, but with the same id: the transform takes over the stored
                // row instead of adding one, and the drill-down state goes along with it.
                EXPECT_NE(host->item, obj);
                EXPECT_EQ(host->item->kivType(), c.picked);
                EXPECT_EQ(host->item->kivID(), id);
                EXPECT_EQ(host->item->haveDrillDown(), c.drillDown);
                break;
            case Nothing:
                EXPECT_TRUE(host->calls.empty());
                EXPECT_EQ(obj->kivType(), c.type);
                // The type card is still on top, so a refused pick does not send the user back.
                EXPECT_EQ(card->topViewController().get(), &page);
                break;
        }
        // Saved even when nothing should have changed, to show that the store then still holds the
        // old type.
        host->shown->save();
        EXPECT_EQ(storedType(id), c.outcome == Nothing ? c.type : c.picked);
        screen->close();
    }
}

TEST_F(TypeCard, WithoutAnObjectThePickMakesTheObjectAndOpensItsInspector) {
    auto& page = open(Idiom::Tablet);
    EXPECT_EQ(page.title(), "New object type");
    const auto model = driver::tableModel(page.tableView());
    ASSERT_EQ(model.size(), 5u);
    for (const auto& s : model)
        for (const auto& r : s.rows) {
            EXPECT_FALSE(r.hasImage);
            EXPECT_EQ(r.accessory, AccessoryType::None);
        }
    ASSERT_TRUE(driver::tapRow(page.tableView(), {4, 0}));
    EXPECT_EQ(host->calls, std::vector<std::string>{"selectedObjectType 501"});
    // The inspector has replaced the type card rather than being pushed over it, so there is no
    // way back to picking a type for an object that already exists.
    ASSERT_EQ(card->viewControllers().size(), 1u);
    auto* inspector = dynamic_cast<kivInspectorController*>(card->topViewController().get());
    ASSERT_TRUE(inspector);
    EXPECT_TRUE(inspector->tableView()->isEditing());
    ASSERT_TRUE(host->item);
    EXPECT_EQ(host->item->kivType(), ObjectTypeFolder);

    // A host that makes no object keeps no inspector of nothing on the card.
    auto plain = std::make_shared<RecordingHost>();
    // The same diagram with a host that only records: its item stays empty after the pick, which
    // is the case tested here.
    plain->shown = host->shown;
    screen->close();
    // The closed screen is used again with a new card. As this host has no item, the type card is
    // the root and needs no push.
    card = std::make_shared<kivCardController>(plain);
    screen->open(card);
    auto& blank = *dynamic_cast<kivCardTypeController*>(card->topViewController().get());
    ASSERT_TRUE(driver::tapRow(blank.tableView(), {0, 0}));
    EXPECT_EQ(plain->calls, std::vector<std::string>{"selectedObjectType 100"});
    EXPECT_EQ(card->topViewController().get(), &blank);
}

TEST_F(TypeCard, LooksOnTheTabletAndPhone) {
    // The drill-down makes all of sections 2 and 3 impossible for this process, so the phone
    // picture has X signs to show.
    host->item = add(ObjectTypeCommonProcess, true);
    open(Idiom::Tablet);
    uitest::compareWithReference("card-type-tablet.png");
    screen->close();
    // Further down on the phone: the types it cannot take, and the legend.
    auto& page = open(Idiom::Phone);
    // Scrolled without animation, so the picture is taken at the final position.
    page.tableView().scrollToRow({2, 0}, platform::ui::TableScrollPosition::Top, false);
    uitest::compareWithReference("card-type-phone.png");
}

}  // namespace
