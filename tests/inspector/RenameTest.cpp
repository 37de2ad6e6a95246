// Renaming an object from each screen that edits names - the diagram's in-place editor, the
// inspector's General page and the single-table card - stores the same row and is one undo
// step, named as the diagram screen names it, that puts the old name back in the object and in
// the store; redo puts the new one back.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "canvas/layers/kivDiagTextEditLayer.h"
#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "inspector/kivCardController.h"
#include "inspector/kivGeneralPageDelegate.h"
#include "inspector/kivInspectorController.h"
#include "inspector/legacy/kivCardRootController.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/views/Touch.h"
#include "platform/ui/views/Window.h"
#include "tests/canvas/QuietDiagViewDelegate.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/inspector/InspectorTestSupport.h"

using platform::Point;
using platform::Rect;
using platform::ui::Idiom;
namespace driver = platform::ui::driver;

namespace {

// The stored row less what differs from one object to the next (its id, GUID and diagram) and
// the change stamp (the screens take their time).
using Row = std::map<std::string, std::string>;

// "column: a / b" for each column where the rows differ.
std::string differences(const Row& a, const Row& b) {
    std::string out;
    for (const auto& [column, value] : a) {
        auto it = b.find(column);
        const std::string other = it == b.end() ? "(none)" : it->second;
        if (other != value) out += column + ": " + value + " / " + other + "\n";
    }
    return out;
}

struct Outcome {
    Row renamed;
    std::size_t steps = 0;
    std::string action;
    std::optional<std::string> undone, storedUndone, redone;
};

class Rename : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kivInspectorController::setDefaultPageTag(InspectorPageGeneral);
    }
    void make() {
        d = kivDiagramm::diagrammWithName("Plan", Rect{0, 0, 1024, 768});
        obj = kivObject::kivObjectByType(ObjectTypeCommonProcess);
        obj->initWithName("Order", Rect{102, 102, 200, 160});  // on the grid: selecting it moves nothing
        obj->setKivType(ObjectTypeCommonProcess);
        obj->setDescription(std::string("Boxes"));
        d->addObject(obj);
        d->save();
    }
    Row row() {
        d->save();
        platform::Statement st = db().prepare("SELECT * FROM kiv_object WHERE object_id=" + std::to_string(obj->kivID()));
        Row out;
        if (!st.step().isRow()) return out;
        for (int c = 0; c < st.columnCount(); ++c) {
            const std::string column = st.columnName(c);
            if (column == "object_id" || column == "object_guid" || column == "diagramm_id" ||
                column == "object_timestamp")
                continue;
            out[column] = st.columnIsNull(c) ? "NULL" : st.columnText(c).value_or("");
        }
        return out;
    }
    // Replaces the text of the focused editor with "Ship".
    static void typeShip() {
        ASSERT_TRUE(driver::pressShortcut('a'));
        ASSERT_TRUE(driver::typeText("Ship"));
    }
    // Ends the event, so the step it registered is closed.
    static void endEvent() { platform::RunLoop::main().advance(0.1); }

    // The step the rename made, undone and redone.
    Outcome check(platform::UndoManager& undo, std::size_t stepsBefore) {
        Outcome o;
        o.renamed = row();
        o.steps = undo.undoCount() - stepsBefore;
        o.action = undo.undoActionName();
        undo.undo();
        o.undone = obj->name();
        o.storedUndone = row()["name"];
        undo.redo();
        o.redone = obj->name();
        return o;
    }

    Outcome onTheCanvas() {
        platform::ui::Device::setIdiom(Idiom::Tablet);
        canvastest::QuietDiagViewDelegate screen;
        auto canvas = kivDiagView::initWithDiagramm(d, &screen);
        auto window = std::make_shared<platform::ui::Window>(Rect{0, 0, 1024, 768});
        window->addSubview(canvas);
        window->makeKeyAndVisible();
        canvas->edit();
        auto tap = [&](Point p, double at) {
            using platform::ui::TouchPhase;
            const Point w = canvas->convertToWindow(p);
            window->sendTouches({{0, TouchPhase::Began, w}}, at);
            window->sendTouches({{0, TouchPhase::Ended, w}}, at + 0.05);
            platform::RunLoop::main().advance(0.5);
        };
        tap(obj->rect().center(), 1);
        platform::RunLoop::main().advance(2);
        const Rect n = obj->nameRect();
        tap(Point{n.x + n.width / 2, n.y + n.height / 2}, 5);
        EXPECT_TRUE(canvas->textLayer()->isEditing());
        auto& undo = *canvas->undoManager();
        const std::size_t before = undo.undoCount();
        typeShip();
        EXPECT_TRUE(driver::pressKey(platform::ui::Key::Escape));
        endEvent();
        return check(undo, before);
    }

    // A card's host showing the object, with an undo manager of its own.
    std::shared_ptr<inspectortest::RecordingHost> cardHost() {
        auto host = std::make_shared<inspectortest::RecordingHost>();
        host->shown = d;
        host->item = obj;
        host->undo = std::make_unique<platform::UndoManager>();
        return host;
    }

    Outcome onTheGeneralPage() {
        auto host = cardHost();
        inspectortest::CardScreen screen(Idiom::Tablet);
        auto card = std::make_shared<kivCardController>(host);
        screen.open(card);
        auto* inspector = dynamic_cast<kivInspectorController*>(card->viewControllers().front().get());
        inspector->startEdit();
        auto page = std::dynamic_pointer_cast<kivGeneralPageDelegate>(inspector->pageDelegate());
        EXPECT_TRUE(driver::typeInto(*page->nameEdit(), "x"));
        typeShip();
        inspector->saveEdited();
        endEvent();
        Outcome o = check(*host->undo, 0);
        screen.close();
        return o;
    }

    Outcome onTheSingleTableCard() {
        auto host = cardHost();
        uitest::Screen ui(Idiom::Tablet);
        auto root = std::make_shared<platform::ui::ViewController>();
        ui.show(root);
        auto card = kivCardRootController::create(host, true);
        auto nav = std::make_shared<platform::ui::NavigationController>(card);
        root->presentViewController(nav, false);
        driver::settle();
        EXPECT_TRUE(driver::typeInto(*card->nameEdit(), "x"));
        typeShip();
        card->saveEdited();
        endEvent();
        Outcome o = check(*host->undo, 0);
        root->dismissViewController(false);
        driver::settle();
        return o;
    }

    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> obj;
};

