// The port card, opened from the Links page: the rows of an input and an output link, the
// port choice (marked for saving only on a change, always evaluated and reported), the three
// flag switches checked in the store, and a link without ends or a card without object.
#include <gtest/gtest.h>

#include "core/kivDiagramm.h"
#include "execution/kivTiming.h"
#include "inspector/kivCardPortController.h"
#include "inspector/kivCardPortObjectController.h"
#include "inspector/kivInspectorController.h"
#include "platform/ui/controls/Switch.h"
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

// The plan is a chain, Source to Pack to Ship, and the card shows Pack. That gives Pack exactly
// one input link and one output link, so a section number passed to openPort is enough to pick a
// link. openPort builds the screen and the card, and the other helpers read whatever table is in
// front.
class PortCard : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Set before any card exists: openPort taps a link row right after opening the card, so
        // the inspector has to come up on the Links page.
        kivInspectorController::setDefaultPageTag(InspectorPageLinks);
        d = kivDiagramm::diagrammWithName("Plan", platform::Rect{0, 0, 2000, 2000});
        source = add("Source", "Cuts the boards", {100, 300, 150, 100});
        pack = add("Pack", "Boxes the order", {400, 300, 150, 100});
        ship = add("Ship", "Hands it over", {700, 300, 150, 100});
        input = d->linkFrom(source, pack);
        // The output link keeps port 0. With different ports on the two links, a card that showed
        // the wrong link would have its checkmark in the wrong row.
        input->setPort(2);
        output = d->linkFrom(pack, ship);
        // Clears the need-save marks left by building the plan. The tests on marking start from an
        // unmarked link and would prove nothing otherwise.
        d->save();
        host = std::make_shared<RecordingHost>();
        host->shown = d;
        host->item = pack;
    }
    std::shared_ptr<kivObject> add(const char* name, const char* description, platform::Rect r) {
        auto o = kivObject::kivObjectByType(ObjectTypeCommonProcess);
        o->initWithName(std::string(name), r);
        o->setDescription(std::string(description));
        d->addObject(o);
        return o;
    }
    // The Links page of the card, then the port card of its row (section 0 inputs, 1 outputs).
    kivCardPortController& openPort(long section, Idiom idiom = Idiom::Tablet) {
        // Replaces the screen of an earlier call. The new one is constructed before the old one is
        // destroyed, so the loops below close the old screen themselves before they come back
        // here.
        screen = std::make_unique<CardScreen>(idiom);
        host->modal = idiom == Idiom::Phone;
        card = std::make_shared<kivCardController>(host);
        screen->open(card);
        auto* inspector = dynamic_cast<kivInspectorController*>(card->viewControllers().front().get());
        // Row 0 is the single link in that direction. The tap pushes the port card, which is why
        // the next line can take it from the top of the navigation stack.
        EXPECT_TRUE(driver::tapRow(*inspector->tableView(), {section, 0}));
        auto* port = dynamic_cast<kivCardPortController*>(card->topViewController().get());
        EXPECT_TRUE(port);
        // Drops what the host recorded while the card was opening, so that a test can compare the
        // whole list of calls with the one report it expects.
        host->calls.clear();
        return *port;
    }
    platform::ui::TableView& table() { return *driver::frontTable(); }
    // Finds a switch by its row. The row is scrolled into view first, because a table gives out
    // cells for visible rows and the flags are the last section. The reference belongs to the
    // cell, so fetch it again after a reload rather than keep it.
    platform::ui::Switch& flagSwitch(long row) {
        const platform::ui::IndexPath path{kivCardPortController::kSectionFlags, row};
        table().scrollToRow(path, platform::ui::TableScrollPosition::None, false);
        driver::settle();
        auto cell = table().cellForRow(path);
        EXPECT_TRUE(cell);
        auto* control = dynamic_cast<platform::ui::Switch*>(cell->contentView().viewWithTag(kivCardPortController::kSwitchTag));
        EXPECT_TRUE(control);
        return *control;
    }
    // Reads the choice from the table as shown, not from the link. Returns the row, which equals
    // the port number, or -1 without a checkmark. A second checkmark fails the test but does not
    // stop the loop.
    long checkedPort() {
        const auto model = driver::tableModel(table());
        long found = -1;
        for (const auto& r : model[kivCardPortController::kSectionPorts].rows)
            if (r.accessory == AccessoryType::Checkmark) {
                EXPECT_EQ(found, -1) << "two checkmarks";
                found = r.indexPath.row;
            }
        return found;
    }
    // Reads one column of the link's row straight from the database, past the objects in memory.
    // No value gives -1, which no test expects. Masked with 0xB it becomes 0xB, so a missing row
    // cannot pass the flag checks either.
    int64_t stored(const std::shared_ptr<kivLink>& l, const char* column) {
        return coretest::scalar(db(), std::string("SELECT ") + column + " FROM kiv_link WHERE link_id=" +
                                          std::to_string(l->kivID()))
            .value_or(-1);
    }
    void TearDown() override {
        // The screen is closed while the card it shows is still alive; then both are released, and
        // the base class goes last because the plan and its store belong to the core fixture. A
        // test that never opened a card has no screen to close.
        if (screen) screen->close();
        card.reset();
        screen.reset();
        CoreTest::TearDown();
    }
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> source, pack, ship;
    std::shared_ptr<kivLink> input, output;
    std::shared_ptr<RecordingHost> host;
    std::unique_ptr<CardScreen> screen;
    std::shared_ptr<kivCardController> card;
};

