// The resource cards: the currency rule over several locales, the decimals row and the
// sample, emptied texts stored as none, saving when the card leaves (seen after a restart),
// read-only cards that change nothing, and the rows shown as text again after editing.
#include <gtest/gtest.h>

#include <array>

#include "core/AppDelegate_Base.h"
#include "core/kivMaterialResource.h"
#include "core/kivWorkResource.h"
#include "management/kivMaterialResourceController.h"
#include "management/kivWorkResourceController.h"
#include "objects/screens/kivColorSelectionController.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/views/Label.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/Locale.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/text/TextField.h"
#include "scheduling/calendars/kivCalendarException.h"
#include "tests/management/LocationTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"

using platform::ui::CellEditingStyle;

namespace {

// Borrows the location fixture for its launched delegate and database; the tests here add
// resources instead of locations.
class ResourceEditors : public loctest::LocationFixture {
protected:
    // The locale belongs to the whole process. Without this reset, the German or French case would
    // change the texts that later tests compare in English. The base fixture has no TearDown of
    // its own to call.
    void TearDown() override { platform::setCurrentLocaleIdentifier("en_US"); }
    // The resource is registered before it is returned, so the card edits one that the registry
    // already knows.
    static std::shared_ptr<kivMaterialResource> material(int32_t type) {
        auto r = kivMaterialResource::create();
        r->setResourceType(type);
        kivMaterialResource::addMtResource(r);
        return r;
    }
    // Puts the card in a container and runs the loading and appearance calls in their usual order,
    // without a window. Tests that tap buttons use a uitest::Screen instead.
    template <class C>
    void show(const std::shared_ptr<C>& card) {
        nav = std::make_shared<platform::ui::NavigationController>(card);
        card->view();
        card->viewWillAppear(false);
        card->viewDidAppear(false);
    }
    // Types into the field with this tag of a card in editing mode and commits it.
    template <class C>
    static void type(C& card, long section, long row, int tag, const std::string& text) {
        // The field belongs to the cell, so the cell is held until the commit is done. Setting the
        // text alone changes nothing in the resource; the end-of-editing call passes it on. A
        // failed assertion leaves this helper, not the calling test.
        auto cell = card.cellForRow(card.tableView(), {section, row});
        auto* field = dynamic_cast<platform::ui::TextField*>(cell->contentView().viewWithTag(tag));
        ASSERT_TRUE(field);
        field->setText(text);
        card.textFieldDidEndEditing(*field);
    }
    std::shared_ptr<platform::ui::NavigationController> nav;
};

// One key typed into the card under one locale, with the values expected in the resource
// afterwards.
struct CurrencyCase {
    const char* locale;
    const char* key;
    const char* name;   // the name after the key is committed
    const char* units;  // the designation after it
    long unitRows;      // rows of the units section
};

// Joins the card helpers of the fixture with the parameter, so the same body runs once for each
// case listed below.
class CurrencyRule : public ResourceEditors, public ::testing::WithParamInterface<CurrencyCase> {};

}  // namespace

TEST_P(CurrencyRule, KeyOfAMeansOfPayment) {
    const auto& c = GetParam();
    platform::setCurrentLocaleIdentifier(c.locale);
    auto r = material(0);
    // The old name and units tell the outcomes apart: a recognised currency replaces both, while
    // an unknown key must leave them as they were.
    r->setName(std::string("Old"));
    r->setUnits(std::string("old"));
    auto card = kivMaterialResourceController::initWithMaterialResource(r, true);
    show(card);
    // Editing has to be on first, because type looks for a text field in the row.
    card->setEditing(true, false);
    type(*card, kivMaterialResourceController::kKeySection, 0, kivMaterialResourceController::kKeyTag, c.key);
    EXPECT_EQ(r->name().value_or(""), c.name);
    EXPECT_EQ(r->units().value_or(""), c.units);
    EXPECT_EQ(card->numberOfRows(card->tableView(), kivMaterialResourceController::kUnitsSection), c.unitRows);
    EXPECT_TRUE(r->isNeedSave());
}

// In en_US, EUR turns "Old" and "old" into "Euro" and "€"; de_DE names USD "US-Dollar". EURO has
// four letters, so the texts stay and the units section has three rows. QQQ has the form of a code
// but no known currency: the texts stay too, yet there are two rows.
INSTANTIATE_TEST_SUITE_P(
    Locales, CurrencyRule,
    ::testing::Values(CurrencyCase{"en_US", "EUR", "Euro", "€", 2}, CurrencyCase{"de_DE", "USD", "US-Dollar", "$", 2},
                      CurrencyCase{"fr_FR", "EUR", "euro", "€", 2},
                      CurrencyCase{"en_US", "EURO", "Old", "old", 3},
                      CurrencyCase{"en_US", "QQQ", "Old", "old", 2}));

