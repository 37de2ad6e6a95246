// The Links page: its rows in viewing and editing mode, opening the port card, adding a link
// through the port object picker, deleting a link (checked in the store) with its undo and
// redo, and what a locked card, a group and a card without object show.
#include <gtest/gtest.h>

#include "core/ShownName.h"
#include "core/kivDiagramm.h"
#include "inspector/kivCardPortController.h"
#include "inspector/kivCardPortObjectController.h"
#include "inspector/kivInspectorController.h"
#include "inspector/kivLinksPageDelegate.h"
#include "objects/kivIconView.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/inspector/InspectorTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using inspectortest::CardScreen;
using inspectortest::RecordingHost;
using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;
using platform::ui::Idiom;
namespace driver = platform::ui::driver;

namespace {

// The fixture puts one process, Pack, at the centre of a small diagram: Source feeds it, and it
// leads to Crate, Label and the comment Note. These four links are the numbers the tests count
// from: one input, three outputs, four rows in the store. RecordingHost stands between the card
// and the diagram, so a test changes what the card sees by changing host->shown or host->item, and
// reads what the card asked for from the host's records.
class LinksPage : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kivInspectorController::setDefaultPageTag(InspectorPageLinks);
        d = kivDiagramm::diagrammWithName("Plan", platform::Rect{0, 0, 2000, 2000});
        pack = add(ObjectTypeCommonProcess, "Pack", {400, 300, 150, 100});
        source = add(ObjectTypeCommonProcess, "Source", {100, 300, 150, 100});
        first = add(ObjectTypeCommonResource, "Crate", {700, 100, 150, 100});
        second = add(ObjectTypeDataResource, "Label", {700, 500, 150, 100});
        note = add(ObjectTypeComment, "Note", {400, 600, 150, 80});
        group = add(ObjectTypeGroup, "Lane", {50, 800, 300, 200});
        input = d->linkFrom(source, pack);
        // Port 2 is what makes the input row's picture arrowB.png; the picture test later sets
        // port 0 and expects arrow.png.
        input->setPort(2);
        d->linkFrom(pack, first);
        d->linkFrom(pack, second);
        d->linkFrom(pack, note);  // a description link
        // Saving here gives the links their rows, so a test that deletes one can see the stored
        // count fall from 4 to 3.
        d->save();
        host = std::make_shared<RecordingHost>();
        host->shown = d;
        host->item = pack;
        host->undo = std::make_unique<platform::UndoManager>();
        // A test undoes directly after a deletion, so undo steps must not depend on the run loop
        // ending an event first.
        host->undo->setGroupsByEvent(false);
    }
    // The order of the add() calls matters: the picker lists objects in the diagram's order, and
    // the tests tap its rows by index. A new object added in SetUp between these would shift those
    // indexes.
    std::shared_ptr<kivObject> add(int32_t type, const char* name, platform::Rect r) {
        auto o = kivObject::kivObjectByType(type);
        o->initWithName(std::string(name), r);
        o->setKivType(type);  // the initialiser starts a class at its first code
        d->addObject(o);
        return o;
    }
    // Opens a card for whatever the host shows at that moment, so a test that needs a locked
    // diagram must set it up before the call. Editing is started through the inspector and not on
    // the table, because the inspector is what refuses it on a locked card. The returned table
    // belongs to the inspector and lives no longer than the card.
    platform::ui::TableView& open(Idiom idiom = Idiom::Tablet, bool editing = false) {
        screen = std::make_unique<CardScreen>(idiom);
        host->modal = idiom == Idiom::Phone;
        card = std::make_shared<kivCardController>(host);
        screen->open(card);
        inspector = dynamic_cast<kivInspectorController*>(card->viewControllers().front().get());
        EXPECT_EQ(inspector->currentPageTag(), InspectorPageLinks);
        if (editing) inspector->startEdit();
        return *inspector->tableView();
    }
    // Reads the texts in row order from a fresh model, with the add row or the "None" row
    // included. The section must exist, as the index is not checked.
    std::vector<std::string> texts(platform::ui::TableView& table, long section) {
        std::vector<std::string> out;
        const auto model = driver::tableModel(table);
        for (const auto& row : model[static_cast<std::size_t>(section)].rows) out.push_back(row.text);
        return out;
    }
    // Counts every link in the store, not just those of Pack. A query without a result gives -1,
    // which cannot pass for a real count.
    int64_t storedLinks() { return coretest::scalar(db(), "SELECT count(*) FROM kiv_link").value_or(-1); }
    // The screen is closed while the card still exists, then the card and the screen are released,
    // and the base fixture comes last. Tests that never open a card leave screen null.
    void TearDown() override {
        if (screen) screen->close();
        card.reset();
        screen.reset();
        CoreTest::TearDown();
    }
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> pack, source, first, second, note, group;
    std::shared_ptr<kivLink> input;
    std::shared_ptr<RecordingHost> host;
    std::unique_ptr<CardScreen> screen;
    std::shared_ptr<kivCardController> card;
    // Points into the card without owning it: set by open() or by the form sheet test, and
    // dangling once the card is reset.
    kivInspectorController* inspector = nullptr;
};