// Runs the same checks on both links of Pack. The far end is what differs: an input shows the
// object it comes from, an output the object it goes to, and the header and title follow.
TEST_F(PortCard, RowsOfAnInputAndAnOutputLink) {
    struct Case {
        long section;
        const char* title;
        const char* header;
        const char* end;
        const char* endDetail;
        long port;
    } cases[] = {
        {0, "Input", "Input source", "Source", "Cuts the boards", 2},
        {1, "Output", "Output destination", "Ship", "Hands it over", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto& port = openPort(c.section);
        EXPECT_EQ(port.title(), c.title);
        EXPECT_EQ(port.preferredContentSize(), (platform::Size{400, 460}));
        const auto model = driver::tableModel(table());
        // Stops the test here on a wrong count, since the lines below index the three sections
        // directly.
        ASSERT_EQ(model.size(), 3u);
        EXPECT_EQ(model[0].header, c.header);
        EXPECT_EQ(model[1].header, "Select input group");
        EXPECT_FALSE(model[2].header);
        EXPECT_EQ(model[0].rows[0].text, c.end);
        EXPECT_EQ(model[0].rows[0].detail, c.endDetail);
        std::vector<std::string> ports, flags;
        for (const auto& r : model[1].rows) ports.push_back(r.text);
        for (const auto& r : model[2].rows) flags.push_back(r.text);
        EXPECT_EQ(ports, (std::vector<std::string>{"Default", "A", "B", "C", "D"}));
        EXPECT_TRUE(model[1].rows[0].hasImage);
        EXPECT_EQ(flags, (std::vector<std::string>{"Iterator input", "Emergency link", "Keep to route points"}));
        EXPECT_EQ(model[2].rows[0].fontSize, 17);
        // Port 2 puts the checkmark on "B", as "Default" is row 0; the untouched output link has
        // it on "Default".
        EXPECT_EQ(checkedPort(), c.port);
        EXPECT_FALSE(flagSwitch(0).isOn());
        EXPECT_FALSE(flagSwitch(1).isOn());
        EXPECT_FALSE(flagSwitch(2).isOn());
        screen->close();
    }
}

// The cases build on each other, so their order matters. The input link starts at port 2 from the
// set-up: the first case picks 2 again and changes nothing, the second goes from 2 to 0 and is
// marked. The third works on the output link, going from 0 to 3.
TEST_F(PortCard, AChoiceMarksOnlyAChangeButAlwaysReports) {
    struct Case {
        long section;
        long row;
        bool marked;
        const char* report;
        int64_t storedPort;
    } cases[] = {
        {0, 2, false, "objectChanged", 2},  // the port it has: unmarked, still reported
        {0, 0, true, "objectChanged", 0},
        {1, 3, true, "update", 3},  // an output link reports update
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << " " << c.row);
        auto& port = openPort(c.section);
        const auto& link = port.link();
        // The previous case ended with a save, so a mark found after the tap can only come from
        // this choice.
        ASSERT_FALSE(link->isNeedSave());
        ASSERT_TRUE(driver::tapRow(table(), {kivCardPortController::kSectionPorts, c.row}));
        EXPECT_EQ(link->port(), static_cast<uint64_t>(c.row));
        EXPECT_EQ(link->isNeedSave(), c.marked);
        // Compares the full list, so a second report or one of the other kind fails as well.
        EXPECT_EQ(host->calls, std::vector<std::string>{c.report});
        EXPECT_EQ(checkedPort(), c.row);
        EXPECT_EQ(card->topViewController().get(), &port);  // the page stays
        // Saves in the unmarked case too. The 2 expected there was already stored by the set-up
        // and must still be in place.
        d->save();
        EXPECT_EQ(stored(link, "out_port"), c.storedPort);  // the link's input port column
        screen->close();
    }
}