TEST_F(ResourceEditors, TheCurrencyRuleIsForMeansOfPaymentOnly) {
    // For type 1, EUR is a key like any other: the name stays "Steel", the units section keeps its
    // three rows and the footer is the general one.
    auto r = material(1);
    r->setName(std::string("Steel"));
    auto card = kivMaterialResourceController::initWithMaterialResource(r, true);
    show(card);
    card->setEditing(true, false);
    type(*card, 1, 0, kivMaterialResourceController::kKeyTag, "EUR");
    EXPECT_EQ(r->name(), "Steel");
    EXPECT_EQ(card->numberOfRows(card->tableView(), 2), 3);
    EXPECT_EQ(card->titleForFooter(card->tableView(), 1), platform::localized("Key footer"));
    // Makes the check above meaningful: if both footers had the same text, it would pass whichever
    // one the card chose.
    EXPECT_NE(platform::localized("Key footer"), platform::localized("Key ccy footer"));
}

TEST_F(ResourceEditors, DecimalsAndTheSample) {
    auto r = material(1);
    r->setName(std::string("Flour"));
    auto card = kivMaterialResourceController::initWithMaterialResource(r, true);
    show(card);
    card->setEditing(true, false);
    type(*card, 2, 1, kivMaterialResourceController::kUnitsTag, "kg");
    card->decimalChanged(2);
    // The sample is pi cut to the chosen number of decimals, followed by the units just typed: 2
    // gives "3.14 kg" and 0 gives "3 kg".
    EXPECT_EQ(card->titleForFooter(card->tableView(), 2), "e.g. 3.14 kg");
    card->decimalChanged(0);
    EXPECT_EQ(card->titleForFooter(card->tableView(), 2), "e.g. 3 kg");
    card->decimalChanged(6);
    // Six is stored as the plain number 6 but shown as the infinity sign.
    EXPECT_EQ(r->fractionDigits(), 6);
    EXPECT_EQ(kivMaterialResourceController::digitsText(6), "∞");
    // Emptied text is stored as none.
    type(*card, 2, 1, kivMaterialResourceController::kUnitsTag, "");
    EXPECT_FALSE(r->units());
}

TEST_F(ResourceEditors, NewMaterialOpensInEditingAndSavesOnDisappearAcrossARestart) {
    auto r = material(5);
    auto card = kivMaterialResourceController::initWithMaterialResource(r, true);
    show(card);
    // The test never turns editing on: the card of a resource just created is already in that mode
    // once it has appeared.
    EXPECT_TRUE(card->isEditing());
    type(*card, 0, 0, kivMaterialResourceController::kNameTag, "Chair");
    type(*card, 1, 0, kivMaterialResourceController::kKeyTag, "");
    // Leaving the card is what saves it; nothing here calls save on the resource. The identifier
    // is read afterwards, since the lookup after the restart needs the stored one.
    card->viewWillDisappear(false);
    const auto id = r->kivID();
    // Everything that still holds objects of the first run is released before the process state is
    // reset. Otherwise an old card or resource could outlive the registry and database it works
    // with.
    card.reset();
    nav.reset();
    r.reset();
    delegate.reset();
    platform::resetProcessState();
    // Launches again and loads the state, so what the lookup finds has come from the database and
    // not from memory.
    LocationFixture::SetUp();
    auto again = kivMaterialResource::mtResourceByID(id);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->name(), "Chair");
    // The key was committed as an empty text, and it is still absent, not empty, after loading.
    EXPECT_FALSE(again->key());
}

