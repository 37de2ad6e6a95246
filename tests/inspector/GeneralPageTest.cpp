// The General page: its sections and rows by object type, the name and description rows,
// the versions rows, and its actions - typing, decision options, versions, switches, comment
// styles, layers, the list screen's picks (proxy master, folder move) - each checked in the
// model and the store, with undo, and what a locked diagram refuses. A few screenshots.
#include <gtest/gtest.h>

#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivFolderVersion.h"
#include "execution/kivProxy.h"
#include "execution/kivTrigger.h"
#include "inspector/kivCardDecisionStepController.h"
#include "inspector/kivGeneralPageDelegate.h"
#include "inspector/kivInspectorController.h"
#include "navigation/kivListController.h"
#include "objects/kivComment.h"
#include "objects/kivFolder.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/inspector/InspectorTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using inspectortest::CardScreen;
using inspectortest::RecordingHost;
using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;
using platform::ui::Idiom;
using platform::ui::IndexPath;
namespace driver = platform::ui::driver;

namespace {

// Fixture that opens the whole inspector card on one object. Tests act through the table as a user
// does, or call the page directly, and then look at the object, the store, the host's recorded
// calls and its undo manager.
class GeneralPage : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The card opens on the default page, so this makes it General; open() checks that it took
        // effect.
        kivInspectorController::setDefaultPageTag(InspectorPageGeneral);
        d = kivDiagramm::diagrammWithName("Plan", platform::Rect{0, 0, 2000, 2000});
        host = std::make_shared<RecordingHost>();
        host->shown = d;
        host->undo = std::make_unique<platform::UndoManager>();
        // Keeps changes made within one turn of the loop as separate undo steps. The diagram
        // switches test relies on it: it makes two changes and undoes them one at a time.
        host->undo->setGroupsByEvent(false);
    }
    // Puts the object into the diagram `in`, or into d when none is given. It is not saved here,
    // so tests that read the store or pick an object by its id save first.
    std::shared_ptr<kivObject> add(int32_t type, const std::string& name, std::shared_ptr<kivDiagramm> in = nullptr) {
        auto o = kivObject::kivObjectByType(type);
        o->initWithName(name, platform::Rect{400, 300, 150, 100});
        o->setKivType(type);
        (in ? in : d)->addObject(o);
        return o;
    }
    kivGeneralPageDelegate& open(const std::shared_ptr<kivObject>& obj, Idiom idiom = Idiom::Tablet,
                                 bool editing = false) {
        // The item and the modal flag are set on the host before the card is made. `inspector` is
        // a plain pointer to the card's first controller and lives no longer than the card keeps
        // it. A test that opens again closes the screen first.
        host->item = obj;
        screen = std::make_unique<CardScreen>(idiom);
        host->modal = idiom == Idiom::Phone;
        card = std::make_shared<kivCardController>(host);
        screen->open(card);
        inspector = dynamic_cast<kivInspectorController*>(card->viewControllers().front().get());
        EXPECT_EQ(inspector->currentPageTag(), InspectorPageGeneral);
        if (editing) inspector->startEdit();
        return page();
    }
    // The cast is not checked for null, so the General page must be the current one. Fetch the
    // page anew after another open() instead of keeping the reference.
    kivGeneralPageDelegate& page() { return *std::dynamic_pointer_cast<kivGeneralPageDelegate>(inspector->pageDelegate()); }
    platform::ui::TableView& table() { return *inspector->tableView(); }
    // Read from the table, not from the page's model, so the result is what the table has loaded
    // so far. A missing header is nullopt, which differs from an empty text.
    std::vector<std::optional<std::string>> headers() {
        std::vector<std::optional<std::string>> out;
        for (const auto& s : driver::tableModel(table())) out.push_back(s.header);
        return out;
    }
    std::vector<std::size_t> rowCounts() {
        std::vector<std::size_t> out;
        for (const auto& s : driver::tableModel(table())) out.push_back(s.rows.size());
        return out;
    }
    std::vector<std::string> texts(long section) {
        std::vector<std::string> out;
        const auto model = driver::tableModel(table());
        for (const auto& r : model[static_cast<std::size_t>(section)].rows) out.push_back(r.text);
        return out;
    }
    driver::RowModel row(long section, long r) { return *driver::rowModel(table(), {section, r}); }
    void TearDown() override {
        // The screen may be missing if a test ends before open(). It is closed first, then card
        // and screen are let go before the base fixture is torn down.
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

using Headers = std::vector<std::optional<std::string>>;
using Counts = std::vector<std::size_t>;
const std::optional<std::string> kNone;

TEST_F(GeneralPage, SectionsAndRowCountsByType) {
    struct Case {
        int32_t type;
        Headers headers;
        Counts rows;
    };
    const std::string nd = "Name & Description";
    // Each type begins with an untitled section of two rows and the name section. A time buffer
    // keeps a third section with neither title nor rows, so its score still comes at index 3.
    const std::vector<Case> cases{
        {ObjectTypeCommonProcess, {kNone, nd, "Drill-down diagram", "Diagram score, %"}, {2, 2, 1, 1}},
        {ObjectTypeComment, {kNone, nd, "Comment style"}, {2, 2, 1}},
        {ObjectTypeDecisionPoint, {kNone, nd, "Decision options", "Diagram score, %"}, {2, 2, 3, 1}},
        {ObjectTypeTrigger, {kNone, nd, "Trigger options", "Diagram score, %"}, {2, 2, 1, 1}},
        {ObjectTypeProxy, {kNone, nd, "Proxy options", "Diagram score, %"}, {2, 2, 1, 1}},
        {ObjectTypeGroup, {kNone, nd, "Group options"}, {2, 2, 2}},
        {ObjectTypeTimeBuffer, {kNone, nd, kNone, "Diagram score, %"}, {2, 2, 0, 1}},
        {ObjectTypeFolder, {kNone, nd, "Drill-down diagram", "Folder options", "Diagram score, %"}, {2, 2, 1, 4, 1}},
    };
    for (const auto& c : cases) {
        auto obj = add(c.type, "Item");
        if (c.type == ObjectTypeDecisionPoint) obj->setAltCount(2);
        open(obj);
        EXPECT_EQ(headers(), c.headers) << c.type;
        EXPECT_EQ(rowCounts(), c.rows) << c.type;
        // A type without a score section gets 0 from sectionOfType(), the same number as the first
        // section. For the others the score comes last, at index 4 for a folder.
        EXPECT_EQ(page().sectionOfType(kivGeneralPageDelegate::SectionScore),
                  c.type == ObjectTypeComment || c.type == ObjectTypeGroup ? 0 : static_cast<long>(c.rows.size()) - 1);
        screen->close();
    }
    // The diagram itself, outside a folder: no versions section, also while editing.
    open(d, Idiom::Tablet, true);
    EXPECT_EQ(headers(), (Headers{kNone, nd, "Diagram options"}));
    EXPECT_EQ(rowCounts(), (Counts{2, 2, 6}));
    EXPECT_EQ(row(2, 3).height, kivGeneralPageDelegate::kSeparatorHeight);
    screen->close();

    // Without an object: five empty sections of kind 6.
    host->item = nullptr;
    // This page has no inspector either, so it has to build its model from nothing.
    kivGeneralPageDelegate alone{std::weak_ptr<kivInspectorController>()};
    EXPECT_EQ(alone.model().size(), 5u);
    EXPECT_EQ(alone.sectionTypeFor(0), kivGeneralPageDelegate::SectionNone);
}

TEST_F(GeneralPage, LayersComeBetweenDrillDownAndScore) {
    std::vector<std::shared_ptr<kivDiagramLayer>> layers;
    for (const char* name : {"Base", "Sketch", "Notes"}) {
        auto l = kivDiagramLayer::create();
        l->setName(std::string(name));
        layers.push_back(l);
    }
    d->setKivLayers(layers);
    // The pictures follow the place relative to the active layer: with layer 1 active, layer 0
    // gets the "Up" picture, layer 1 the active one and layer 2 the "Down" one.
    d->setActiveLayer(1);
    auto obj = add(ObjectTypeCommonProcess, "Pack");
    obj->addToLayer(0);
    open(obj);
    EXPECT_EQ(headers(), (Headers{kNone, "Name & Description", "Drill-down diagram", "Diagram layers",
                                  "Diagram score, %"}));
    EXPECT_EQ(texts(3), (std::vector<std::string>{"Base", "Sketch", "Notes"}));
    EXPECT_EQ(row(3, 0).accessory, AccessoryType::Checkmark);  // a new object is on the base layer
    EXPECT_EQ(row(3, 1).accessory, AccessoryType::None);
    const auto m = page().model();
    EXPECT_EQ(m[3].rows[0].image, "dveLayerUp.png");
    EXPECT_EQ(m[3].rows[1].image, "dveLayerActive.png");
    EXPECT_EQ(m[3].rows[2].image, "dveLayerDown.png");

    // A tap puts the object on the layer; the host hears of it; undo takes it off again.
    ASSERT_TRUE(driver::tapRow(table(), {3, 2}));
    EXPECT_TRUE(obj->isInLayer(2));
    EXPECT_EQ(host->count("layersDidChanged"), 1);
    EXPECT_EQ(row(3, 2).accessory, AccessoryType::Checkmark);
    host->undo->undo();
    EXPECT_FALSE(obj->isInLayer(2));

    // Inside a locked diagram a tap changes nothing.
    d->setIsHiddenOrLocked(true);
    screen->close();
    open(obj);
    driver::tapRow(table(), {3, 2});
    EXPECT_FALSE(obj->isInLayer(2));
    // Still 1 after both the undo and the refused tap, so neither of them calls layersDidChanged
    // on the host.
    EXPECT_EQ(host->count("layersDidChanged"), 1);
}

TEST_F(GeneralPage, NameAndDescriptionRows) {
    auto obj = add(ObjectTypeCommonProcess, std::string(60, 'n'));
    obj->setDescription(std::string(2000, 'd'));
    open(obj);
    // The line counts and heights below hold only for this width, hence the assertion.
    ASSERT_DOUBLE_EQ(inspector->view()->bounds().width, 400);
    EXPECT_EQ(page().numberOfLinesFor(kivGeneralPageDelegate::kNameLines), 3);  // 60 * 14 / 380 + 1
    // 64 fits the same rule with 12 in place of 14: 2000 * 12 / 380 is 63 whole lines, plus 1.
    EXPECT_EQ(page().numberOfLinesFor(kivGeneralPageDelegate::kDescriptionLines), 64);
    // An index that is neither the name's nor the description's gets 2 lines.
    EXPECT_EQ(page().numberOfLinesFor(7), 2);
    // The heights fit 14 plus 20 for each name line or 16 for each description line: 14 + 3 * 20 =
    // 74 and 14 + 64 * 16 = 1038. The absent name further down has 34, which is one line.
    EXPECT_DOUBLE_EQ(row(1, 0).height, 74);
    EXPECT_DOUBLE_EQ(row(1, 1).height, 1038);
    EXPECT_EQ(row(1, 0).fontSize, 18);
    inspector->startEdit();
    EXPECT_DOUBLE_EQ(row(1, 0).height, 114);
    EXPECT_DOUBLE_EQ(row(1, 1).height, 300);
    ASSERT_TRUE(page().nameEdit());
    EXPECT_EQ(page().nameEdit()->text(), std::string(60, 'n'));
    inspector->cancelEdited();
    // The name editor goes with editing mode: cancelEdited() here and saveEdited() in the next
    // test both leave nameEdit() null.
    EXPECT_FALSE(page().nameEdit());

    // An absent name and description show their grey placeholders.
    auto bare = add(ObjectTypeCommonProcess, "x");
    bare->setName(std::nullopt);
    screen->close();
    open(bare);
    if (table().isEditing()) inspector->cancelEdited();  // an unnamed object's card opens editing
    EXPECT_EQ(texts(1), (std::vector<std::string>{"Name", "Description"}));
    EXPECT_DOUBLE_EQ(row(1, 0).height, 34);
}

TEST_F(GeneralPage, TypingWritesAtOnceReportsOnceAndUndoesInOneStep) {
    auto obj = add(ObjectTypeCommonProcess, "Pack");
    d->save();
    open(obj, Idiom::Tablet, true);
    ASSERT_TRUE(page().nameEdit());
    ASSERT_TRUE(driver::typeInto(*page().nameEdit(), "ed"));
    EXPECT_EQ(obj->name(), "Packed");  // written at every keystroke
    EXPECT_TRUE(obj->isNeedSave());
    EXPECT_EQ(host->count("objectChanged"), 0);
    platform::RunLoop::main().advance(0.8);
    EXPECT_EQ(host->count("objectChanged"), 1);  // one delayed report

    // Ends the editing with the typing as one undo step: a single undo goes from "Packed" to
    // "Pack", past both typed letters.
    inspector->saveEdited();
    EXPECT_FALSE(page().nameEdit());
    EXPECT_EQ(texts(1)[0], "Packed");
    obj->save();
    EXPECT_EQ(coretest::text(db(), "SELECT name FROM kiv_object WHERE object_id=" + std::to_string(obj->kivID())),
              "Packed");
    ASSERT_TRUE(host->undo->canUndo());
    host->undo->undo();
    EXPECT_EQ(obj->name(), "Pack");
    host->undo->redo();
    EXPECT_EQ(obj->name(), "Packed");
}

TEST_F(GeneralPage, TheNumberShowsTheOutlineOfItsParents) {
    // Each object sits in the drill-down diagram of the one above and has its own list order; the
    // number joins these orders from the outside in: 1, 2, 3. A drill-down has to be added before
    // an object can be put into it.
    auto a = add(ObjectTypeCommonProcess, "A");
    a->setListOrderDirect(1);
    a->addDrillDownUsing(0);
    auto b = add(ObjectTypeCommonProcess, "B", a->drillDown());
    b->setListOrderDirect(2);
    b->addDrillDownUsing(0);
    auto c = add(ObjectTypeCommonProcess, "C", b->drillDown());
    c->setListOrderDirect(3);
    open(c);
    EXPECT_EQ(row(0, 1).detail, "1.2.3");
    EXPECT_EQ(row(0, 0).height, 70);
    screen->close();
    auto top = add(ObjectTypeCommonProcess, "Top");
    open(top);
    // "Top" lies straight in d and no list order is set for it, so "#" stands in for the number.
    EXPECT_EQ(row(0, 1).detail, "#");
}

// ---- decision options ----

class DecisionOptions : public GeneralPage {
protected:
    // Three of the four option texts are set and D is left out. Saving at the end lets the tests
    // take a later need-save flag as the work of the page.
    void SetUp() override {
        GeneralPage::SetUp();
        decision = add(ObjectTypeDecisionPoint, "Ready?");
        decision->setAltCount(3);
        decision->setStringA(std::string("one"));
        decision->setStringB(std::string("two"));
        decision->setStringC(std::string("three"));
        d->save();
    }
    // Gives four texts whatever the count, with an empty one for an option that has none, so the
    // tests also see what became of the places beyond altCount().
    std::vector<std::string> options() {
        auto t = kivGeneralPageDelegate::optionTexts(*decision);
        return {t.begin(), t.end()};
    }
    std::shared_ptr<kivObject> decision;
};

TEST_F(DecisionOptions, RowsAndDelete) {
    open(decision, Idiom::Tablet, true);
    // The count stands in row 0 of this section, so option A is row 1, B row 2 and C row 3; the
    // row numbers in these tests follow from that.
    const long s = page().sectionOfType(kivGeneralPageDelegate::SectionTypeOptions);
    EXPECT_EQ(texts(s), (std::vector<std::string>{"Number of options", "A:", "B:", "C:"}));
    EXPECT_EQ(row(s, 0).detail, "3");
    EXPECT_EQ(row(s, 2).detail, "two");
    EXPECT_EQ(row(s, 1).editingStyle, CellEditingStyle::Delete);
    EXPECT_EQ(row(s, 0).editingStyle, CellEditingStyle::None);

    // Deleting B moves C up and leaves two options, in the store too.
    ASSERT_TRUE(driver::tapEditingControl(table(), {s, 2}));
    ASSERT_TRUE(driver::tapDeleteButton(table(), {s, 2}));
    EXPECT_EQ(options(), (std::vector<std::string>{"one", "three", "", ""}));
    EXPECT_EQ(decision->altCount(), 2u);
    EXPECT_EQ(host->count("objectChanged"), 1);
    decision->save();
    const auto id = std::to_string(decision->kivID());
    EXPECT_EQ(coretest::text(db(), "SELECT string_b FROM kiv_object WHERE object_id=" + id), "three");
    // With two options no delete is offered.
    EXPECT_EQ(row(s, 1).editingStyle, CellEditingStyle::None);
    // Calls the page past the table, which no longer offers a delete: the page itself refuses to
    // go below two options.
    page().commitEditingStyle(table(), CellEditingStyle::Delete, {s, 1});
    EXPECT_EQ(decision->altCount(), 2u);

    // One undo brings back both the texts and the count, and the refused delete left no step of
    // its own.
    host->undo->undo();
    EXPECT_EQ(options(), (std::vector<std::string>{"one", "two", "three", ""}));
    EXPECT_EQ(decision->altCount(), 3u);
    EXPECT_EQ(texts(s).size(), 4u);
}

TEST_F(DecisionOptions, DeletingAnEmptyFirstOption) {
    decision->setStringA(std::nullopt);
    open(decision, Idiom::Tablet, true);
    // An option without a text still counts as an option: deleting row 1 moves "two" and "three"
    // up one place.
    page().commitEditingStyle(table(), CellEditingStyle::Delete, {page().sectionOfType(2), 1});
    EXPECT_EQ(options(), (std::vector<std::string>{"two", "three", "", ""}));
}

TEST_F(DecisionOptions, MovesStayAmongTheOptions) {
    open(decision, Idiom::Tablet, true);
    const long s = page().sectionOfType(kivGeneralPageDelegate::SectionTypeOptions);
    table().scrollToRow({s, 3}, platform::ui::TableScrollPosition::Bottom, false);
    EXPECT_TRUE(page().canMoveRow(table(), {s, 3}));
    EXPECT_FALSE(page().canMoveRow(table(), {s, 0}));
    // Onto "Number of options" lands on row 1; below the section on the last option.
    EXPECT_EQ(page().targetIndexPathForMove(table(), {s, 3}, {s, 0}), (IndexPath{s, 1}));
    // Targets outside the options are pulled to the nearest one: too low gives row 3, a section
    // above gives row 1.
    EXPECT_EQ(page().targetIndexPathForMove(table(), {s, 1}, {s + 1, 0}), (IndexPath{s, 3}));
    EXPECT_EQ(page().targetIndexPathForMove(table(), {s, 1}, {0, 1}), (IndexPath{s, 1}));

    ASSERT_EQ(table().moveRowByUser({s, 3}, {s, 0}), (IndexPath{s, 1}));
    EXPECT_EQ(options(), (std::vector<std::string>{"three", "one", "two", ""}));
    // After the drop the moved row first reads "#:" in place of a letter; reloading the section
    // gives it the letter of its new place, "A:".
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(table().cellForRow({s, 1}));
    EXPECT_EQ(table().cellForRow({s, 1})->textLabel().text(), "#:");
    table().reloadSections({s});
    EXPECT_EQ(table().cellForRow({s, 1})->textLabel().text(), "A:");
    EXPECT_TRUE(decision->isNeedSave());
    EXPECT_EQ(host->count("objectChanged"), 1);
    host->undo->undo();
    EXPECT_EQ(options(), (std::vector<std::string>{"one", "two", "three", ""}));
}

TEST_F(DecisionOptions, ATapOpensTheDecisionCardAndALockedDiagramRefusesEdits) {
    open(decision);
    ASSERT_TRUE(driver::tapRow(table(), {page().sectionOfType(2), 0}));
    EXPECT_TRUE(driver::findController<kivCardDecisionStepController>());
    screen->close();

    d->setIsHiddenOrLocked(true);
    open(decision);
    EXPECT_FALSE(inspector->isCanEdit());
    const long s = page().sectionOfType(2);
    // Both edits are tried directly, without entering editing mode. Texts and count stay as they
    // are, and the refused edits leave no undo step behind.
    page().commitEditingStyle(table(), CellEditingStyle::Delete, {s, 1});
    table().moveRowByUser({s, 3}, {s, 1});
    EXPECT_EQ(options(), (std::vector<std::string>{"one", "two", "three", ""}));
    EXPECT_EQ(decision->altCount(), 3u);
    EXPECT_FALSE(host->undo->canUndo());
}

// ---- folders and versions ----

class FolderVersions : public GeneralPage {
protected:
    void SetUp() override {
        GeneralPage::SetUp();
        folder = std::dynamic_pointer_cast<kivFolder>(add(ObjectTypeFolder, "Projects"));
        folder->addDrillDownUsing(0);
        contents = folder->drillDown();
        contents->setName(std::string("Current"));
        d->hierarchySave();
        contents->setIsNeedSave(true);
        d->hierarchySave();
    }
    // Adds `count` versions after the original, which keeps index 0, so the new ones are named at
    // 1 and 2. The count must be at least 1, since index 1 is named without a check. A failed
    // assertion leaves only this helper, and the calling test goes on.
    void takeVersions(int count) {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(folder->addVersion());
        (*folder->versions())[1]->setName(std::string("Second"));
        if (count > 1) (*folder->versions())[2]->setName(std::string("Third"));
    }
    long versions() { return page().sectionOfType(kivGeneralPageDelegate::SectionDrillDown); }
    std::shared_ptr<kivFolder> folder;
    std::shared_ptr<kivDiagramm> contents;
};

TEST_F(FolderVersions, RowsOfAFolderAndOfItsDiagram) {
    open(folder);
    // Version 0, the original, is in row 0, the title "Versions" in row 1, and version n from 1 on
    // in row n + 1. "Add folder version" follows them in editing mode. With a single version the
    // title shows only while editing.
    const long s = versions();
    EXPECT_EQ(s, 2);
    EXPECT_EQ(texts(s), (std::vector<std::string>{"Current", "", "Show thumbnail"}));
    inspector->startEdit();
    EXPECT_EQ(texts(s), (std::vector<std::string>{"Current", "Versions", "Add folder version", "", "Show thumbnail"}));
    EXPECT_DOUBLE_EQ(row(s, 1).height, kivGeneralPageDelegate::kVersionsTitleHeight);
    inspector->cancelEdited();

    takeVersions(2);  // the original and two more
    // The versions were added to the folder directly, so the table has to be told to load its rows
    // again.
    table().reloadData();
    EXPECT_EQ(texts(s), (std::vector<std::string>{"Current", "Versions", "Second", "Third", "", "Show thumbnail"}));
    EXPECT_EQ(row(s, 0).detail, "Original version");
    EXPECT_EQ(row(s, 2).accessory, AccessoryType::DetailDisclosureButton);
    EXPECT_DOUBLE_EQ(row(s, 4).height, kivGeneralPageDelegate::kSeparatorHeight);
    inspector->startEdit();
    EXPECT_EQ(texts(s)[4], "Add folder version");
    EXPECT_EQ(row(s, 4).editingStyle, CellEditingStyle::Insert);
    EXPECT_EQ(row(s, 2).editingStyle, CellEditingStyle::Delete);
    inspector->cancelEdited();
    screen->close();

    // The diagram of the second version: the first four rows, its own row checked.
    auto second = (*folder->versions())[1]->diagramm();
    ASSERT_TRUE(second);
    host->shown = second;
    open(second, Idiom::Tablet, true);
    EXPECT_EQ(headers()[static_cast<std::size_t>(versions())], "Diagram versions");
    EXPECT_EQ(texts(versions()), (std::vector<std::string>{"Current", "Versions", "Second", "Third", "Add folder version"}));
    EXPECT_EQ(row(versions(), 2).accessory, AccessoryType::Checkmark);
    // The version whose own diagram is being inspected cannot be deleted from its card, while
    // "Third" can.
    EXPECT_EQ(row(versions(), 2).editingStyle, CellEditingStyle::None);
    EXPECT_EQ(row(versions(), 3).editingStyle, CellEditingStyle::Delete);
}

TEST_F(FolderVersions, AddingAndMovingVersions) {
    takeVersions(1);
    open(folder, Idiom::Tablet, true);
    const long s = versions();
    // "Add folder version" sits after the two versions.
    ASSERT_EQ(texts(s)[3], "Add folder version");
    ASSERT_TRUE(driver::tapRow(table(), {s, 3}));
    ASSERT_EQ(folder->versions()->size(), 3u);
    // The store keeps one row of link_type 2 for each version: three here, and two after a delete
    // in the next test.
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=2"), 3);
    EXPECT_EQ(texts(s).size(), 7u);

    // A version dropped on the "Versions" title becomes version 0, the folder's diagram.
    auto third = (*folder->versions())[2];
    EXPECT_EQ(page().targetIndexPathForMove(table(), {s, 3}, {s, 1}), (IndexPath{s, 0}));
    // A drop below the versions lands on the last one, row 3; a drop in a section above lands on
    // row 0.
    EXPECT_EQ(page().targetIndexPathForMove(table(), {s, 3}, {s, 9}), (IndexPath{s, 3}));
    EXPECT_EQ(page().targetIndexPathForMove(table(), {s, 3}, {0, 0}), (IndexPath{s, 0}));
    ASSERT_EQ(table().moveRowByUser({s, 3}, {s, 1}), (IndexPath{s, 0}));
    EXPECT_EQ((*folder->versions())[0], third);
    EXPECT_EQ(folder->drillDown(), third->diagramm());
    EXPECT_EQ(host->count("objectChanged"), 1);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(texts(s)[1], "Versions");
    host->undo->undo();
    EXPECT_EQ((*folder->versions())[2], third);
    EXPECT_EQ(folder->drillDown(), contents);
}

TEST_F(FolderVersions, DeletingAVersionAndTheDrillDown) {
    takeVersions(2);
    open(folder, Idiom::Tablet, true);
    const long s = versions();
    // Held by pointer because its place changes: it is version 2 now, version 1 after the first
    // delete, and the folder's own version after the second.
    const auto third = (*folder->versions())[2];
    ASSERT_TRUE(driver::tapEditingControl(table(), {s, 2}));
    ASSERT_TRUE(driver::tapDeleteButton(table(), {s, 2}));
    ASSERT_EQ(folder->versions()->size(), 2u);
    EXPECT_EQ((*folder->versions())[1], third);
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=2"), 2);
    EXPECT_EQ(texts(s)[2], "Third");

    // Deleting row 0 hands the folder to its next version.
    page().commitEditingStyle(table(), CellEditingStyle::Delete, {s, 0});
    EXPECT_EQ(folder->drillDown(), third->diagramm());
}

TEST_F(FolderVersions, AFolderIsNotMovedIntoItsOwnDiagrams) {
    // Two diagrams lie inside the folder: its own, and the drill-down of "Inner" one level deeper.
    // Both must be refused, since the folder would end up inside itself.
    auto inner = add(ObjectTypeCommonProcess, "Inner", contents);
    inner->addDrillDownUsing(0);
    d->hierarchySave();
    auto other = add(ObjectTypeCommonProcess, "Other");
    other->addDrillDownUsing(0);
    d->hierarchySave();
    open(folder);
    ASSERT_TRUE(driver::tapRow(table(), {page().sectionOfType(2), 0}));  // "Move folder to diagram"
    // While this flag is set, selectedItem() takes a pick as the target of a move. The test sets
    // it before each pick, and a move that succeeds clears it.
    EXPECT_TRUE(page().isMoveList());
    auto* list = driver::findController<kivListController>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->mode(), kivListController::kModeMoveFolder);

    for (const auto& below : {contents, inner->drillDown()}) {
        page().setIsMoveList(true);
        // A move names the target diagram in the third field; a master pick, in the proxy test,
        // fills the first two instead.
        page().selectedItem({0, 0, below->kivID()});
        driver::settle();
        EXPECT_EQ(folder->diagramm(), d);
        auto alert = driver::frontAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), "The folder cannot be moved");
        ASSERT_TRUE(driver::tapAlertButton("Ok"));
    }
    page().setIsMoveList(true);
    page().selectedItem({0, 0, other->drillDown()->kivID()});
    EXPECT_EQ(folder->diagramm(), other->drillDown());
    EXPECT_FALSE(page().isMoveList());
    // Only the good move reported; the two refusals told the host nothing.
    EXPECT_EQ(host->count("objectChanged"), 1);
    host->undo->undo();
    EXPECT_EQ(folder->diagramm(), d);
}