// Opens in viewing mode, then switches the same card to editing and back, so the rows are seen to
// change with the mode and not with a new card.
TEST_F(LinksPage, RowsInViewingAndEditingMode) {
    auto& table = open(Idiom::Tablet, false);
    auto model = driver::tableModel(table);
    ASSERT_EQ(model.size(), 2u);
    EXPECT_EQ(model[0].header, "Inputs");
    EXPECT_EQ(model[1].header, "Outputs");
    EXPECT_DOUBLE_EQ(table.rectForHeader(0).height, kivLinksPageDelegate::kInputsHeaderHeight);
    EXPECT_EQ(texts(table, 0), std::vector<std::string>{"Source"});
    EXPECT_EQ(texts(table, 1), (std::vector<std::string>{"Crate", "Label", "Note"}));
    const auto& in = model[0].rows[0];
    EXPECT_EQ(in.detail, "material control link");
    EXPECT_EQ(in.accessory, AccessoryType::DisclosureIndicator);
    EXPECT_TRUE(in.hasImage);
    EXPECT_DOUBLE_EQ(in.height, 44);
    EXPECT_EQ(in.fontSize, 16);
    EXPECT_EQ(model[1].rows[1].detail, "data control link");  // to a data resource
    const auto& description = model[1].rows[2];
    EXPECT_EQ(description.detail, "description link");
    EXPECT_EQ(description.accessory, AccessoryType::None);
    EXPECT_EQ(model[1].rows[0].editingStyle, CellEditingStyle::None);  // not editing: no controls

    // Editing: an add row closes each list, link rows can be deleted.
    inspector->startEdit();
    // The model is a snapshot and has to be read again after the switch. The references in and
    // description point into the old one and must not be used from here on.
    model = driver::tableModel(table);
    EXPECT_EQ(texts(table, 0), (std::vector<std::string>{"Source", "Add new input"}));
    EXPECT_EQ(texts(table, 1), (std::vector<std::string>{"Crate", "Label", "Note", "Add new output"}));
    EXPECT_EQ(model[0].rows[0].editingStyle, CellEditingStyle::Delete);
    EXPECT_EQ(model[1].rows[2].editingStyle, CellEditingStyle::Delete);  // description links too
    EXPECT_EQ(model[1].rows[3].editingStyle, CellEditingStyle::Insert);
    EXPECT_EQ(model[1].rows[3].editingAccessory, AccessoryType::DisclosureIndicator);
    inspector->saveEdited();
    // Ending the edit takes the add row away again: four rows become the three links.
    EXPECT_EQ(texts(table, 1).size(), 3u);
}

