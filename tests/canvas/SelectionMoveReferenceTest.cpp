// A selection dragged by touch, saved, undone and redone on a table of small diagrams, every
// step's state written as text and compared with tests/fixtures/canvas/selection-moves.txt,
// the same steps as the canvas took them when every member searched the set's link list
// (PLENVIO_UPDATE_FIXTURES writes the file instead). A step's text holds the objects'
// rectangles and save marks, every link's ends, ports, flags and route, the selection, the
// undo state and, after each autosave, the stored rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/layers/kivDiagEditFrameLayer.h"
#include "canvas/layers/kivDiagEditLayer.h"
#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/graphics/ImageContext.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"
#include "tests/canvas/CanvasInWindow.h"
#include "tests/canvas/QuietDiagViewDelegate.h"
#include "tests/canvas/SelectionOf.h"
#include "tests/common/CommittedText.h"
#include "tests/core/CoreTestSupport.h"

using platform::Point;
using platform::Rect;

namespace {

// Seventeen significant digits tell any two different doubles apart, so a change in the last bit
// shows in the text. 0.1 comes out as 0.10000000000000001. The longest result has 24 characters
// and fits the buffer.
std::string num(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string rectText(const Rect& r) { return "{" + num(r.x) + "," + num(r.y) + "," + num(r.width) + "," + num(r.height) + "}"; }

// The store's own GUID, made anew for every store, as "<store>".
std::string withoutStoreGUID(std::string text) {
    const std::string guid = AppDelegate_Base::kivGUID().value_or("");
    // An empty search string is found at every position, so without this return the loop below
    // would insert the mark without end.
    if (guid.empty()) return text;
    for (size_t at = text.find(guid); at != std::string::npos; at = text.find(guid, at))
        text.replace(at, guid.size(), "<store>");
    return text;
}

// "-" stands for no object and "?" for an object without a name, so the two stay apart in the
// text.
std::string nameOf(const std::shared_ptr<kivObject>& o) { return o ? o->name().value_or("?") : "-"; }

// A stored diagram on a canvas filling a key window, in edit mode; the canvas's points are
// the window's. Each case adds its objects and links, then picks a selection.
class SelectionMoveReference : public coretest::CoreTest {
public:
    void SetUp() override {
        CoreTest::SetUp();
        platform::ui::Device::setIdiom(platform::ui::Idiom::Tablet);
    }
    // The menu is hidden and the waiting work run while the canvas still exists; then the canvas
    // goes before its controller and window.
    void TearDown() override {
        platform::ui::MenuController::shared().setMenuVisible(false);
        host.runUntilIdle();
        canvas.reset();
        root.reset();
        window.reset();
    }

    // With 0 layers the diagram keeps the list it was created with. The object list is emptied
    // because the cases pick objects by index from 0, and one fixture serves all the cases in
    // turn.
    void makeDiagram(int layers) {
        d = kivDiagramm::diagrammWithName(std::string("Moves"), Rect{0, 0, 2000, 1500});
        if (layers > 0) {
            std::vector<std::shared_ptr<kivDiagramLayer>> list;
            for (int i = 0; i < layers; ++i) list.push_back(kivDiagramLayer::create());
            d->setKivLayers(list);
        }
        d->save();
        objects.clear();
    }
    // `objects` keeps the order of creation, which the cases count on: after grid() on an empty
    // diagram, objects[5] is G5.
    std::shared_ptr<kivObject> add(const std::string& name, const Rect& r, int32_t type = ObjectTypeCommonProcess) {
        auto o = kivObject::kivObjectByType(type);
        o->setName(name);
        o->setRect(r);
        d->addNewObject(o);
        objects.push_back(o);
        return o;
    }
    // A three by four grid of processes from `at`, each linked to its right and lower neighbour.
    void grid(Point at) {
        std::vector<std::shared_ptr<kivObject>> g;
        for (int i = 0; i < 12; ++i)
            g.push_back(add("G" + std::to_string(i), Rect{at.x + (i % 4) * 220.0, at.y + (i / 4) * 180.0, 150, 100}));
        for (int i = 0; i < 12; ++i) {
            // The last column has no right neighbour and the last row no lower one, which gives 9
            // links across and 8 down. The order of creation matters, as the links are written to
            // the text in the diagram's order.
            if (i % 4 != 3) d->linkFrom(g[static_cast<size_t>(i)], g[static_cast<size_t>(i + 1)]);
            if (i + 4 < 12) d->linkFrom(g[static_cast<size_t>(i)], g[static_cast<size_t>(i + 4)]);
        }
    }
    // Call this once the case's objects and links are in place: it saves them first, so the drag
    // starts from a stored diagram, and then puts the canvas in edit mode for the selection that
    // follows.
    void show() {
        d->save();
        canvas = canvastest::canvasInWindow(d, &screen, window, root);
        canvas->edit();
        host.runUntilIdle();
    }
    void select(std::initializer_list<std::shared_ptr<kivObject>> members) {
        canvas->setSelection(canvastest::selectionOf(d, members));
        host.runUntilIdle();
    }
    // Pressed and held past the canvas's touch delay, as a drag starts.
    void down(Point p) {
        host.touchDown(p);
        host.advance(0.2);
        host.runUntilIdle();
    }
    void move(Point p) {
        host.touchMove(p);
        host.runUntilIdle();
    }
    void up(Point p) {
        host.touchUp(p);
        host.runUntilIdle();
    }
    // The undo manager is reached through the canvas, so undo and redo must be done before the
    // canvas is released.
    platform::UndoManager& undo() { return *canvas->undoManager(); }

    // The model and the canvas as a step leaves them.
    std::string state() {
        std::ostringstream out;
        // Objects are written in the diagram's own order, not by name, so a step that reorders
        // them changes the text even when no rectangle moves.
        for (const auto& o : d->kivObjects().toVector())
            out << "object " << nameOf(o) << " " << rectText(o->rect()) << " frame " << rectText(o->frameRect())
                << " save " << o->isNeedSave() << "\n";
        for (const auto& l : d->kivLinks()) {
            out << "link " << nameOf(l->from()) << ">" << nameOf(l->to()) << " port " << l->port() << "/" << l->outPort()
                << " layer " << l->layer() << " forsed " << l->forsedLink() << " touched " << l->isLinkTouched()
                << " save " << l->isNeedSave() << " points";
            for (int64_t i = 0; i < l->count(); ++i)
                out << " " << l->points()[i].type << "@" << num(l->points()[i].point.x) << "," << num(l->points()[i].point.y);
            out << "\n";
        }
        if (const auto& set = canvas->editedSet()) {
            out << "selection " << set->kivObjects().size() << " objects " << set->kivLinks().size() << " links rect "
                << rectText(set->rect()) << " bounds " << rectText(set->bounds()) << " wrong";
            // The list of wrong members may be null; null and empty both leave the bare word
            // "wrong".
            if (set->wrongObjects())
                for (const auto& o : *set->wrongObjects()) out << " " << nameOf(o);
            out << "\n";
        } else {
            out << "no selection\n";
        }
        out << "mode " << canvas->editMode() << " edit " << rectText(canvas->editRect()) << " offset "
            << num(canvas->moveOffset().width) << "," << num(canvas->moveOffset().height) << "\n";
        out << "undo " << undo().canUndo() << " '" << undo().undoActionName() << "' redo " << undo().canRedo() << " '"
            << undo().redoActionName() << "'\n";
        return out.str();
    }
    // The stored rows of the diagram's objects and links, after an autosave.
    std::string rows() {
        // The autosave runs first, so the rows show what the step has just stored. It also changes
        // the state: save marks read after this call are those the save left.
        delegate->fireAutosave();
        std::ostringstream out;
        const std::string id = std::to_string(d->kivID());
        for (const std::string table : {"kiv_object", "kiv_link"}) {
            std::string columns;
            // The columns are asked of the table, so adding one to the schema changes the text and
            // calls for a new committed file.
            for (const auto& c : coretest::columnsOf(db(), table)) columns += (columns.empty() ? "" : ",") + c;
            const std::string order = table == "kiv_object" ? "object_id" : "link_id";
            // Without the ORDER BY, SQLite promises no row order and the text could differ between
            // equal stores.
            platform::Statement st = db().prepare("SELECT " + columns + " FROM " + table + " WHERE diagramm_id=" + id + " ORDER BY " + order);
            while (st.step().isRow()) {
                out << table << ":";
                for (int c = 0; c < st.columnCount(); ++c) {
                    // Blobs are written as their length and then each byte in decimal, so bytes 1,
                    // 0, 255 read "blob3:1.0.255.|" and a single changed byte shows.
                    if (st.columnType(c) == platform::ColumnType::Blob) {
                        const auto blob = st.columnBlob(c);
                        out << "blob" << blob.size() << ":";
                        for (uint8_t b : blob) out << static_cast<int>(b) << ".";
                        out << "|";
                    } else {
                        out << withoutStoreGUID(st.columnText(c).value_or("NULL")) << "|";
                    }
                }
                out << "\n";
            }
        }
        return out.str();
    }

    // Declared first, so it is destroyed after the fixture's other members, which are used through
    // it.
    platform::host::HeadlessHost host;
    canvastest::QuietDiagViewDelegate screen;
    std::shared_ptr<kivDiagramm> d;
    std::vector<std::shared_ptr<kivObject>> objects;
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<kivDiagView> canvas;
};

// Each entry of `moves` is an offset from the point of the press, not from the move before: {7, 3}
// and then {40, 21} leave the finger at +40, +21.
struct Case {
    const char* name;
    int layers;
    // Builds the diagram, shows it and makes the selection; answers where the finger takes it.
    std::function<Point(SelectionMoveReference&)> make;
    // The finger's moves after the press, the last one where it is lifted.
    std::vector<Point> moves;
};

Point centreOf(const std::shared_ptr<kivObject>& o) { return o->rect().center(); }

// The list is built once and its functions work on the fixture passed to them. Names and order
// both go into the text, so renaming or reordering a case changes what is compared.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"all of a grid", 0,
         [](SelectionMoveReference& t) {
             t.grid({52, 82});
             t.show();
             t.canvas->selectAll();
             // G5's centre is (347, 312), so the last offset lifts the finger at (410, 353).
             return centreOf(t.objects[5]);
         },
         {{7, 3}, {40, 21}, {63, 41}}},
        {"part of a grid, the border links follow", 0,
         [](SelectionMoveReference& t) {
             t.grid({52, 82});
             t.show();
             // The right column. The two links down the column lie inside the selection, while
             // those from G2, G6 and G10 have one end outside.
             t.select({t.objects[3], t.objects[7], t.objects[11]});
             return centreOf(t.objects[7]);
         },
         {{11, 9}, {63, 26}, {117, 33}}},
        {"a move onto an outsider is refused, then one beside it taken", 0,
         [](SelectionMoveReference& t) {
             t.grid({52, 82});
             t.show();
             // At +110 G0 would span x 162 to 312 and cover part of G1, which starts at 272. At
             // +900 it starts at 952, past the grid's right edge at 862.
             t.select({t.objects[0], t.objects[4]});
             return centreOf(t.objects[0]);
         },
         {{110, 0}, {900, 0}, {906, 7}}},
        {"a group with its members and a shaped route", 0,
         [](SelectionMoveReference& t) {
             // The group spans x 52 to 612 and y 82 to 402, so A and B lie within it and C, at
             // 812, lies outside.
             auto g = t.add("Group", Rect{52, 82, 560, 320}, ObjectTypeGroup);
             auto a = t.add("A", Rect{112, 202, 150, 100});
             auto b = t.add("B", Rect{372, 202, 150, 100});
             auto c = t.add("C", Rect{812, 202, 150, 100});
             auto ab = t.d->linkFrom(a, b);
             auto bc = t.d->linkFrom(b, c);
             t.d->linkFrom(c, a);
             // A hand-made detour on a to b.
             ab->addSplitPairAfter(0);
             // Only y changes: the point keeps its x and goes up to 150, above the tops of A and B
             // at 202.
             ab->movePoint(1, {ab->points()[1].point.x, 150});
             ab->setIsLinkTouched(true);
             (void)bc;
             t.show();
             t.canvas->selectAll();
             return centreOf(a);
         },
         {{30, 40}, {61, 79}}},
        {"the active layer only, links to another layer are border links", 2,
         [](SelectionMoveReference& t) {
             auto a = t.add("A", Rect{112, 212, 150, 100});
             auto b = t.add("B", Rect{412, 212, 150, 100});
             auto c = t.add("C", Rect{712, 212, 150, 100});
             a->setLayers(kivObject::layerBit(0));
             b->setLayers(kivObject::layerBit(0));
             c->setLayers(kivObject::layerBit(1));
             t.d->linkFrom(a, b);
             t.d->linkFrom(b, c);
             t.d->linkFrom(c, a);
             // The active layer must be set before selectAll, which is to take A and B and leave
             // C, on the other layer, out.
             t.d->setActiveLayer(0);
             t.show();
             t.canvas->selectAll();
             return centreOf(a);
         },
         {{20, 120}, {41, 239}}},
        {"parallel links, a loop and an object without links", 0,
         [](SelectionMoveReference& t) {
             auto a = t.add("A", Rect{112, 112, 150, 100});
             auto b = t.add("B", Rect{512, 112, 150, 100});
             t.add("Alone", Rect{112, 412, 150, 100});
             auto c = t.add("C", Rect{912, 112, 150, 100});
             t.d->linkFrom(a, b);
             t.d->linkFrom(a, b);
             t.d->linkFrom(b, a);
             t.d->linkFrom(b, c);
             // The loop's route is given in absolute points that must fit A's rectangle: it leaves
             // the right edge at x 262, goes 30 out and 40 down, and returns to the same edge. A
             // point's type names the direction of the segment that reaches it.
             auto loop = kivLink::createWithFrom(a, a);
             loop->add(LinkPointStart, {262, 142});
             loop->add(LinkPointHorizontal, {292, 142});
             loop->add(LinkPointVertical, {292, 182});
             loop->add(LinkPointEnd | LinkPointHorizontal, {262, 182});
             t.d->addLink(loop);
             t.show();
             // objects[2] is "Alone", the third one added. C is left out, so the link from B to C
             // crosses the selection's border.
             t.select({a, b, t.objects[2]});
             return centreOf(b);
         },
         {{-33, 57}, {-64, 118}}},
    };
    return all;
}