TEST_F(FolderVersions, TimingSwitches) {
    open(folder);
    const long s = page().sectionOfType(kivGeneralPageDelegate::SectionTypeOptions);
    EXPECT_EQ(texts(s), (std::vector<std::string>{"Move folder to diagram", "iCloud", "Use timing", "Show timing"}));
    EXPECT_EQ(row(s, 1).detail, "Share not available");
    page().setFolderShowTiming(false);
    EXPECT_FALSE(folder->isShowTiming());
    EXPECT_EQ(texts(s).size(), 4u);  // the row stays until the section reloads
    table().reloadData();
    EXPECT_EQ(texts(s).size(), 3u);
    host->undo->undo();
    EXPECT_TRUE(folder->isShowTiming());
}

// Every switch row of a folder's card shows a switch that a tap reaches and that sets what the
// row names, on both form factors, in editing mode as well (the card of a new folder opens in
// it). The pictures show the rows scrolled into view while editing.
TEST_F(FolderVersions, EverySwitchRowShowsASwitchATapReaches) {
    for (const Idiom idiom : {Idiom::Tablet, Idiom::Phone}) {
        for (const bool editing : {false, true}) {
            SCOPED_TRACE(std::string(idiom == Idiom::Tablet ? "tablet" : "phone") + (editing ? ", editing" : ""));
            // Each of the four passes flips three flags of the same folder, so they are put back
            // first. "Show timing" starts on, so its tap must turn the flag off, hence the negated
            // check below.
            folder->setIsPreview(false);
            folder->setIsUseTiming(false);
            folder->setIsShowTiming(true);
            open(folder, idiom, editing);
            const std::vector<std::pair<std::string, std::function<bool()>>> rows = {
                {"Show thumbnail", [&] { return folder->isPreview(); }},
                {"Use timing", [&] { return folder->isUseTiming(); }},
                {"Show timing", [&] { return !folder->isShowTiming(); }},
            };
            for (const auto& [text, flipped] : rows) {
                SCOPED_TRACE(text);
                // Looked up by text because editing mode adds version rows and shifts the ones
                // below.
                std::optional<IndexPath> at;
                for (const auto& s : driver::tableModel(table()))
                    for (const auto& r : s.rows)
                        if (r.text == text) at = r.indexPath;
                ASSERT_TRUE(at);
                // The cell is asked for only after the row has been scrolled into view, since a
                // row off screen may have none.
                table().scrollToRow(*at, platform::ui::TableScrollPosition::Middle, false);
                driver::settle();
                // Taken before this row's switch is tapped, when the two switches above have
                // already been turned.
                if (text == "Show timing" && editing)
                    uitest::compareWithReference(idiom == Idiom::Tablet ? "card-folder-switches-tablet.png"
                                                                        : "card-folder-switches-phone.png");
                auto cell = table().cellForRow(*at);
                ASSERT_TRUE(cell);
                // Takes the accessory that is on show at this moment, so in editing mode the check
                // covers the view the user then sees.
                auto* toggle = dynamic_cast<platform::ui::Switch*>(cell->shownAccessoryView().get());
                ASSERT_TRUE(toggle);
                EXPECT_TRUE(toggle->isEnabled());
                EXPECT_TRUE(driver::toggle(*toggle));
                EXPECT_TRUE(flipped());
            }
            screen->close();
        }
    }
}

