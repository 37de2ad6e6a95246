// The in-place editor of names and descriptions: opened by a tap on the selected object's
// name, typing goes into the object as it is typed (combining marks included), an empty text
// stores no name, closing records one undo step, and the patch keeps the drill-down marker.
#include <gtest/gtest.h>

#include "canvas/layers/kivDiagTextEditLayer.h"
#include "canvas/view/kivDiagView.h"
#include "canvas/view/kivDiagViewDelegate.h"
#include "core/kivDiagramm.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/views/Touch.h"
#include "platform/ui/views/Window.h"
#include "tests/canvas/QuietDiagViewDelegate.h"
#include "tests/core/CoreTestSupport.h"

using platform::Point;
using platform::Rect;

namespace {

using TextScreen = canvastest::QuietDiagViewDelegate;

class TextEditLayerTest : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        platform::ui::Device::setIdiom(platform::ui::Idiom::Tablet);
        diagram = kivDiagramm::diagrammWithName(std::string("Plan"), Rect{0, 0, 1024, 768});
        a = kivObject::kivObjectByType(ObjectTypeObject);
        a->setRect(Rect{100, 100, 200, 160});
        a->setName(std::string("Order"));
        diagram->addObject(a);
        canvas = kivDiagView::initWithDiagramm(diagram, &screen);
        window = std::make_shared<platform::ui::Window>(Rect{0, 0, 1024, 768});
        window->addSubview(canvas);
        window->makeKeyAndVisible();
        canvas->edit();
    }
    void tap(Point p, double at) {
        using platform::ui::TouchPhase;
        const Point w = canvas->convertToWindow(p);
        window->sendTouches({{0, TouchPhase::Began, w}}, at);
        window->sendTouches({{0, TouchPhase::Ended, w}}, at + 0.05);
        platform::RunLoop::main().advance(0.5);
    }
    // Selects the object, then taps its name a while later.
    void openNameEditor() {
        tap(a->rect().center(), 1);
        ASSERT_EQ(canvas->editedObject(), a);
        platform::RunLoop::main().advance(2);
        const Rect n = a->nameRect();
        tap(Point{n.x + n.width / 2, n.y + n.height / 2}, 5);
    }

    TextScreen screen;
    std::shared_ptr<kivDiagramm> diagram;
    std::shared_ptr<kivObject> a;
    std::shared_ptr<kivDiagView> canvas;
    std::shared_ptr<platform::ui::Window> window;
};

}  // namespace

TEST_F(TextEditLayerTest, TypingGoesIntoTheNameAndClosingIsOneUndoStep) {
    openNameEditor();
    auto& layer = *canvas->textLayer();
    ASSERT_TRUE(layer.isEditing());
    EXPECT_EQ(canvas->textMode(), 1);
    EXPECT_FALSE(layer.isHidden());
    EXPECT_EQ(layer.textView()->text(), "Order");

    // Replace the text: e + combining acute stays one character of the name.
    layer.textView()->setSelectedRange(platform::ui::TextRange{0, layer.textView()->text().size()});
    ASSERT_TRUE(platform::ui::driver::typeText("Cafe\xCC\x81"));
    EXPECT_EQ(a->name(), std::optional<std::string>("Cafe\xCC\x81"));
    ASSERT_TRUE(platform::ui::driver::pressKey(platform::ui::Key::Escape));
    EXPECT_FALSE(layer.isEditing());
    EXPECT_EQ(canvas->textMode(), 0);
    EXPECT_TRUE(layer.isHidden());

    platform::RunLoop::main().advance(0.1);
    ASSERT_TRUE(canvas->undoManager()->canUndo());
    canvas->undoManager()->undo();
    EXPECT_EQ(a->name(), std::optional<std::string>("Order"));
    canvas->undoManager()->redo();
    EXPECT_EQ(a->name(), std::optional<std::string>("Cafe\xCC\x81"));
}

TEST_F(TextEditLayerTest, AnEmptiedNameIsNoNameAndReturnCloses) {
    openNameEditor();
    auto& layer = *canvas->textLayer();
    ASSERT_TRUE(layer.isEditing());
    layer.textView()->setSelectedRange(platform::ui::TextRange{0, layer.textView()->text().size()});
    ASSERT_TRUE(platform::ui::driver::pressKey(platform::ui::Key::Backspace));
    EXPECT_FALSE(a->name().has_value());
    ASSERT_TRUE(platform::ui::driver::pressKey(platform::ui::Key::Return));
    EXPECT_FALSE(layer.isEditing());
    EXPECT_FALSE(a->name().has_value());
}

// The patch covers the text from the top of the block down, leaving the drill-down marker's
// corner alone, and puts the check mark in the content area's bottom-right corner.
TEST_F(TextEditLayerTest, ThePatchAndTheCheckMark) {
    openNameEditor();
    auto& layer = *canvas->textLayer();
    ASSERT_TRUE(layer.isEditing());
    platform::gfx::RecordingContext ctx;
    layer.drawRect(ctx, layer.bounds());
    const Rect c = a->contentRect();
    const double t = a->nameRect().y + 1;
    const Rect P{c.x - 1, t - 1, c.width + 2, c.height - (t - c.y) + 3};
    bool found = false;
    for (const auto& op : ctx.ops("addRect"))
        found = found || op.values == std::vector<double>{P.x, P.y, P.width, P.height};
    EXPECT_TRUE(found);
    EXPECT_EQ(layer.closeFrame(), (Rect{P.x + P.width - 10, P.y + P.height - 10, 10, 10}));
    // The button over the check mark closes the editor.
    const Rect button = layer.closeButton()->frame();
    EXPECT_EQ(button, (Rect{c.x + c.width - 20 - a->frameRect().x, c.y + c.height - 20 - a->frameRect().y, 20, 20}));
    ASSERT_TRUE(platform::ui::driver::tapView(*layer.closeButton()));
    EXPECT_FALSE(layer.isEditing());
    // Closed, nothing is drawn.
    platform::gfx::RecordingContext closed;
    layer.drawRect(closed, layer.bounds());
    EXPECT_TRUE(closed.ops().empty());
}
