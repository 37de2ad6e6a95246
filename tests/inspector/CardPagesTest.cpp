// The small card pages pushed from the General page and the Schedule page: the list-number
// card (numbers through the diagram's rules, checked in the store), the version card (typing
// writes the version record), the sharing-mode picker (the folder's own mode rules) and the
// calendar-conditions card. Screenshots on the tablet and the phone.
#include <gtest/gtest.h>

#include "core/kivDiagramm.h"
#include "core/kivFolderVersion.h"
#include "inspector/kivCardCalendarConditionsController.h"
#include "inspector/kivCardListOrderController.h"
#include "inspector/kivCardVersionController.h"
#include "inspector/kivCloudModeController.h"
#include "inspector/kivGeneralPageDelegate.h"
#include "inspector/kivInspectorController.h"
#include "objects/kivFolder.h"
#include "platform/graphics/Text.h"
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

// A card over the diagram "Plan" with a host that records its calls. open() shows the inspector
// for one object; the page under test is then reached by a tap in it or laid over it with push().
// The fixtures below add the objects their page works on.
class CardPages : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kivInspectorController::setDefaultPageTag(InspectorPageGeneral);
        d = kivDiagramm::diagrammWithName("Plan", platform::Rect{0, 0, 2000, 2000});
        host = std::make_shared<RecordingHost>();
        host->shown = d;
    }
    // The object goes into the diagram last, when its name, frame and type are set. It is not
    // saved here; a test that needs it in the store calls hierarchySave().
    std::shared_ptr<kivObject> add(int32_t type, const std::string& name) {
        auto o = kivObject::kivObjectByType(type);
        o->initWithName(name, platform::Rect{400, 300, 150, 100});
        o->setKivType(type);
        d->addObject(o);
        return o;
    }
    // The item and the modal flag are set on the host before the card is used with it. The
    // inspector is the card's first controller and is kept as a plain pointer owned by that card,
    // so it is good only until the next open() or the teardown.
    void open(const std::shared_ptr<kivObject>& obj, Idiom idiom = Idiom::Tablet, bool editing = false) {
        host->item = obj;
        screen = std::make_unique<CardScreen>(idiom);
        host->modal = idiom == Idiom::Phone;
        card = std::make_shared<kivCardController>(host);
        screen->open(card);
        inspector = dynamic_cast<kivInspectorController*>(card->viewControllers().front().get());
        if (editing) inspector->startEdit();
    }
    // Valid while the General page is showing, which SetUp makes the default; on another page the
    // cast gives null, and it is not checked here.
    kivGeneralPageDelegate& page() { return *std::dynamic_pointer_cast<kivGeneralPageDelegate>(inspector->pageDelegate()); }
    // The card's top page after pushing `page` over the inspector.
    void push(const std::shared_ptr<platform::ui::ViewController>& page) {
        card->pushViewController(page, false);
        driver::settle();
        // Cleared after the push, so the calls a test then sees come from the page and not from
        // opening it.
        host->calls.clear();
    }
    // Reads the first section of the table in front: the details when `detail` is true, the main
    // texts otherwise.
    std::vector<std::string> column(bool detail) {
        std::vector<std::string> out;
        const auto model = driver::tableModel(*driver::frontTable());
        for (const auto& r : model[0].rows) out.push_back(detail ? r.detail : r.text);
        return out;
    }
    // Returns the row with the checkmark, or -1 when there is none. A second mark is reported as a
    // failure here, so callers need to compare just one number.
    long checked() {
        long found = -1;
        const auto model = driver::tableModel(*driver::frontTable());
        for (const auto& r : model[0].rows)
            if (r.accessory == AccessoryType::Checkmark) {
                EXPECT_EQ(found, -1) << "two checkmarks";
                found = r.indexPath.row;
            }
        return found;
    }
    // Reads a column of the object's own record; -1 stands for no record, as 0 is a real value for
    // both columns read this way.
    int64_t stored(const std::shared_ptr<kivObject>& o, const char* column) {
        return coretest::scalar(db(), std::string("SELECT ") + column + " FROM kiv_object WHERE object_id=" +
                                          std::to_string(o->kivID()))
            .value_or(-1);
    }
    void TearDown() override {
        if (screen) screen->close();
        card.reset();
        screen.reset();
        CoreTest::TearDown();
    }
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<RecordingHost> host;
    std::unique_ptr<CardScreen> screen;
    std::shared_ptr<kivCardController> card;
    kivInspectorController* inspector = nullptr;
};