// ---- switches, comment styles, proxy master ----

TEST_F(GeneralPage, DiagramSwitchesAreSavedAndUndone) {
    open(d);
    const long s = page().sectionOfType(kivGeneralPageDelegate::SectionTypeOptions);
    EXPECT_EQ(texts(s), (std::vector<std::string>{"Lock changes", "Sync plan with real", "Footer", "", "Checklist", ""}));
    page().lockChanged(true);
    EXPECT_TRUE(d->isHiddenOrLocked());
    EXPECT_TRUE(d->isNeedSave());
    EXPECT_EQ(host->count("objectChanged"), 0);  // the lock does not tell the host
    // The lock set just above does not stop this switch: the diagram's footer option still changes
    // and is reported.
    page().showFooterChanged(true);
    EXPECT_TRUE(d->isFlagA());
    EXPECT_EQ(host->count("objectChanged"), 1);
    host->undo->undo();
    EXPECT_FALSE(d->isFlagA());
    host->undo->undo();
    EXPECT_FALSE(d->isHiddenOrLocked());
}

TEST_F(GeneralPage, CommentStyles) {
    auto note = std::dynamic_pointer_cast<kivComment>(add(ObjectTypeComment, "Note"));
    note->setCommentStyle(3);
    open(note);
    const long s = page().sectionOfType(kivGeneralPageDelegate::SectionTypeOptions);
    EXPECT_EQ(texts(s), (std::vector<std::string>{"Border only comment"}));
    EXPECT_EQ(row(s, 0).accessory, AccessoryType::Checkmark);
    // Out of editing the one row stands for the current style, 3, so its index 0 must not be
    // written as the style. With all five rows shown, row 1 gives style 1.
    driver::tapRow(table(), {s, 0});
    EXPECT_EQ(note->commentStyle(), 3u);  // the only row keeps the style
    inspector->startEdit();
    EXPECT_EQ(texts(s).size(), 5u);
    ASSERT_TRUE(driver::tapRow(table(), {s, 1}));
    EXPECT_EQ(note->commentStyle(), 1u);
    EXPECT_EQ(row(s, 1).accessory, AccessoryType::Checkmark);
    host->undo->undo();
    EXPECT_EQ(note->commentStyle(), 3u);
}