// Asks the page delegate for its model, because the picture's name is compared here, while the
// table's model is used elsewhere only to see that a picture exists.
TEST_F(LinksPage, InputRowsShowThePortArrowAndOutputsThePort) {
    open();
    auto* links = dynamic_cast<kivLinksPageDelegate*>(inspector->pageDelegate().get());
    ASSERT_TRUE(links);
    const auto m = links->model();
    EXPECT_EQ(m[0].rows[0].image, "arrowB.png");
    EXPECT_EQ(m[1].rows[0].image, "port.png");
    input->setPort(0);
    // The second model() call shows the new port without a reload or a save, so the delegate works
    // the picture out from the link each time it is asked.
    EXPECT_EQ(links->model()[0].rows[0].image, "arrow.png");
}

// Swaps the host's object under an open card, going from a group to an unlinked process to no
// object at all. After each swap the table must be reloaded before its rows are read.
TEST_F(LinksPage, WithoutLinksEachListSaysNone) {
    auto& table = open(Idiom::Tablet, true);
    // The table is in editing mode here, so a group is seen to get not even the add rows.
    host->item = group;  // a group shows nothing at all (its card has no Links tab)
    table.reloadData();
    auto model = driver::tableModel(table);
    EXPECT_TRUE(model[0].rows.empty());
    EXPECT_TRUE(model[1].rows.empty());

    host->item = add(ObjectTypeCommonProcess, "Alone", {1200, 1200, 150, 100});
    // Editing has to end before the reload, since in editing mode an unlinked object shows its add
    // row in the place of "None".
    inspector->saveEdited();
    table.reloadData();
    model = driver::tableModel(table);
    ASSERT_EQ(model[0].rows.size(), 1u);
    EXPECT_EQ(model[0].rows[0].text, "None");
    EXPECT_EQ(model[1].rows[0].text, "None");
    EXPECT_EQ(model[0].rows[0].textColor, platform::gfx::Color::white(2.0 / 3.0));
    EXPECT_EQ(model[0].rows[0].accessory, AccessoryType::None);
    // With editing on again, the add row replaces "None" and does not stand beside it, so each
    // list still has exactly one row.
    inspector->startEdit();
    EXPECT_EQ(texts(table, 0), std::vector<std::string>{"Add new input"});
    EXPECT_EQ(texts(table, 1), std::vector<std::string>{"Add new output"});

    // A card without object has empty lists.
    host->item = nullptr;
    table.reloadData();
    model = driver::tableModel(table);
    EXPECT_TRUE(model[0].rows.empty() && model[1].rows.empty());
}

// The stack's size tells whether a tap opened something: 1 is the inspector alone.
TEST_F(LinksPage, TapsOpenThePortCardOfALink) {
    auto& table = open();
    // Row 2 of the outputs is Note. The tap itself is delivered, but the stack must stay at one
    // controller.
    ASSERT_TRUE(driver::tapRow(table, {1, 2}));  // the description link opens nothing
    EXPECT_EQ(card->viewControllers().size(), 1u);
    ASSERT_TRUE(driver::tapRow(table, {0, 0}));
    auto* port = dynamic_cast<kivCardPortController*>(card->topViewController().get());
    ASSERT_TRUE(port);
    EXPECT_EQ(port->link(), input);
    EXPECT_EQ(port->title(), "Input");
    ASSERT_TRUE(driver::tapBackButton());
    ASSERT_TRUE(driver::tapRow(table, {1, 0}));
    // The earlier pointer belonged to the port card that the back button removed, so the pointer
    // is taken anew for the output's card.
    port = dynamic_cast<kivCardPortController*>(card->topViewController().get());
    ASSERT_TRUE(port);
    EXPECT_EQ(port->title(), "Output");
}