TEST_F(ResourceEditors, WorkCardSavesOnDisappearAcrossARestart) {
    auto r = kivWorkResource::create();
    kivWorkResource::addWorkResource(r);
    auto card = kivWorkResourceController::initWithWorkResource(r, true);
    show(card);
    EXPECT_TRUE(card->isEditing());
    using C = kivWorkResourceController;
    type(*card, C::kNameSection, 0, C::kNameTag, "Ann Smith");
    // The card is asked for the row of the key, because its place in the section it shares with
    // the mail address is not fixed. In the last test, with no mail address and editing off, it is
    // row 0.
    type(*card, C::kMailKeySection, card->keyRow(), C::kKeyTag, "ann");
    card->addException(1);
    ASSERT_EQ(card->exceptionCount(), 1);
    const auto& ex = (*r->exceptions())[0];
    // The card made the exception from the type alone: it is non-working and already has both
    // dates, with the end after the start.
    EXPECT_EQ(ex->type(), 1);
    EXPECT_FALSE(ex->isWorking());
    EXPECT_GT(*ex->to(), *ex->from());
    card->viewWillDisappear(false);
    const auto id = r->kivID();
    card.reset();
    nav.reset();
    r.reset();
    delegate.reset();
    platform::resetProcessState();
    LocationFixture::SetUp();
    auto again = kivWorkResource::workResourceByID(id);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->name(), "Ann Smith");
    EXPECT_EQ(again->key(), "ann");
    // The list itself can be absent, so it is checked before its size is read.
    ASSERT_TRUE(again->exceptions());
    EXPECT_EQ(again->exceptions()->size(), 1u);
}

// A new work resource has no colour (alpha 0): its colour row says so instead of naming an
// invisible "slateblue (0%)". A colour picked on the colour screen (at full opacity for the
// first) shows in the row as soon as the screen closes, pushed on the phone or in a popover on
// the tablet, and so does a colour changed later.
TEST_F(ResourceEditors, APickedColourShowsInItsRowWhenTheColourScreenCloses) {
    namespace drv = platform::ui::driver;
    using C = kivWorkResourceController;
    for (const auto idiom : {platform::ui::Idiom::Phone, platform::ui::Idiom::Tablet}) {
        SCOPED_TRACE(idiom == platform::ui::Idiom::Phone ? "phone" : "tablet");
        // A new screen for each idiom, destroyed at the end of the round, so the tablet pass
        // starts without controllers left from the phone.
        uitest::Screen screen(idiom, true);
        auto r = kivWorkResource::create();
        kivWorkResource::addWorkResource(r);
        // Zero alpha is the starting point for the "No color" check, so the test stops if a new
        // resource ever gets a colour.
        ASSERT_EQ(r->colorAlpha(), 0);
        auto card = kivWorkResourceController::initWithWorkResource(r, true);
        screen.show(std::make_shared<platform::ui::NavigationController>(card));
        // Reads the cell the table is showing. Asking the card for a cell could build a fresh one
        // from the current data and hide a row that was not refreshed. The first label with text
        // wins.
        auto colourText = [&] {
            auto cell = card->tableView().cellForRow({C::kColorSection, 0});
            for (auto* label : drv::findAll<platform::ui::Label>(cell.get()))
                if (!label->text().empty()) return label->text();
            return std::string();
        };
        EXPECT_EQ(colourText(), "No color");
        // Two picks in a row: red starts from no colour, blue replaces a colour that is already
        // there.
        const std::pair<const char*, std::array<double, 3>> picks[] = {{"red", {1, 0, 0}}, {"blue", {0, 0, 1}}};
        for (const auto& [name, rgb] : picks) {
            ASSERT_TRUE(drv::tapRow(card->tableView(), {C::kColorSection, 0}));
            drv::settle();
            // Looked up again for each pick, since closing the colour screen ends the use of the
            // earlier pointer.
            auto* picker = drv::findController<kivColorSelectionController>();
            ASSERT_TRUE(picker);
            picker->setColorName(name, rgb[0], rgb[1], rgb[2]);  // as a tap on the palette
            EXPECT_DOUBLE_EQ(picker->alphaSlider()->value(), 1.0);
            // The resource changes as soon as the colour is picked, before the screen closes; the
            // row is checked after it has closed.
            EXPECT_EQ(r->colorAlpha(), 1);
            if (idiom == platform::ui::Idiom::Phone) {
                ASSERT_TRUE(drv::tapBackButton());
            } else {
                ASSERT_TRUE(drv::tapOutsidePopover());
            }
            drv::settle();
            // The text joins the picked name and the opacity, so alpha 1 with red reads "red
            // (100%)".
            EXPECT_EQ(colourText(), std::string(name) + " (100%)");
        }
    }
}