TEST_F(GeneralPage, AFailedMasterPickSaysWhy) {
    auto proxy = std::dynamic_pointer_cast<kivProxy>(add(ObjectTypeProxy, "Stand-in"));
    auto task = add(ObjectTypeCommonProcess, "Task");
    d->linkFrom(task, proxy);  // the task feeds the proxy: it cannot stand behind it
    d->hierarchySave();
    open(proxy);
    const long s = page().sectionOfType(kivGeneralPageDelegate::SectionTypeOptions);
    EXPECT_EQ(texts(s), (std::vector<std::string>{"Choose an object for the proxy"}));

    page().selectedItem({999999, d->kivID(), 0});
    driver::settle();
    ASSERT_TRUE(driver::frontAlert());
    EXPECT_EQ(driver::frontAlert()->message(), "Object not found");
    driver::tapAlertButton("Ok");

    page().selectedItem({task->kivID(), d->kivID(), 0});
    driver::settle();
    EXPECT_FALSE(proxy->master());
    ASSERT_TRUE(driver::frontAlert());
    EXPECT_EQ(driver::frontAlert()->message(), "This would make a cycle of dependencies.");
    driver::tapAlertButton("Ok");

    auto free = add(ObjectTypeCommonProcess, "Free");
    d->hierarchySave();
    // "Free" has no link to the proxy, so no cycle arises and the pick holds; the row then shows
    // the master's name.
    page().selectedItem({free->kivID(), d->kivID(), 0});
    EXPECT_EQ(proxy->master(), free);
    EXPECT_EQ(texts(s), (std::vector<std::string>{"Free"}));
    inspector->startEdit();
    EXPECT_EQ(row(s, 0).editingStyle, CellEditingStyle::Delete);
    page().commitEditingStyle(table(), CellEditingStyle::Delete, {s, 0});
    EXPECT_FALSE(proxy->master());
    host->undo->undo();
    EXPECT_EQ(proxy->master(), free);
}