TEST_F(LinksPage, ALockedCardOffersNothing) {
    // The lock must be set before open(), whose startEdit() call is then expected to leave the
    // table out of editing.
    d->setIsHiddenOrLocked(true);
    auto& table = open(Idiom::Tablet, true);
    EXPECT_FALSE(table.isEditing());
    auto model = driver::tableModel(table);
    EXPECT_EQ(model[0].rows[0].accessory, AccessoryType::None);
    ASSERT_TRUE(driver::tapRow(table, {0, 0}));
    EXPECT_EQ(card->viewControllers().size(), 1u);
    // Even a forced editing table offers neither add rows nor deletion.
    table.setEditing(true);
    EXPECT_EQ(texts(table, 1).size(), 3u);
    // Asked of the data source directly, because a locked card gives the driver no control to tap.
    EXPECT_FALSE(table.dataSource()->canEditRow(table, {1, 0}));
    EXPECT_EQ(storedLinks(), 4);
}

// Follows one deletion through the table, the host, the object, the store and the undo manager,
// then back and forth again.
TEST_F(LinksPage, DeletingALinkReachesTheStoreAndUndoes) {
    auto& table = open(Idiom::Tablet, true);
    // Opening the card and starting the edit may leave calls in the record; only those of the
    // deletion are to be compared.
    host->calls.clear();
    ASSERT_EQ(storedLinks(), 4);
    // One of three outputs: just its row goes.
    ASSERT_TRUE(driver::tapEditingControl(table, {1, 1}));
    // Deleting takes two taps: the row's editing control first, then the delete button it brings
    // up.
    ASSERT_TRUE(driver::tapDeleteButton(table, {1, 1}));
    EXPECT_EQ(texts(table, 1), (std::vector<std::string>{"Crate", "Note", "Add new output"}));
    // The order counts: the host hears of the deletion before it is asked to update.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"linkWillDeleted", "update"}));
    EXPECT_EQ(host->stillListed, std::vector<bool>{true});
    // The full count includes the description link to Note, so it goes from 3 to 2 with Crate and
    // Note left.
    EXPECT_EQ(pack->numOutputsFull(), 2);
    EXPECT_EQ(storedLinks(), 3);  // the row went at once
    EXPECT_EQ(host->undo->undoActionName(), "deleting link");

    // Undo brings the link back (a new row at the next save); redo deletes it again.
    host->undo->undo();
    EXPECT_EQ(pack->numOutputsFull(), 3);
    // Undo restores the link in memory only, so the store is compared after a save. Deletion and
    // redo need none: their counts are read straight away.
    d->save();
    EXPECT_EQ(storedLinks(), 4);
    // The total alone would not show which link came back; counting by target proves that it leads
    // to Label again.
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_link WHERE to_id=" + std::to_string(second->kivID())), 1);
    host->undo->redo();
    EXPECT_EQ(pack->numOutputsFull(), 2);
    EXPECT_EQ(storedLinks(), 3);
    // A second undo after the redo shows that redoing leaves a step that can be undone in turn.
    host->undo->undo();
    d->save();
    EXPECT_EQ(storedLinks(), 4);
}

// Starts with the tapped deletion of the last row in a list, then calls the page directly for
// cases that the table's controls cannot reach.
TEST_F(LinksPage, DeletingTheOnlyInputLeavesTheAddRow) {
    auto& table = open(Idiom::Tablet, true);
    ASSERT_TRUE(driver::tapEditingControl(table, {0, 0}));
    ASSERT_TRUE(driver::tapDeleteButton(table, {0, 0}));
    EXPECT_EQ(texts(table, 0), std::vector<std::string>{"Add new input"});
    EXPECT_EQ(pack->numInputsFull(), 0);
    EXPECT_EQ(storedLinks(), 3);
    // Without a diagram behind the host, or past the list, nothing is deleted.
    auto* page = inspector->pageDelegate().get();
    host->shown = nullptr;
    page->commitEditingStyle(table, CellEditingStyle::Delete, {1, 0});
    host->shown = d;
    // The outputs hold links at rows 0 to 2 and the add row at 3, so row 5 lies past both. After
    // this call and the one without a diagram, all three outputs must remain.
    page->commitEditingStyle(table, CellEditingStyle::Delete, {1, 5});
    EXPECT_EQ(pack->numOutputsFull(), 3);
    // A host without an undo manager (the Gantt screen) deletes without an undo step.
    host->undo.reset();
    page->commitEditingStyle(table, CellEditingStyle::Delete, {1, 0});
    EXPECT_EQ(pack->numOutputsFull(), 2);
}

