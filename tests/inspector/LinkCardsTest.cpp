// The object-link card (links with awkward names resolved back through the URL resolver, the
// depth rule, copying) and the external-link card (typing and its one delayed report, testing
// a link, refused schemes). Screenshots on the tablet and the phone.
#include <gtest/gtest.h>

#include "inspector/kivCardParmLinkController.h"
#include "inspector/kivCardkivURLLinkController.h"
#include "platform/foundation/files/Opener.h"
#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/inspector/CardPageFixture.h"
#include "tests/ui/ReferenceImage.h"

using inspectortest::LaunchedCardPageTest;
using platform::ui::AccessoryType;
using platform::ui::Idiom;
namespace driver = platform::ui::driver;

namespace {

// Each test opens the page on an object, compares its short, medium and full link with exact text,
// and usually hands the link back to the delegate's resolver. Writer and reader are held together
// this way: a change to the escaping or to the path rules on one side fails here even if the text
// still looks right.
class ObjectLinkCard : public LaunchedCardPageTest {
protected:
    void SetUp() override {
        LaunchedCardPageTest::SetUp();
        // The root diagram belongs to the launched delegate, so it can be taken only after the
        // base SetUp has run.
        root = delegate->rootDiagramm();
    }
    // An object of `in`, saved, with a drill-down when asked.
    std::shared_ptr<kivObject> place(const std::shared_ptr<kivDiagramm>& in, const std::string& name, int64_t number = 0,
                                     bool drill = false) {
        // The store's helper takes the drill-down flag before the number, the reverse of this
        // function's own order.
        return coretest::LaunchedStore::add(in, name, drill, number);
    }
    std::shared_ptr<kivCardkivURLLinkController> open(const std::shared_ptr<kivObject>& obj, Idiom idiom = Idiom::Tablet) {
        // The host shows the diagram that holds the object, as if the card had been opened there.
        // Without an object, or for one outside a diagram, the two differ: null falls back to the
        // root, while an object passes on whatever its diagramm() returns.
        host->shown = obj ? obj->diagramm() : root;
        return show<kivCardkivURLLinkController>(obj, idiom);
    }
    // The link resolves to `want` without an error report.
    void leadsBack(const std::string& link, const std::shared_ptr<kivObject>& want) {
        // Clearing first makes the later check cover this one lookup; an error left by an earlier
        // link would otherwise fail it.
        delegate->clearReportedErrors();
        EXPECT_EQ(delegate->objectByURL(link), want) << link;
        EXPECT_TRUE(delegate->reportedErrors().empty()) << link;
    }
    std::shared_ptr<kivDiagramm> root;
};

// The link text is made in two stages. Characters with a meaning in a path become named escapes
// and a space becomes an underscore, then the result is percent-encoded. So "a.b c_d" turns into
// "a&dot;b_c&low;d" and, with the ampersands encoded, into "a%26dot;b_c%26low;d". A real
// underscore needs its own escape, since a plain one reads back as a space.
TEST_F(ObjectLinkCard, EscapesNamesTheResolverReadsBack) {
    EXPECT_EQ(kivCardkivURLLinkController::safeLinkString("a/b.c?d_e f\ng"), "a&slash;b&dot;c&quest;d&low;e_f&nl;g");
    // An ampersand in a name stays as it is at this stage; percent-encoding turns it into %26
    // later, as in the "50% & more" case.
    EXPECT_EQ(kivCardkivURLLinkController::safeLinkString("R&D"), "R&D");  // escapes themselves leave "&"

    auto plan = place(root, "Plan", 0, true);
    struct Case {
        std::string name;
        int64_t number;
        // The two differ only for objects with a number: the medium link then takes ".2" directly
        // after the parent, without a slash, while the full link keeps the name.
        std::string medium, full;  // after "plenvio://local/Plan"
    } cases[] = {
        {"a.b c_d", 0, "/a%26dot;b_c%26low;d", "/a%26dot;b_c%26low;d"},
        {"Task", 2, ".2", "/Task"},
        {"50% & more", 0, "/50%25_%26_more", "/50%25_%26_more"},
        {"Über/Straße?", 0, "/%C3%9Cber%26slash;Stra%C3%9Fe%26quest;", "/%C3%9Cber%26slash;Stra%C3%9Fe%26quest;"},
        {"two\nlines", 0, "/two%26nl;lines", "/two%26nl;lines"},
        {"#1 <draft> \"v2\"", 0, "/%231_%3Cdraft%3E_%22v2%22", "/%231_%3Cdraft%3E_%22v2%22"},
        {"semi;colon:at@", 7, ".7", "/semi;colon:at@"},
        {"__init__", 0, "/%26low;%26low;init%26low;%26low;", "/%26low;%26low;init%26low;%26low;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The objects of earlier cases stay in the same diagram, so a new case needs a name and a
        // number that no other case uses; otherwise its link would lead to the older object or
        // change form.
        auto o = place(plan->drillDown(), c.name, c.number);
        auto page = open(o);
        EXPECT_EQ(page->title(), "Link to this object");
        // The short link holds only the id, so neither the name nor the number of the object can
        // affect it.
        EXPECT_EQ(page->shortLink(), "plenvio://local/ID:" + std::to_string(o->kivID()));
        EXPECT_EQ(page->mediumLink(), "plenvio://local/Plan" + c.medium);
        EXPECT_EQ(page->fullLink(), "plenvio://local/Plan" + c.full);
        leadsBack(page->shortLink(), o);
        leadsBack(page->mediumLink(), o);
        leadsBack(page->fullLink(), o);
        closeCard();
    }
}

// A diagram is addressed by the link of the object it drills from plus a closing slash: "ID:n" is
// the object, "ID:n/" the diagram below it. Losing that slash would lead to the object instead.
TEST_F(ObjectLinkCard, DiagramsLinkThroughTheObjectTheyDrillFrom) {
    auto plan = place(root, "Plan", 0, true);
    auto task = place(plan->drillDown(), "Task", 2, true);
    auto page = open(plan->drillDown());
    EXPECT_EQ(page->shortLink(), "plenvio://local/ID:" + std::to_string(plan->kivID()) + "/");
    EXPECT_EQ(page->mediumLink(), "plenvio://local/Plan/");
    EXPECT_EQ(page->fullLink(), "plenvio://local/Plan/");
    for (const auto& link : {page->shortLink(), page->mediumLink(), page->fullLink()}) leadsBack(link, plan->drillDown());
    closeCard();

    page = open(task->drillDown());
    // Number and slash combine: Task has number 2, so its diagram is "Plan.2/" by numbers and
    // "Plan/Task/" by names.
    EXPECT_EQ(page->mediumLink(), "plenvio://local/Plan.2/");
    EXPECT_EQ(page->fullLink(), "plenvio://local/Plan/Task/");
    for (const auto& link : {page->shortLink(), page->mediumLink(), page->fullLink()}) leadsBack(link, task->drillDown());
    closeCard();

    // The root diagram and a card without object have no link; copying copies that text.
    for (const auto& none : {std::static_pointer_cast<kivObject>(root), std::shared_ptr<kivObject>()}) {
        // The cast above gives both list entries one type, so the root diagram and the null object
        // go through the same checks.
        page = open(none);
        const auto model = driver::tableModel(page->tableView());
        ASSERT_EQ(model.size(), 3u);
        for (const auto& s : model) EXPECT_EQ(s.rows[0].text, "No link");
        ASSERT_TRUE(driver::tapRow(page->tableView(), {1, 1}));
        EXPECT_EQ(platform::Pasteboard::general().string(), "No link");
        closeCard();
    }
}

TEST_F(ObjectLinkCard, PathsHoldEveryLevelToTheRoot) {
    // Thirty levels: a path cut at any depth would lead elsewhere, so all are taken.
    std::shared_ptr<kivObject> level = place(root, "L0", 0, true);
    std::string full = "plenvio://local/L0";
    for (int i = 1; i < 30; ++i) {
        // Every level but the last gets a drill-down, because the next one has to be placed inside
        // it; L29 is the end of the path and needs none.
        level = place(level->drillDown(), "L" + std::to_string(i), 0, i < 29);
        full += "/L" + std::to_string(i);
    }
    auto page = open(level);
    EXPECT_EQ(page->fullLink(), full);
    // No level has a number, so the link by numbers falls back to names at each step and equals
    // the full one.
    EXPECT_EQ(page->mediumLink(), full);
    leadsBack(page->fullLink(), level);
    closeCard();

    // Parents that loop (damaged data) never reach the root: no path links, the short one stays.
    auto a = kivObject::createWithName(std::string("A"), platform::Rect{0, 0, 100, 100});
    auto b = kivObject::createWithName(std::string("B"), platform::Rect{0, 0, 100, 100});
    auto da = kivDiagramm::diagrammWithName("DA", platform::Rect{0, 0, 500, 500});
    auto db = kivDiagramm::diagrammWithName("DB", platform::Rect{0, 0, 500, 500});
    da->addObject(a);
    db->addObject(b);
    // Object a lies in da, whose parent is b; b lies in db, whose parent is a. Walking up from a
    // therefore goes a, b, a and so on, and the page must stop by itself.
    da->setParent(b);
    db->setParent(a);
    host->item = a;  // the page alone: other pages of the card walk the parents too
    page = std::make_shared<kivCardkivURLLinkController>(host);
    EXPECT_EQ(page->shortLink(), "plenvio://local/ID:" + std::to_string(a->kivID()));
    EXPECT_EQ(page->mediumLink(), "No link");
    EXPECT_EQ(page->fullLink(), "No link");
    // The loop is taken apart again so that nothing running after the test can walk it.
    da->setParent(nullptr);
    db->setParent(nullptr);
}

TEST_F(ObjectLinkCard, ANumberHeldTwiceGivesWayToTheName) {
    auto plan = place(root, "Plan", 0, true);
    auto first = place(plan->drillDown(), "First", 4);
    auto second = place(plan->drillDown(), "Second", 4);  // as data from elsewhere may hold
    auto page = open(second);
    // The number 4 leads to First, the earlier holder, so a link ".4" for Second would open the
    // wrong object. Only Second gives way; First keeps its number below.
    EXPECT_EQ(page->mediumLink(), "plenvio://local/Plan/Second");
    leadsBack(page->mediumLink(), second);
    closeCard();
    page = open(first);
    EXPECT_EQ(page->mediumLink(), "plenvio://local/Plan.4");
    leadsBack(page->mediumLink(), first);
}

// The resolver reads a name step as the first object of the diagram with that name, ignoring
// case. A level that some earlier object shadows so (or that has no name) opens the path by
// its identifier; links that led back before still read as they did.
TEST_F(ObjectLinkCard, NamesThatCollideOpenThePathByIdentifier) {
    auto plan = place(root, "Plan", 0, true);
    // The order of placing matters: this object comes first and so owns the name "Task" for the
    // resolver, in any case of letters. The two siblings placed after it are the shadowed ones.
    auto first = place(plan->drillDown(), "Task", 0, true);
    auto inCase = place(plan->drillDown(), "task", 0, true);
    auto same = place(plan->drillDown(), "Task", 5);
    auto unnamed = place(plan->drillDown(), "");
    auto inner = place(inCase->drillDown(), "Inner");
    // An identifier step replaces everything before it, so the expected path starts anew at "ID:n"
    // and "Plan" no longer appears in it.
    const auto id = [](const std::shared_ptr<kivObject>& o) { return "plenvio://local/ID:" + std::to_string(o->kivID()); };
    struct Case {
        const char* what;
        std::shared_ptr<kivObject> object;
        std::string medium, full;
    } cases[] = {
        {"the first of the name", first, "plenvio://local/Plan/Task", "plenvio://local/Plan/Task"},
        {"differs only in case", inCase, id(inCase), id(inCase)},
        {"the same name, with a number", same, "plenvio://local/Plan.5", id(same)},
        {"no name", unnamed, id(unnamed), id(unnamed)},
        {"inside a shadowed level", inner, id(inCase) + "/Inner", id(inCase) + "/Inner"},
        {"the drill-down of a shadowed level", inCase->drillDown(), id(inCase) + "/", id(inCase) + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = open(c.object);
        EXPECT_EQ(page->mediumLink(), c.medium);
        EXPECT_EQ(page->fullLink(), c.full);
        leadsBack(page->mediumLink(), c.object);
        leadsBack(page->fullLink(), c.object);
        closeCard();
    }
    // What such a link held before still reads as it did: the first object of the name.
    leadsBack("plenvio://local/Plan/task", first);
    leadsBack("plenvio://local/Plan/TASK/", first->drillDown());
}

// A new object has no row until it is saved: the page saves it, so each link copied from it
// leads back at once and after the next save. A store that refuses the row gives no link that
// would need the id.
TEST_F(ObjectLinkCard, LinksOfANewObjectLeadBackToIt) {
    auto plan = place(root, "Plan", 0, true);
    // This is the earlier sibling that "PACK PARCEL" collides with when case is ignored.
    place(plan->drillDown(), "Pack parcel");
    struct Case {
        const char* what;
        std::string name;
    } cases[] = {{"no name yet", ""}, {"named like an earlier sibling", "PACK PARCEL"}, {"a name of its own", "Ship"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto fresh = kivObject::kivObjectByType(ObjectTypeCommonProcess);
        fresh->setName(c.name);
        fresh->setRect({700, 300, 150, 120});
        plan->drillDown()->addNewObject(fresh);
        // An id of 0 means the object has no row yet. The check makes sure that the id seen after
        // opening comes from the page and not from adding the object.
        ASSERT_EQ(fresh->kivID(), 0u);
        auto page = open(fresh);
        EXPECT_NE(fresh->kivID(), 0u);
        // The sections are the short, medium and full link, and row 1 of each is its copy row.
        for (long section = 0; section < 3; ++section) {
            ASSERT_TRUE(driver::tapRow(page->tableView(), {section, 1}));
            const auto copied = platform::Pasteboard::general().string().value_or("");
            leadsBack(copied, fresh);
            // Saving between the two lookups shows that the copied link does not depend on the
            // unsaved state: the id or number it holds must stay the same.
            kivDiagramm::saveDiagramms();
            leadsBack(copied, fresh);
        }
        closeCard();
    }

    // The trigger aborts every insert into the object table, so the page's attempt to save fails
    // and the object keeps id 0.
    coretest::exec(delegate->database(),
                   "CREATE TRIGGER refuse BEFORE INSERT ON kiv_object BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto unsaved = kivObject::kivObjectByType(ObjectTypeCommonProcess);
    unsaved->setRect({700, 600, 150, 120});
    plan->drillDown()->addNewObject(unsaved);
    auto page = open(unsaved);
    EXPECT_EQ(unsaved->kivID(), 0u);
    EXPECT_EQ(page->shortLink(), "No link");
    EXPECT_EQ(page->fullLink(), "No link");
    leadsBack(page->mediumLink(), unsaved);  // its list number singles it out
    closeCard();
    // Dropped again so that later inserts into this store are not refused.
    coretest::exec(delegate->database(), "DROP TRIGGER refuse");
}

TEST_F(ObjectLinkCard, CopyRowsPutTheLinkOnThePasteboard) {
    auto plan = place(root, "Plan", 3);
    auto page = open(plan);
    const auto model = driver::tableModel(page->tableView());
    EXPECT_EQ(model[0].rows[1].text, "Copy short link");
    EXPECT_EQ(model[1].rows[1].text, "Copy link by numbers");
    EXPECT_EQ(model[2].rows[1].text, "Copy link by names");
    EXPECT_EQ(model[0].rows[0].height, 45);
    EXPECT_EQ(model[1].rows[0].height, 70);
    // Reads the copy rows anew at each call, since the checkmark moves to the row tapped last and
    // leaves the one before.
    auto checks = [&] {
        std::vector<bool> out;
        for (long s = 0; s < 3; ++s) out.push_back(driver::rowModel(page->tableView(), {s, 1})->accessory == AccessoryType::Checkmark);
        return out;
    };
    ASSERT_TRUE(driver::tapRow(page->tableView(), {1, 1}));
    // For an object of the root diagram the number follows "local" directly, with no slash
    // between.
    EXPECT_EQ(platform::Pasteboard::general().string(), "plenvio://local.3");
    ASSERT_TRUE(driver::tapRow(page->tableView(), {2, 1}));
    EXPECT_EQ(platform::Pasteboard::general().string(), "plenvio://local/Plan");
    EXPECT_EQ(checks(), (std::vector<bool>{false, false, true}));
    ASSERT_TRUE(driver::tapRow(page->tableView(), {1, 0}));  // the link itself copies nothing
    EXPECT_EQ(platform::Pasteboard::general().string(), "plenvio://local/Plan");
    // Copying does not change the object, so the host must hear nothing.
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(ObjectLinkCard, LooksOnTheTabletAndPhone) {
    auto plan = place(root, "Plan", 0, true);
    // With both a number and a name of several words, the three links in the picture all differ.
    auto o = place(plan->drillDown(), "Pour the foundation", 2);
    open(o);
    uitest::compareWithReference("card-object-link-tablet.png");
    closeCard();
    open(o, Idiom::Phone);
    uitest::compareWithReference("card-object-link-phone.png");
}

// ---- external link ----

class ExternalLinkCard : public LaunchedCardPageTest {
protected:
    // Keeps the page in the fixture; the helpers below read it from there, so a test has to call
    // this first.
    std::shared_ptr<kivCardParmLinkController> open(const std::shared_ptr<kivObject>& obj, Idiom idiom = Idiom::Tablet) {
        page = show<kivCardParmLinkController>(obj, idiom);
        return page;
    }
    // Asks the page for its view at each call, so no reference is held across a refill or a new
    // page.
    platform::ui::TextView& titleView() { return *page->linkTitleView(); }
    platform::ui::TextView& refView() { return *page->linkRefView(); }
    // Empties the view and types `text`, one keystroke at a time.
    void retype(platform::ui::TextView& view, const std::string& text) {
        // Typing nothing only moves the focus into the view. The key presses that follow name no
        // target and go to whatever has the focus. Select-all then lets a single Backspace empty
        // the view.
        ASSERT_TRUE(driver::typeInto(view, ""));
        ASSERT_TRUE(driver::pressShortcut('a'));
        ASSERT_TRUE(driver::pressKey(platform::ui::Key::Backspace));
        if (!text.empty()) {
            ASSERT_TRUE(driver::typeText(text));
        }
    }
    void testLink() { ASSERT_TRUE(driver::tapRow(page->tableView(), {kivCardParmLinkController::SectionTest, 0})); }
    // Lies in the launched root diagram and starts with both a title and a reference, so that
    // clearing and replacing them can be seen.
    std::shared_ptr<kivObject> item() {
        auto o = coretest::LaunchedStore::add(delegate->rootDiagramm(), "Supplier");
        o->setLinkTitle(std::string("Catalogue"));
        o->setLinkRef(std::string("https://example.com/catalogue"));
        return o;
    }
    std::shared_ptr<kivCardParmLinkController> page;
};

TEST_F(ExternalLinkCard, TypingWritesAtOnceAndReportsOnceAfterAPause) {
    auto o = item();
    open(o);
    EXPECT_EQ(page->title(), "External link");
    EXPECT_EQ(titleView().text(), "Catalogue");
    EXPECT_EQ(refView().text(), "https://example.com/catalogue");
    const auto model = driver::tableModel(page->tableView());
    EXPECT_EQ(model[0].header, "Link display title");
    EXPECT_EQ(model[1].header, "Link reference (URL)");
    EXPECT_EQ(model[2].rows[0].text, "Test link");

    auto& loop = platform::RunLoop::main();
    ASSERT_TRUE(driver::typeInto(titleView(), ""));
    host->calls.clear();
    // Each keystroke restarts the wait. After the loop 0.9 s have passed since the first key but
    // only 0.3 s since the last, and nothing may have been reported.
    for (const char* key : {" ", "2", "7"}) {
        ASSERT_TRUE(driver::typeText(key));
        loop.advance(0.3);
    }
    EXPECT_EQ(o->linkTitle(), "Catalogue 27");  // the object holds every keystroke
    EXPECT_TRUE(o->isNeedSave());
    EXPECT_EQ(host->count("objectChanged"), 0);
    // Now 0.71 s after the last keystroke, so the wait has run out and the three keys give one
    // report.
    loop.advance(0.41);
    EXPECT_EQ(host->count("objectChanged"), 1);
    loop.advance(5);
    EXPECT_EQ(host->count("objectChanged"), 1);

    // Cleared: no title at all, never an empty one.
    retype(titleView(), "");
    EXPECT_EQ(o->linkTitle(), std::nullopt);

    // A refill keeps the view being typed in.
    auto* before = page->linkTitleView().get();
    // A new text view in the refilled cell would lose the focus and the caret in the middle of
    // typing, so the same view has to be moved into the current cell.
    page->tableView().reloadData();
    driver::settle();
    EXPECT_EQ(page->linkTitleView().get(), before);
    EXPECT_EQ(before->superview(), &page->tableView().cellForRow({0, 0})->contentView());

    // Leaving 0.2 s after a keystroke reports at once, and only once.
    retype(refView(), "x");
    // 0.2 s is shorter than the wait, so a report is still pending when the page is left. Leaving
    // must send it and also cancel the timer, which the later advance of 2 s checks.
    loop.advance(0.2);
    host->calls.clear();
    ASSERT_TRUE(driver::tapBackButton());
    EXPECT_EQ(host->count("objectChanged"), 1);
    loop.advance(2);
    EXPECT_EQ(host->count("objectChanged"), 1);
    d->hierarchySave();
    delegate->rootDiagramm()->hierarchySave();
    EXPECT_EQ(kivObject::loadByID(o->kivID())->linkRef(), "x");
}

TEST_F(ExternalLinkCard, TestingOpensOnlyTheAllowedSchemes) {
    struct Case {
        const char* typed;
        const char* stored;   // the reference after the test
        bool opened;
    } cases[] = {
        {"example.com/prices", "http://example.com/prices", true},  // no colon: http:// in front
        {"https://example.com/a?b=c", "https://example.com/a?b=c", true},
        {"mailto:sales@example.com", "mailto:sales@example.com", true},
        {"Plenvio://local/ID:5", "Plenvio://local/ID:5", true},  // the scheme in any case
        {"javascript:alert(1)", "javascript:alert(1)", false},
        {"ftp://example.com/file", "ftp://example.com/file", false},
        {"smb://server/share", "smb://server/share", false},
    };
    platform::Opener::setOwnScheme(AppDelegate_Base::kAppScheme);
    auto o = item();
    open(o);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        retype(refView(), c.typed);
        // The opener's record grows over the cases, so each one compares with the count before its
        // own tap.
        const auto before = platform::Opener::recorded().size();
        delegate->clearReportedErrors();
        host->calls.clear();
        testLink();
        EXPECT_EQ(o->linkRef(), c.stored);
        EXPECT_EQ(refView().text(), c.typed);  // the view keeps what was typed
        // Typing left a delayed report pending and the test tap reports as well; together they
        // must reach the host as one.
        EXPECT_EQ(host->count("objectChanged"), 1);
        const auto recorded = platform::Opener::recorded();
        if (c.opened) {
            ASSERT_EQ(recorded.size(), before + 1);
            EXPECT_EQ(recorded.back(), c.stored);
            EXPECT_TRUE(delegate->reportedErrors().empty());
        } else {
            EXPECT_EQ(recorded.size(), before);
            // The count is asserted before the first entry is read, as an empty list has none. In
            // the next line rfind from position 0 tests that the message begins with this text.
            ASSERT_EQ(delegate->reportedErrors().size(), 1u);
            EXPECT_EQ(delegate->reportedErrors()[0].rfind("The link was not opened: ", 0), 0u);
        }
    }
}

TEST_F(ExternalLinkCard, WithoutAnObjectNothingIsWritten) {
    open(nullptr);
    EXPECT_EQ(titleView().text(), "");
    retype(titleView(), "abc");
    // With no object to write to, typing must not start the delayed report either.
    EXPECT_FALSE(page->hasPendingUpdate());
    host->calls.clear();
    const auto before = platform::Opener::recorded().size();
    testLink();
    // The tap on the test row still tells the host once, though there is no reference to open.
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
    EXPECT_EQ(platform::Opener::recorded().size(), before);
}

TEST_F(ExternalLinkCard, LooksOnTheTabletAndPhone) {
    auto o = item();
    open(o);
    uitest::compareWithReference("card-external-link-tablet.png");
    closeCard();
    open(o, Idiom::Phone);
    uitest::compareWithReference("card-external-link-phone.png");
}

}  // namespace