TEST_F(GeneralPage, TriggerRowsByKind) {
    struct Case {
        uint64_t kind;
        std::vector<std::string> texts;
        std::string image;
    };
    for (const auto& c : {Case{TriggerTypeManual, {"Type:"}, ""}, Case{TriggerTypePort, {"Type:", "B"}, "arrowB.png"},
                          Case{TriggerTypeDelay, {"Type:", "Period:"}, ""}, Case{TriggerTypeDate, {"Type:", "Date:"}, ""}}) {
        auto trigger = std::dynamic_pointer_cast<kivTrigger>(add(ObjectTypeTrigger, "When"));
        // The trigger's kind is kept in altCount(). For a port trigger, active port 2 shows as
        // "B", with the picture to match.
        trigger->setAltCount(c.kind);
        if (c.kind == TriggerTypePort) trigger->setActivePort(2);
        open(trigger);
        const long s = page().sectionOfType(kivGeneralPageDelegate::SectionTypeOptions);
        EXPECT_EQ(texts(s), c.texts) << c.kind;
        EXPECT_EQ(row(s, 0).detail, trigger->typeDescription()) << c.kind;
        const auto m = page().model();
        // The picture is looked for in the last row; for a manual trigger that is the type row
        // itself, as there is no other.
        EXPECT_EQ(m[static_cast<std::size_t>(s)].rows.back().image, c.image) << c.kind;
        screen->close();
    }
}