// Runs the whole path twice, once for an input by tapping the add row and once for an output by
// its insert control.
TEST_F(LinksPage, AddingALinkThroughThePicker) {
    auto& table = open(Idiom::Tablet, true);
    // Row 0 is Source, so the add row of the inputs is row 1.
    ASSERT_TRUE(driver::tapRow(table, {0, 1}));  // "Add new input"
    auto* picker = dynamic_cast<kivCardPortObjectController*>(card->topViewController().get());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isInput());
    EXPECT_EQ(picker->title(), "Select predecessor");
    // Every object of the diagram but the card's own and the group, in the diagram's order.
    auto* list = driver::frontTable();
    ASSERT_TRUE(list);
    auto rows = driver::tableModel(*list)[0].rows;
    std::vector<std::string> names;
    for (const auto& r : rows) names.push_back(r.text);
    EXPECT_EQ(names, (std::vector<std::string>{"Source", "Crate", "Label", "Note"}));
    EXPECT_EQ(rows[0].accessory, AccessoryType::DisclosureIndicator);
    EXPECT_EQ(rows[0].fontSize, 18);
    auto cell = list->cellForRow({0, 3});
    ASSERT_TRUE(cell);
    auto* icon = dynamic_cast<kivIconView*>(cell->contentView().viewWithTag(kivCardPortObjectController::kIconTag));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->iconCode(), ObjectTypeComment);
    // The four objects take rows 0 to 3; asking for row 4 gives null and not a neighbour.
    EXPECT_FALSE(picker->objectForRow(4));

    // Picking "Label" links it into the card's object; the port card replaces the picker.
    ASSERT_TRUE(driver::tapRow(*list, {0, 2}));
    ASSERT_EQ(host->added.size(), 1u);
    // For an input the picked object is the link's start and the card's object its end; for an
    // output, further down, the two change places.
    EXPECT_EQ(host->added[0]->from(), second);
    EXPECT_EQ(host->added[0]->to(), pack);
    // Two controllers, the inspector and the port card: the picker has left the stack, so the back
    // button leads to the link lists and not to the picker.
    ASSERT_EQ(card->viewControllers().size(), 2u);
    auto* port = dynamic_cast<kivCardPortController*>(card->topViewController().get());
    ASSERT_TRUE(port);
    EXPECT_EQ(port->title(), "Input");
    ASSERT_TRUE(driver::tapBackButton());
    EXPECT_EQ(card->topViewController().get(), inspector);
    EXPECT_EQ(texts(table, 0), (std::vector<std::string>{"Source", "Label", "Add new input"}));
    d->save();
    EXPECT_EQ(storedLinks(), 5);

    // A successor through the add row's insert control.
    ASSERT_TRUE(driver::tapEditingControl(table, {1, 3}));
    picker = dynamic_cast<kivCardPortObjectController*>(card->topViewController().get());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "Select successor");
    // Row 0 is Source, which already feeds Pack. A link in the opposite direction between the same
    // two objects is still accepted.
    ASSERT_TRUE(driver::tapRow(*driver::frontTable(), {0, 0}));
    EXPECT_EQ(host->added.back()->from(), pack);
    EXPECT_EQ(host->added.back()->to(), source);
    EXPECT_EQ(card->topViewController()->title(), "Output");
}