// Shows that evaluation does not depend on a change of port. The source is finished without its
// target being started, then the port the link already has is tapped. The link stays unmarked, yet
// Pack gets its real timing.
TEST_F(PortCard, ChoosingThePortItHasStillEvaluatesTheTarget) {
    d->diagrammRun(kivTiming::kReal);
    ASSERT_TRUE(source->realTiming());
    ASSERT_FALSE(pack->realTiming());
    // The source's run is done behind the run engine's back: nothing has started its target.
    source->realTiming()->newProgress(1.0f);
    // Confirms the starting point: finishing the source by hand has not started Pack, so a timing
    // found later is not left over from this step.
    ASSERT_FALSE(pack->realTiming());
    openPort(0);
    ASSERT_TRUE(driver::tapRow(table(), {kivCardPortController::kSectionPorts, 2}));
    EXPECT_FALSE(input->isNeedSave());
    ASSERT_TRUE(pack->realTiming());
    // Pack starts at the moment the source ended, not at the moment of the tap.
    EXPECT_EQ(pack->realTiming()->start(), source->realTiming()->end());
}

TEST_F(PortCard, FlagSwitchesReachTheStore) {
    auto& port = openPort(0);
    const auto& link = port.link();
    // Iterator input: marked, evaluated, reported.
    ASSERT_TRUE(driver::toggle(flagSwitch(0)));
    EXPECT_TRUE(link->forsedLink());
    EXPECT_FALSE(link->isEmergencyLink());
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
    // Emergency on and off again: off, but marked for saving.
    d->save();
    ASSERT_TRUE(driver::toggle(flagSwitch(1)));
    ASSERT_TRUE(driver::toggle(flagSwitch(1)));
    EXPECT_FALSE(link->isEmergencyLink());
    EXPECT_TRUE(link->isNeedSave());
    // One report from the iterator switch and one from each of the two emergency taps, as the
    // calls have not been cleared in between.
    EXPECT_EQ(host->count("objectChanged"), 3);
    // Keep to route points: stored, nothing reported.
    host->calls.clear();
    ASSERT_TRUE(driver::toggle(flagSwitch(2)));
    EXPECT_TRUE(link->isLinkTouched());
    EXPECT_TRUE(host->calls.empty());
    d->save();
    // The mask 0xB keeps bits 0x1, 0x2 and 0x8 and ignores the others. With the iterator switch on
    // and emergency off, 0x1 remains. The route point switch is on as well but adds nothing within
    // the mask.
    EXPECT_EQ(stored(link, "link_flags") & 0xB, 0x1);

    // All three on at once: bits 0x1 and 0x2, 0x8 clear.
    ASSERT_TRUE(driver::toggle(flagSwitch(1)));
    d->save();
    EXPECT_EQ(stored(link, "link_flags") & 0xB, 0x3);
    // After a reload each switch still acts on its own row only.
    table().reloadData();
    // Lets the table rebuild its rows before the switch is looked up again; a control fetched
    // before the reload may no longer belong to this row.
    driver::settle();
    ASSERT_TRUE(driver::toggle(flagSwitch(0)));
    EXPECT_FALSE(link->forsedLink());
    EXPECT_TRUE(link->isEmergencyLink());
    EXPECT_TRUE(link->isLinkTouched());
    d->save();
    // Switching the iterator off takes 0x1 out of 0x3 and leaves 0x2, so the neighbouring flag
    // survives the change.
    EXPECT_EQ(stored(link, "link_flags") & 0xB, 0x2);
}