TEST_F(GeneralPage, GroupLayoutAndColour) {
    auto lane = add(ObjectTypeGroup, "Lane");
    lane->setColorRed(1);
    lane->setColorAlpha(0.5);
    open(lane);
    const long s = page().sectionOfType(kivGeneralPageDelegate::SectionTypeOptions);
    const auto m = page().model();
    ASSERT_EQ(m[static_cast<std::size_t>(s)].rows.size(), 2u);  // no assignments: no "Mix color"
    EXPECT_DOUBLE_EQ(*m[static_cast<std::size_t>(s)].rows[0].height, 73);
    const std::string name = m[static_cast<std::size_t>(s)].rows[1].detail;
    // Only the last six characters are compared, the opacity 0.5 as 50%; the text in front is left
    // open. substr() throws if the detail has fewer than six characters.
    EXPECT_EQ(name.substr(name.size() - 6), " (50%)");
    auto* segments = driver::find<platform::ui::SegmentedControl>(&table());
    ASSERT_TRUE(segments);
    EXPECT_EQ(segments->selectedSegmentIndex(), 0);
    // Here the segment's index is itself the stored altCount(): segment 2 stores 2, whereas on the
    // decision card segment 2 means four options.
    ASSERT_TRUE(driver::selectSegment(*segments, 2));
    EXPECT_EQ(lane->altCount(), 2u);
    EXPECT_TRUE(lane->isNeedSave());
    EXPECT_EQ(host->count("objectChanged"), 1);
    host->undo->undo();
    EXPECT_EQ(lane->altCount(), 0u);
}