TEST_F(ResourceEditors, ReadOnlyCardsChangeNothing) {
    auto m = material(0);
    auto mcard = kivMaterialResourceController::initWithMaterialResource(m, false);
    show(mcard);
    EXPECT_FALSE(mcard->isEditing());
    EXPECT_FALSE(mcard->navigationItem().rightBarButtonItem());
    // Editing is refused even when requested directly, not just by leaving out the bar button.
    mcard->setEditing(true, false);
    EXPECT_FALSE(mcard->isEditing());
    // Called as the decimals control would call it; the value stays at the 0 a new material has.
    mcard->decimalChanged(3);
    EXPECT_EQ(m->fractionDigits(), 0);

    auto w = kivWorkResource::create();
    w->setName(std::string("Bob"));
    kivWorkResource::addWorkResource(w);
    auto ex = std::make_shared<kivCalendarException>();
    ex->setType(3);
    // Added to the resource directly, because the read-only card would refuse it. It gives the
    // delete call below a row to act on, at {5, 0}.
    w->addException(ex);
    auto wcard = kivWorkResourceController::initWithWorkResource(w, false);
    show(wcard);
    auto& table = wcard->tableView();
    EXPECT_FALSE(wcard->canEditRow(table, {5, 0}));
    wcard->commitEditingStyle(table, CellEditingStyle::Delete, {5, 0});
    wcard->addException(1);
    EXPECT_EQ(wcard->exceptionCount(), 1);
    wcard->setEditing(true, false);
    EXPECT_FALSE(wcard->isEditing());
}

// Edit and Done twice through the button: each row shows as text again (not the kept cells of
// text fields), with what was typed while editing.
TEST_F(ResourceEditors, DoneShowsEveryRowAsTextAgain) {
    namespace drv = platform::ui::driver;
    using platform::ui::Label;
    using platform::ui::TextField;
    // A real screen is needed here: the Edit and Done buttons are tapped, and the cells are read
    // from the shown table.
    uitest::Screen screen(platform::ui::Idiom::Phone, true);
    auto flour = material(1);
    flour->setName(std::string("Flour"));
    flour->setKey(std::string("FL"));
    flour->setFractionDigits(2);
    auto ann = kivWorkResource::create();
    ann->setName(std::string("Ann"));
    ann->setKey(std::string("ann"));
    kivWorkResource::addWorkResource(ann);
    // Where a row is, the tag of its text view and the text expected there after editing.
    struct Row {
        platform::ui::IndexPath at;
        int tag;
        std::string text;
    };
    // Generic over the card type, so one routine serves both cards. An assertion that fails inside
    // ends this call only, and the other card is still checked.
    const auto check = [&](const auto& card, int nameTag,
                           const std::string& typed, const std::vector<Row>& rows) {
        screen.show(std::make_shared<platform::ui::NavigationController>(card));
        // The first round types a new name and the second changes nothing. Going through editing
        // twice gives cells kept from the first round a chance to turn up again.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(drv::tapBarItem("Edit"));
            if (round == 0) type(*card, 0, 0, nameTag, typed);
            ASSERT_TRUE(drv::tapBarItem("Done"));
        }
        for (const auto& row : rows) {
            // Takes the cell the table shows, not one newly built by the card, so a row left with
            // its text field would be noticed.
            auto cell = card->tableView().cellForRow(row.at);
            ASSERT_TRUE(cell) << row.text;
            EXPECT_TRUE(drv::findAll<TextField>(cell.get()).empty()) << row.text;
            // The text field of editing mode and the label of display mode share the same tag, so
            // the cast tells which of the two is in the row.
            auto* label = dynamic_cast<Label*>(cell->contentView().viewWithTag(row.tag));
            ASSERT_NE(label, nullptr) << row.text;
            EXPECT_EQ(label->text(), row.text);
        }
    };
    using M = kivMaterialResourceController;
    // The name is the one typed in the first round. The key "FL" and the 2 decimals were set on
    // the resource and must come through both rounds unchanged.
    check(M::initWithMaterialResource(flour, true), M::kNameTag, "Rye flour",
          {{{M::kNameSection, 0}, M::kNameTag, "Rye flour"},
           {{M::kKeySection, 0}, M::kKeyTag, "FL"},
           {{M::kUnitsSection, M::kDecimalsRow}, M::kDigitsTag, "2"}});
    using W = kivWorkResourceController;
    // Ann has no mail address, so outside editing her key is the first row of the section the two
    // share.
    check(W::initWithWorkResource(ann, true), W::kNameTag, "Ann Smith",
          {{{W::kNameSection, 0}, W::kNameTag, "Ann Smith"}, {{W::kMailKeySection, 0}, W::kKeyTag, "ann"}});
}