TEST_F(Rename, EveryScreenStoresTheSameRowAndUndoesInOneStep) {
    const std::vector<std::pair<const char*, std::function<Outcome()>>> screens{
        {"canvas", [this] { return onTheCanvas(); }},
        {"general page", [this] { return onTheGeneralPage(); }},
        {"single-table card", [this] { return onTheSingleTableCard(); }},
    };
    std::optional<Row> first;
    for (const auto& [name, rename] : screens) {
        SCOPED_TRACE(name);
        make();
        const Outcome o = rename();
        EXPECT_EQ(o.renamed.at("name"), "Ship");
        EXPECT_EQ(o.renamed.at("description"), "Boxes");
        if (first) EXPECT_EQ(differences(o.renamed, *first), "");
        else first = o.renamed;
        EXPECT_EQ(o.steps, 1u);
        EXPECT_EQ(o.action, "Name");
        EXPECT_EQ(o.undone, "Order");
        EXPECT_EQ(o.storedUndone, "Order");
        EXPECT_EQ(o.redone, "Ship");
    }
}

// The General page edits both texts at once: one step, named for the name, puts both back,
// also where the manager does not group by event.
TEST_F(Rename, BothTextsEditedTogetherAreOneStep) {
    make();
    auto host = cardHost();
    host->undo->setGroupsByEvent(false);
    inspectortest::CardScreen screen(Idiom::Tablet);
    auto card = std::make_shared<kivCardController>(host);
    screen.open(card);
    auto* inspector = dynamic_cast<kivInspectorController*>(card->viewControllers().front().get());
    inspector->startEdit();
    auto page = std::dynamic_pointer_cast<kivGeneralPageDelegate>(inspector->pageDelegate());
    ASSERT_TRUE(driver::typeInto(*page->nameEdit(), "s"));
    ASSERT_TRUE(driver::typeInto(*page->descEdit(), "!"));
    inspector->saveEdited();
    EXPECT_EQ(host->undo->undoCount(), 1u);
    EXPECT_EQ(host->undo->undoActionName(), "Name");
    host->undo->undo();
    EXPECT_EQ(obj->name(), "Order");
    EXPECT_EQ(obj->description(), "Boxes");
    host->undo->redo();
    EXPECT_EQ(obj->name(), "Orders");
    EXPECT_EQ(obj->description(), "Boxes!");
    screen.close();
}

}  // namespace