// Drives the controller directly, without a screen or a navigation stack. The link has no objects
// at its ends and the host has no item, so the page has nothing to compare the link with and
// treats it as an input, in its title and in what it reports.
TEST_F(PortCard, ALinkWithoutEndsAndACardWithoutObject) {
    auto loose = kivLink::create();
    host->item = nullptr;
    auto page = std::make_shared<kivCardPortController>(loose, host);
    EXPECT_TRUE(page->isInput());
    EXPECT_EQ(page->title(), "Input");
    platform::ui::TableView& t = page->tableView();
    auto first = page->cellForRow(t, {0, 0});
    EXPECT_EQ(first->textLabel().text(), "");
    // Row 4 is "D", the last port. The choice is stored in the link, marked and reported even
    // though no target is there to evaluate.
    page->didSelectRow(t, {kivCardPortController::kSectionPorts, 4});
    EXPECT_EQ(loose->port(), 4u);
    EXPECT_TRUE(loose->isNeedSave());
    EXPECT_EQ(host->calls, std::vector<std::string>{"objectChanged"});
    // Without a host the link still counts as an input.
    kivCardPortController orphan(output, std::weak_ptr<kivCardDelegate>());
    // This is the link that shows as "Output" when the host's item is Pack, so the answer here
    // comes from the missing host and not from the link.
    EXPECT_TRUE(orphan.isInput());
}

TEST_F(PortCard, ThePickerAllowsASecondLinkAndACycle) {
    add("Source", "Another saw", {100, 600, 150, 100});
    openPort(0);
    // Leaves the port card again. openPort was called for its card and screen, and the picker is
    // to be pushed on top of the inspector.
    ASSERT_TRUE(driver::tapBackButton());
    struct Case {
        bool predecessor;
        std::shared_ptr<kivObject> far;
        const char* title;
    } cases[] = {
        {true, source, "Input"},  // a second link from the source
        {false, source, "Output"},  // back to the source: a loop
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Emptied on each pass, so the link made by this pass is the one at index 0.
        host->added.clear();
        auto picker = std::make_shared<kivCardPortObjectController>(c.predecessor, host);
        card->pushViewController(picker, false);
        driver::settle();
        // Both objects named "Source" are offered, each with its own description.
        std::vector<std::string> details;
        const auto model = driver::tableModel(*driver::frontTable());
        for (const auto& r : model[0].rows)
            if (r.text == "Source") details.push_back(r.detail);
        EXPECT_EQ(details, (std::vector<std::string>{"Cuts the boards", "Another saw"}));
        // Row 0 is the first "Source", the object the set-up linked to Pack. Picking it makes a
        // second link between the same two objects in the first case and closes a loop in the
        // second.
        ASSERT_TRUE(driver::tapRow(*driver::frontTable(), {0, 0}));
        ASSERT_EQ(host->added.size(), 1u);
        const auto& made = host->added[0];
        EXPECT_EQ(made->from(), c.predecessor ? source : pack);
        EXPECT_EQ(made->to(), c.predecessor ? pack : source);
        EXPECT_EQ(card->topViewController()->title(), c.title);
        ASSERT_TRUE(driver::tapBackButton());
    }
    // Inputs are the link from the set-up and the new one from Source; outputs are the link to
    // Ship and the new one back to Source.
    EXPECT_EQ(pack->numInputsFull(), 2);
    EXPECT_EQ(pack->numOutputsFull(), 2);
    d->save();
    // Counts one direction only: the link from the set-up and its twin. The loop runs from Pack to
    // Source and is not included.
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_link WHERE from_id=" + std::to_string(source->kivID()) +
                                         " AND to_id=" + std::to_string(pack->kivID())),
              2);
}

TEST_F(PortCard, LooksOnTheTabletAndPhone) {
    // Turns the iterator flag on, so the tablet picture has one switch in the on state. The phone
    // picture shows the output link, with its default port and its flags off.
    input->setForsedLink(true);
    openPort(0, Idiom::Tablet);
    uitest::compareWithReference("card-port-tablet.png");
    screen->close();
    openPort(1, Idiom::Phone);
    uitest::compareWithReference("card-port-phone.png");
}

}  // namespace