// ---- screenshots ----

TEST_F(GeneralPage, LooksOnTheTabletAndPhone) {
    auto obj = add(ObjectTypeCommonProcess, "Pack the order");
    obj->setDescription(std::string("Put the goods in a box and label it for the carrier."));
    open(obj, Idiom::Tablet);
    uitest::compareWithReference("inspector-general-process-tablet.png");
    screen->close();
    open(obj, Idiom::Phone);
    uitest::compareWithReference("inspector-general-process-phone.png");
}

TEST_F(DecisionOptions, LooksOnThePhone) {
    open(decision, Idiom::Phone, true);
    driver::drag(table(), 200);
    uitest::compareWithReference("inspector-general-decision-phone.png");
}

TEST_F(FolderVersions, LooksOnTheTablet) {
    // Makes three versions in all, so the table has the title and version rows that a folder with
    // one version lacks outside editing.
    takeVersions(2);
    open(folder, Idiom::Tablet);
    driver::drag(table(), 200);
    uitest::compareWithReference("inspector-general-folder-tablet.png");
}

}  // namespace

namespace {

TEST_F(GeneralPage, AGroupLooksOnThePhone) {
    auto lane = add(ObjectTypeGroup, "Lane");
    // Red, green and blue differ, so a mix-up of any two of them would change the colour drawn.
    lane->setColorRed(0.2);
    lane->setColorGreen(0.5);
    lane->setColorBlue(0.9);
    lane->setColorAlpha(0.5);
    open(lane, Idiom::Phone);
    driver::drag(table(), 200);
    uitest::compareWithReference("inspector-general-group-phone.png");
}

}  // namespace