// ---- list number ----

class ListNumberCard : public CardPages {
protected:
    void SetUp() override {
        CardPages::SetUp();
        a = add(ObjectTypeCommonProcess, "A");
        b = add(ObjectTypeCommonProcess, "B");
        c = add(ObjectTypeCommonProcess, "C");
        // Sets a number without moving the others, unlike a pick on the card; that is also how a
        // test below gets two objects with the same number.
        a->setListOrderDirect(1);
        b->setListOrderDirect(2);
        c->setListOrderDirect(3);
        d->hierarchySave();
    }
    // The General page in editing, then its number row.
    kivCardListOrderController* openNumbers(const std::shared_ptr<kivObject>& obj, Idiom idiom = Idiom::Tablet) {
        open(obj, idiom, true);
        EXPECT_TRUE(driver::tapRow(*inspector->tableView(), {0, 1}));
        auto* numbers = dynamic_cast<kivCardListOrderController*>(card->topViewController().get());
        EXPECT_TRUE(numbers);
        host->calls.clear();
        return numbers;
    }
    std::vector<int64_t> numbers() { return {a->listOrder(), b->listOrder(), c->listOrder()}; }
    std::vector<int64_t> storedNumbers() { return {stored(a, "list_order"), stored(b, "list_order"), stored(c, "list_order")}; }
    std::shared_ptr<kivObject> a, b, c;
};