std::string allSteps(SelectionMoveReference& t) {
    std::ostringstream out;
    for (const auto& c : cases()) {
        t.makeDiagram(c.layers);
        const Point grip = c.make(t);
        t.host.runUntilIdle();
        out << "case " << c.name << " selected\n" << t.state();
        t.down(grip);
        for (size_t i = 0; i < c.moves.size(); ++i) {
            const Point p{grip.x + c.moves[i].x, grip.y + c.moves[i].y};
            t.move(p);
            out << "case " << c.name << " move " << i + 1 << "\n" << t.state();
            if (i + 1 == c.moves.size()) {
                // Lifted where the last move ended, so the release adds no movement of its own and
                // the text shows what letting go does.
                t.up(p);
                out << "case " << c.name << " released\n" << t.state();
            }
        }
        // Since C++17 the operands of << are evaluated from left to right, so rows() autosaves
        // before state() reads the marks. Swapping them would record the marks from before the
        // save.
        out << "case " << c.name << " saved\n" << t.rows() << t.state();
        // The second undo shows that redo leaves the move undoable again. Each step is written
        // before its autosave and again after it.
        for (const char* step : {"undone", "redone", "undone again"}) {
            if (std::string(step) == "redone") {
                t.undo().redo();
            } else {
                t.undo().undo();
            }
            t.host.runUntilIdle();
            out << "case " << c.name << " " << step << "\n" << t.state() << "case " << c.name << " " << step << " saved\n"
                << t.rows() << t.state();
        }
        // The next case makes its own canvas and window in show(), so these are released first,
        // the canvas before the window it fills.
        t.canvas.reset();
        t.window.reset();
    }
    return out.str();
}

}  // namespace