// Unnamed objects read as their type, in grey, where a link end is picked and shown: the
// picker's rows, the port card of the new link and the Links page's rows.
TEST_F(LinksPage, UnnamedEndsReadAsTheirTypeInGrey) {
    // The two buffers cover both ways of having no name: late keeps an empty string, while early
    // has its name removed altogether.
    auto early = add(ObjectTypeTimeBuffer, "", {1000, 100, 150, 100});
    auto late = add(ObjectTypeTimeBuffer, "", {1000, 400, 150, 100});
    early->setName(std::nullopt);
    const std::string type = kivObject::kivTypeDescription(ObjectTypeTimeBuffer);
    // An empty type text would let a blank row pass for a correct one.
    ASSERT_FALSE(type.empty());
    const auto grey = ShownName::typeNameColor();
    auto& table = open(Idiom::Tablet, true);
    ASSERT_TRUE(driver::tapRow(table, {1, 3}));  // "Add new output"
    auto rows = driver::tableModel(*driver::frontTable())[0].rows;
    // Source, Crate, Label and Note come first, then the two buffers at rows 4 and 5, because they
    // were added last.
    ASSERT_EQ(rows.size(), 6u);
    for (const std::size_t i : {4u, 5u}) {
        EXPECT_EQ(rows[i].text, type) << i;
        EXPECT_EQ(rows[i].textColor, grey) << i;
    }
    EXPECT_EQ(rows[0].text, "Source");
    EXPECT_EQ(rows[0].textColor, platform::gfx::Color::black());
    ASSERT_TRUE(driver::tapRow(*driver::frontTable(), {0, 5}));
    ASSERT_EQ(host->added.back()->to(), late);
    auto origin = driver::rowModel(*driver::frontTable(), {0, 0});  // the port card
    ASSERT_TRUE(origin);
    // Pack has a name, so a type text in this row can only stand for the picked buffer.
    EXPECT_EQ(origin->text, type);
    EXPECT_EQ(origin->textColor, grey);
    ASSERT_TRUE(driver::tapBackButton());
    const auto outputs = driver::tableModel(table)[1].rows;
    // Three outputs from the fixture, the new link at row 3 and the add row at row 4.
    ASSERT_EQ(outputs.size(), 5u);
    EXPECT_EQ(outputs[3].text, type);
    EXPECT_EQ(outputs[3].textColor, grey);
    EXPECT_EQ(outputs[0].textColor, platform::gfx::Color::black());
}

// The pickers are built without a card, and the diagram and the object are taken away one at a
// time, so each missing part is seen to empty the list by itself.
TEST_F(LinksPage, ThePickerWithoutObjectOrDiagramIsEmpty) {
    host->shown = nullptr;
    kivCardPortObjectController noDiagram(true, host);
    EXPECT_FALSE(noDiagram.objectForRow(0));
    host->shown = d;
    host->item = nullptr;
    kivCardPortObjectController noObject(false, host);
    EXPECT_FALSE(noObject.objectForRow(0));
    platform::ui::TableView table;
    EXPECT_EQ(noObject.numberOfRows(table, 0), 0);
}

TEST_F(LinksPage, LooksOnTheTablet) {
    open(Idiom::Tablet, true);
    uitest::compareWithReference("inspector-links-tablet.png");
}

// Does not use open(), because the form sheet needs a modal host on a tablet, other constructor
// arguments and openFormSheet(). It therefore has to set inspector itself.
TEST_F(LinksPage, LooksAsAFormSheetOnTheTablet) {
    screen = std::make_unique<CardScreen>(Idiom::Tablet);
    host->modal = true;
    card = std::make_shared<kivCardController>(host, true, CardStageNone);
    screen->openFormSheet(card);
    inspector = dynamic_cast<kivInspectorController*>(card->viewControllers().front().get());
    ASSERT_TRUE(inspector);
    EXPECT_EQ(inspector->navigationItem().leftBarButtonItems().size(), 1u);  // no form button
    EXPECT_TRUE(inspector->tableView()->isEditing());
    EXPECT_EQ(host->count("needModalCard 1 0"), 0);  // opened in editing: no second card asked
    uitest::compareWithReference("inspector-links-formsheet.png");
}

// Taken in viewing mode, so the picture has no add rows, unlike the tablet's.
TEST_F(LinksPage, LooksOnThePhone) {
    open(Idiom::Phone, false);
    uitest::compareWithReference("inspector-links-phone.png");
}

}  // namespace