TEST_F(ListNumberCard, RowsNameTheHolderOfEachNumber) {
    add(ObjectTypeComment, "Note");
    auto group = add(ObjectTypeGroup, "Lane");  // every type counts
    group->setListOrderDirect(3);              // shares 3 with C: the first in the diagram's order shows
    auto* numbers = openNumbers(b);
    EXPECT_EQ(numbers->title(), "Number");
    // "None" is followed by as many numbers as the diagram has objects: A, B, C, the comment and
    // the group make 5. Numbers 4 and 5 have no holder and so no name.
    EXPECT_EQ(column(false), (std::vector<std::string>{"None", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(column(true), (std::vector<std::string>{"", "A", "B", "C", "", ""}));
    // With "None" in row 0, the row index equals the number: B has 2 and is marked in row 2.
    EXPECT_EQ(checked(), 2);
    const auto first = *driver::rowModel(*driver::frontTable(), {0, 1});
    EXPECT_EQ(first.fontSize, 18);
    EXPECT_EQ(first.style, platform::ui::CellStyle::Value2);
    screen->close();

    // An unnumbered object: "None" holds its name and the checkmark.
    auto loose = add(ObjectTypeCommonProcess, "Loose");
    openNumbers(loose);
    EXPECT_EQ(column(true)[0], "Loose");
    EXPECT_EQ(checked(), 0);
}

// When C takes 1, A moves from 1 to 2 and B from 2 to 3. When B gives up its number it gets 0, and
// the gap between 1 and 3 stays open. Picking the number already held changes nothing but still
// tells the host and closes the page.
TEST_F(ListNumberCard, APickRenumbersThroughTheDiagram) {
    struct Case {
        const char* what;
        char object;
        long row;
        std::vector<int64_t> after;
    } cases[] = {
        {"C takes 1", 'c', 1, {2, 3, 1}},
        {"B takes none", 'b', 0, {1, 0, 3}},
        {"B keeps 2", 'b', 2, {1, 2, 3}},
    };
    // Not called `c`, because that is the fixture's third object, which the body uses.
    for (const auto& c0 : cases) {
        SCOPED_TRACE(c0.what);
        // Marked as changed, so that the save below surely writes 1, 2 and 3 over the numbers the
        // case before left in the store.
        for (const auto& o : {a, b, c}) o->setIsNeedSave(true);
        a->setListOrderDirect(1);
        b->setListOrderDirect(2);
        c->setListOrderDirect(3);
        d->hierarchySave();
        auto obj = c0.object == 'b' ? b : c;
        openNumbers(obj);
        ASSERT_TRUE(driver::tapRow(*driver::frontTable(), {0, c0.row}));
        EXPECT_EQ(numbers(), c0.after);
        EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
        EXPECT_EQ(card->topViewController().get(), inspector);  // closed
        d->hierarchySave();
        EXPECT_EQ(storedNumbers(), c0.after);
        screen->close();
    }
}

TEST_F(ListNumberCard, WithoutADiagramTheObjectStoresTheNumber) {
    open(b);
    // Taken away after the card is open and before the page is made, so the page alone has to do
    // without a diagram.
    host->shown = nullptr;
    push(std::make_shared<kivCardListOrderController>(host));
    EXPECT_EQ(column(false), std::vector<std::string>{"None"});
    auto* picker = dynamic_cast<kivCardListOrderController*>(card->topViewController().get());
    ASSERT_TRUE(picker);
    // The table has just the "None" row, so row 3 cannot be tapped and the choice goes to the page
    // directly. B gets 3 although C has it too.
    picker->didSelectRow(*driver::frontTable(), {0, 3});
    EXPECT_EQ(numbers(), (std::vector<int64_t>{1, 3, 3}));  // no shifting without the diagram
    driver::settle();
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
}

TEST_F(ListNumberCard, LooksOnTheTabletAndPhone) {
    openNumbers(b);
    uitest::compareWithReference("card-list-number-tablet.png");
    screen->close();
    openNumbers(c, Idiom::Phone);
    uitest::compareWithReference("card-list-number-phone.png");
}

// ---- version ----

class VersionCard : public CardPages {
protected:
    void SetUp() override {
        CardPages::SetUp();
        folder = std::dynamic_pointer_cast<kivFolder>(add(ObjectTypeFolder, "Projects"));
        // The folder gets its own diagram here, and the next line names it.
        folder->addDrillDownUsing(0);
        folder->drillDown()->setName(std::string("Current"));
        ASSERT_TRUE(folder->addVersion());
        ASSERT_TRUE(folder->addVersion());
        version = (*folder->versions())[1];
        version->setName(std::string("Draft"));
        d->hierarchySave();
        // The tests take a set flag as the sign that typing reached the record, so it has to be
        // clear at the start. A fatal failure in SetUp keeps googletest from running the test
        // body.
        ASSERT_FALSE(version->isNeedSave());
    }
    // The General page's accessory of the version's row (row 2 opens version 1).
    kivCardVersionController* openVersion(Idiom idiom = Idiom::Tablet) {
        open(folder, idiom);
        // The section is looked up by its type, since its index depends on what else the page
        // shows. The version opens by the accessory of its row, not by a tap on the row.
        const long s = page().sectionOfType(kivGeneralPageDelegate::SectionDrillDown);
        EXPECT_TRUE(driver::tapAccessory(*inspector->tableView(), {s, 2}));
        auto* page = dynamic_cast<kivCardVersionController*>(card->topViewController().get());
        EXPECT_TRUE(page);
        host->calls.clear();
        return page;
    }
    // A version is a link record, so its name is read by the version's own id. The optional keeps
    // a missing record apart from an empty name, which one of the checks expects.
    std::optional<std::string> storedName() {
        return coretest::text(db(), "SELECT ol_string FROM kiv_object_link WHERE object_link_id=" + std::to_string(version->kivID()));
    }
    std::shared_ptr<kivFolder> folder;
    std::shared_ptr<kivFolderVersion> version;
};

TEST_F(VersionCard, TypingWritesTheVersionRecord) {
    auto* page = openVersion();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->version(), version);
    EXPECT_EQ(page->title(), "Version parameters");
    const auto model = driver::tableModel(*driver::frontTable());
    ASSERT_EQ(model.size(), 1u);
    ASSERT_EQ(model[0].rows.size(), 1u);
    EXPECT_EQ(model[0].header, "Version name");
    EXPECT_EQ(model[0].rows[0].height, kivCardVersionController::kRowHeight);
    auto name = page->nameView();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "Draft");

    // The text is added at the end: "Draft" becomes "Draft two". The name is written while typing,
    // without leaving the page.
    ASSERT_TRUE(driver::typeInto(*name, " two"));
    EXPECT_EQ(version->name(), "Draft two");
    EXPECT_TRUE(version->isNeedSave());
    EXPECT_TRUE(host->calls.empty());  // nothing is reported

    // A refill keeps the same editor and the text being typed.
    driver::frontTable()->reloadData();
    driver::settle();
    // The same view and not an equal one: a new editor would lose the focus and the cursor in the
    // middle of typing. The check below makes sure it also sits in the cell now shown.
    EXPECT_EQ(page->nameView(), name);
    EXPECT_EQ(name->text(), "Draft two");
    EXPECT_EQ(name->superview(), &driver::frontTable()->cellForRow({0, 0})->contentView());

    // Leaving the page keeps the name; the folder saves its versions.
    ASSERT_TRUE(driver::tapBackButton());
    folder->save();
    EXPECT_EQ(storedName(), "Draft two");
    EXPECT_FALSE(version->isNeedSave());

    // Clearing the text stores an empty name.
    page = openVersion();
    // Typing an empty text puts the focus in the editor and changes nothing; the shortcut then
    // selects the whole name and Backspace removes it.
    ASSERT_TRUE(driver::typeInto(*page->nameView(), ""));
    ASSERT_TRUE(driver::pressShortcut('a'));
    ASSERT_TRUE(driver::pressKey(platform::ui::Key::Backspace));
    EXPECT_EQ(version->name(), "");
    folder->save();
    EXPECT_EQ(storedName(), "");
}

// Without a version the page still shows its editor, empty, and accepts the text, but has no
// record to write it to.
TEST_F(VersionCard, WithoutAVersionTypingWritesNothing) {
    open(folder);
    push(std::make_shared<kivCardVersionController>(nullptr, host));
    auto* page = dynamic_cast<kivCardVersionController*>(card->topViewController().get());
    ASSERT_TRUE(page && page->nameView());
    EXPECT_EQ(page->nameView()->text(), "");
    ASSERT_TRUE(driver::typeInto(*page->nameView(), "x"));
    EXPECT_FALSE(version->isNeedSave());
}

TEST_F(VersionCard, LooksOnTheTabletAndPhone) {
    openVersion();
    uitest::compareWithReference("card-version-tablet.png");
    screen->close();
    openVersion(Idiom::Phone);
    uitest::compareWithReference("card-version-phone.png");
}

// ---- sharing mode ----

class SharingModeCard : public CardPages {
protected:
    // Makes a saved folder in the given mode. The mode is kept in the alternative count and is
    // written there directly, past the rules a pick goes through, so a case can start from any
    // mode. A guid turns the folder into one of the system folders.
    std::shared_ptr<kivFolder> folderWith(const std::optional<std::string>& guid, int32_t mode) {
        auto f = std::dynamic_pointer_cast<kivFolder>(add(ObjectTypeFolder, "Shared"));
        f->addDrillDownUsing(0);
        if (guid) f->setKivGUID(guid);
        f->setAltCount(static_cast<uint64_t>(mode));
        d->hierarchySave();
        return f;
    }
    void openModes(const std::shared_ptr<kivFolder>& f, Idiom idiom = Idiom::Tablet) {
        open(f, idiom);
        push(std::make_shared<kivCloudModeController>(host));
    }
};

TEST_F(SharingModeCard, RowsShowTheModesAndTheCurrentOne) {
    openModes(folderWith(std::nullopt, 2));
    EXPECT_EQ(card->topViewController()->title(), "Sharing mode");
    EXPECT_EQ(column(false), (std::vector<std::string>{"Sharing disabled", "Share as catalog", "Share by versions"}));
    EXPECT_EQ(column(true)[1],
              "Only the folders inside are shared, each by its own mode; the other objects stay on each installation.");
    // The row index is the mode, so mode 2 is marked in row 2.
    EXPECT_EQ(checked(), 2);
    EXPECT_EQ(driver::rowModel(*driver::frontTable(), {0, 0})->height, kivCloudModeController::kRowHeight);
}

// The import folder turns "by versions" (2) into catalog (1), and the user guide stays at 0
// whatever is picked. Only a real change marks the folder for saving: the import folder already at
// 1 ends at 1 and stays unmarked. The host is told and the picker closes in all six cases.
TEST_F(SharingModeCard, APickGoesThroughTheFoldersRules) {
    struct Case {
        const char* what;
        std::optional<std::string> guid;
        int32_t before;
        long row;
        int32_t after;
        bool marked;
    } cases[] = {
        {"an ordinary folder", std::nullopt, 0, 2, 2, true},
        {"sharing stops", std::nullopt, 1, 0, 0, true},
        {"the mode it has", std::nullopt, 1, 1, 1, false},
        {"the import folder takes catalog", std::string(SystemGUIDDownloads), 0, 2, 1, true},
        {"the import folder again", std::string(SystemGUIDDownloads), 1, 2, 1, false},
        {"the user guide stays unshared", std::string(SystemGUIDUserGuide), 0, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = folderWith(c.guid, c.before);
        // Without this a flag left from making the folder would look like the effect of the pick.
        ASSERT_FALSE(f->isNeedSave());
        openModes(f);
        ASSERT_TRUE(driver::tapRow(*driver::frontTable(), {0, c.row}));
        EXPECT_EQ(f->syncMode(), c.after);
        EXPECT_EQ(f->isNeedSave(), c.marked);
        EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
        EXPECT_EQ(card->topViewController().get(), inspector);  // the picker closed
        d->hierarchySave();
        // The expected mode has to be in the store too, including where the pick was turned down.
        EXPECT_EQ(stored(f, "alt_count"), c.after);
        screen->close();
    }
}

// Each explanation shows whole in its row, on the tablet and on the phone.
TEST_F(SharingModeCard, EachExplanationFitsItsRow) {
    auto f = folderWith(std::nullopt, 1);
    // The label's width follows the idiom, and with it the number of lines, so the same text is
    // measured on both.
    for (Idiom idiom : {Idiom::Tablet, Idiom::Phone}) {
        SCOPED_TRACE(idiom == Idiom::Phone ? "phone" : "tablet");
        openModes(f, idiom);
        auto* table = driver::frontTable();
        ASSERT_TRUE(table);
        for (long row = 0; row < kivCloudModeController::kModeCount; ++row) {
            auto cell = table->cellForRow({0, row});
            ASSERT_TRUE(cell && cell->detailTextLabel());
            const auto* detail = cell->detailTextLabel();
            SCOPED_TRACE(detail->text());
            const auto frame = detail->frame();
            // The text is measured at the width the label really has, and the wrapped height is
            // compared with the label's. Three checks then keep the text in its label, the label
            // in the row and the name above it, with half a point of slack for rounding in two of
            // them.
            const auto needed = platform::gfx::measureText(detail->text(), detail->font(), {frame.width, 0});
            EXPECT_LE(needed.height, frame.height + 0.5) << "every line shows";
            EXPECT_LE(frame.y + frame.height, kivCloudModeController::kRowHeight) << "within the row";
            EXPECT_LE(cell->textLabel().frame().y + cell->textLabel().frame().height, frame.y + 0.5) << "below the name";
        }
        screen->close();
    }
}

// Choosing "Share as catalog" tells once, in plain words, that the objects of the folder's
// diagram other than folders stay here and how to share them; nothing is said where nothing
// stays, or where the folder does not become a catalog.
TEST_F(SharingModeCard, ACatalogOfAFolderWithObjectsSaysOnceWhatStaysHere) {
    // The message depends on the mode reached, not on the row tapped: row 2 makes the import
    // folder a catalog, so it is told as well. A folder that was a catalog already does not become
    // one and stays silent.
    struct Case {
        const char* what;
        std::optional<std::string> guid;
        int32_t before;
        long row;
        bool objects;  // the folder's diagram holds a task beside a folder
        bool told;
    } cases[] = {
        {"a folder with a task", std::nullopt, 0, 1, true, true},
        {"from versions", std::nullopt, 2, 1, true, true},
        {"a folder holding folders only", std::nullopt, 0, 1, false, false},
        {"a catalog already", std::nullopt, 1, 1, true, false},
        {"by versions", std::nullopt, 0, 2, true, false},
        {"the import folder takes catalog", std::string(SystemGUIDDownloads), 0, 2, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = folderWith(c.guid, c.before);
        f->setName("Plans");
        auto inside = f->drillDown();
        ASSERT_TRUE(inside);
        // A folder is always put inside, and the task is added just where `objects` is set. The
        // cases therefore differ by an object that a catalog does not share, not by an empty
        // diagram.
        for (int32_t type : c.objects ? std::vector<int32_t>{ObjectTypeFolder, ObjectTypeCommonProcess}
                                      : std::vector<int32_t>{ObjectTypeFolder}) {
            auto o = kivObject::kivObjectByType(type);
            o->initWithName("Inside", platform::Rect{100, 100, 150, 100});
            o->setKivType(type);
            inside->addObject(o);
        }
        openModes(f);
        ASSERT_TRUE(driver::tapRow(*driver::frontTable(), {0, c.row}));
        // The picker closes and the message appears after the tap, so both must be finished before
        // the alert is looked for.
        driver::settle();
        auto alert = driver::frontAlert();
        EXPECT_EQ(alert != nullptr, c.told);
        if (alert) {
            EXPECT_EQ(alert->message(), "A catalog shares only the folders inside \"Plans\": its other objects stay on "
                                        "this installation. To share them too, choose \"Share by versions\".");
            // After "Ok" there must be no alert at all, so a second message waiting behind the
            // first would be found.
            ASSERT_TRUE(driver::tapAlertButton("Ok"));
            EXPECT_FALSE(driver::frontAlert()) << "said once";
        }
        screen->close();
    }
}

TEST_F(SharingModeCard, LooksOnTheTabletAndPhone) {
    // One folder serves both pictures, with the catalog mode marked.
    auto f = folderWith(std::nullopt, 1);
    openModes(f);
    uitest::compareWithReference("card-sharing-mode-tablet.png");
    screen->close();
    openModes(f, Idiom::Phone);
    uitest::compareWithReference("card-sharing-mode-phone.png");
}

// ---- calendar conditions ----

TEST_F(CardPages, CalendarConditionsAreReadOnly) {
    auto task = add(ObjectTypeCommonProcess, "Task");
    open(task);
    // The page takes neither the host nor the object, so it has nothing through which it could
    // report or change something.
    push(std::make_shared<kivCardCalendarConditionsController>());
    EXPECT_EQ(card->topViewController()->title(), "Calendar event");
    const auto model = driver::tableModel(*driver::frontTable());
    ASSERT_EQ(model.size(), 1u);
    ASSERT_EQ(model[0].rows.size(), 1u);
    EXPECT_FALSE(model[0].header);
    EXPECT_EQ(model[0].rows[0].height, kivCardCalendarConditionsController::kRowHeight);
    EXPECT_TRUE(model[0].rows[0].hasImage);
    // Just one word is looked for here; the whole wording is compared in the picture at the end.
    EXPECT_NE(model[0].rows[0].text.find("event"), std::string::npos);
    // A tap changes and opens nothing.
    ASSERT_TRUE(driver::tapRow(*driver::frontTable(), {0, 0}));
    // The inspector and this page: the tap pushed no third one.
    EXPECT_EQ(card->viewControllers().size(), 2u);
    EXPECT_TRUE(host->calls.empty());
    uitest::compareWithReference("card-calendar-conditions-tablet.png");
}

}  // namespace