TEST_F(SelectionMoveReference, EveryStepAsCommitted) {
    // The cases share one text and one comparison; the "case" heading before each state tells
    // where a difference lies.
    EXPECT_EQ(plenvio_test::compareWithCommitted("canvas/selection-moves.txt", allSteps(*this)), 0);
}

// The edit layer (the moving copy) and the edit frame layer (outlines, bends, wrong members)
// asked to draw a small dirty area leave every pixel of it as drawing the whole selection
// does, on a selection being moved with some members refused.
TEST_F(SelectionMoveReference, DrawingWhatMeetsTheDirtyAreaLeavesItsPixels) {
    // The finger is not lifted in this test: the layers are compared in the middle of a drag,
    // while the moving copy and the refused members are there to draw.
    makeDiagram(0);
    grid({52, 82});
    auto g = add("Group", Rect{1000, 82, 420, 300}, ObjectTypeGroup);
    add("In group", Rect{1072, 202, 150, 100});
    show();
    // The two upper rows, moved a row down: the lower one onto the third row, refused.
    select({objects[0], objects[1], objects[2], objects[3], objects[4], objects[5], objects[6], objects[7]});
    const Point grip = centreOf(objects[1]);
    down(grip);
    move({grip.x + 7, grip.y + 9});
    // 180 is one row of the grid, so the second row, from y 262, lands at 442 where the third row
    // stands. The 12 sideways still leaves the boxes overlapping.
    move({grip.x + 12, grip.y + 180});
    // Without refused members their marks would not be drawn and the comparison would pass without
    // covering them, so the test stops here.
    ASSERT_TRUE(canvas->editedSet()->wrongObjects() && !canvas->editedSet()->wrongObjects()->empty());
    const std::vector<Rect> areas = {{0, 0, 20, 20},     {40, 40, 120, 90},   {150, 100, 260, 140},
                                     {205, 60, 30, 300}, {600, 150, 400, 40}, {900, 20, 500, 500}};
    for (platform::ui::View* layer : {static_cast<platform::ui::View*>(canvas->editLayer().get()),
                                      static_cast<platform::ui::View*>(canvas->editFrameLayer().get())}) {
        const Rect whole = layer->bounds();
        int inked = 0;
        for (const Rect& area : areas) {
            SCOPED_TRACE(rectText(area));
            auto drawn = [&](const Rect& dirty) {
                platform::gfx::ImageContext ctx(area.size());
                // The shift puts the area's corner at the image's origin. It comes before the clip
                // because the clip is given in the layer's coordinates.
                ctx.translate(-area.x, -area.y);
                ctx.clipToRect(area);
                layer->drawRect(ctx, dirty);
                std::vector<platform::Rgba8> px;
                for (int y = 0; y < ctx.pixelHeight(); ++y)
                    for (int x = 0; x < ctx.pixelWidth(); ++x) px.push_back(ctx.pixel(x, y));
                return px;
            };
            // Both images have the same size, shift and clip and differ only in the dirty area the
            // layer is told, so a differing pixel means something was wrongly skipped or drawn
            // differently.
            const auto all = drawn(whole), part = drawn(area);
            int differing = 0;
            for (size_t i = 0; i < all.size(); ++i) {
                differing += all[i] != part[i];
                // Counts the pixels with ink over all the areas of one layer. Two blank images
                // would also compare equal, so the check after the loop asks for more than 1000.
                inked += all[i].a != 0;
            }
            EXPECT_EQ(differing, 0);
        }
        // The areas hold something of the selection.
        EXPECT_GT(inked, 1000);
    }
    (void)g;
}
