// Each object type drawn in its states, links and a diagram background, compared with the
// committed pictures under tests/fixtures/objects (PLENVIO_UPDATE_FIXTURES writes them).
// Text edges may differ a little between library versions: a small share of pixels may
// differ, each by a tolerance.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/AppDelegate_Base.h"
#include "platform/foundation/log/Log.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTiming.h"
#include "objects/kivComment.h"
#include "objects/kivDecisionStep.h"
#include "objects/kivFolder.h"
#include "objects/kivGroup.h"
#include "objects/kivProcess.h"
#include "objects/kivResource.h"
#include "platform/foundation/time/Clock.h"
#include "platform/graphics/ImageContext.h"
#include "tests/common/TestHome.h"

using platform::Rect;
using platform::gfx::ImageContext;

namespace {

// Renders objects into bitmaps and compares them pixel by pixel with stored pictures. The sheet
// helper puts one object per look into a row of cells, gives each its timing or flag, draws it and
// passes the canvas to the comparison; the remaining tests lay out their own canvas and end in the
// same comparison. The fixture creates the application delegate and switches the static shadow
// flag on before each test and off after it. Positions, texts and times are fixed, because any
// change to them changes the pictures.
constexpr double kCell = 210;
constexpr double kStart = 1.7e9;  // a fixed start, so the date strings stay the same

// Idle, running, done, failed and on the critical path.
enum class Look { Idle, Running, Done, Failed, Critical };
// The order here is the column order of each sheet, so reordering or adding looks means new
// pictures.
constexpr Look kLooks[] = {Look::Idle, Look::Running, Look::Done, Look::Failed, Look::Critical};

// Turns a look into object state. The critical path is a flag on the object, while running, done
// and failed come from a timing: running has no end, done has an end and full progress, failed has
// an end and the stopped flag.
void applyLook(kivObject& o, Look look) {
    if (look == Look::Critical) o.setIsTOCCriticalPath(true);
    // These two looks leave the object without a timing, so no timing state colours them.
    if (look == Look::Idle || look == Look::Critical) return;
    auto t = std::make_shared<kivTiming>();
    t->setStartDirect(kStart);
    if (look == Look::Running) t->setProgress(0.4f);
    if (look == Look::Done) {
        t->setProgress(1);
        // The end is 86400 seconds, one day, after the start, so the two dates differ.
        t->setEndDirect(kStart + 86400);
    }
    if (look == Look::Failed) {
        t->setEndDirect(kStart + 3600);
        t->setIsStopped(true);
    }
    o.setRealTiming(t);
}

// Counts a pixel once however many channels are off. A channel may differ by 24; 25 counts. The
// loops run over the first image's size, so both images must have equal sizes, which the caller
// asserts first.
int differingPixels(const platform::Image& a, const platform::Image& b) {
    int off = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x) {
            const auto p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(p.r - q.r) > 24 || std::abs(p.g - q.g) > 24 || std::abs(p.b - q.b) > 24 ||
                std::abs(p.a - q.a) > 24)
                ++off;
        }
    return off;
}

// Returns void because the fatal ASSERT macros need that; a failed one leaves only this function
// and not the calling test.
void compareWithReference(ImageContext& ctx, const std::string& name) {
    auto shot = ctx.image();
    const auto reference = plenvio_test::fixture("objects/" + name);
    // In update mode the picture is written and nothing is compared, so such a run checks no
    // drawing.
    if (std::getenv("PLENVIO_UPDATE_FIXTURES") != nullptr) {
        std::filesystem::create_directories(reference.parent_path());
        ASSERT_TRUE(shot.writeToFile(reference)) << reference;
        return;
    }
    auto expected = platform::Image::fromFile(reference);
    // A missing picture is a failure and not a skip, and the message names the path.
    ASSERT_TRUE(expected) << reference;
    ASSERT_EQ(expected->pixelWidth(), shot.pixelWidth());
    ASSERT_EQ(expected->pixelHeight(), shot.pixelHeight());
    const int off = differingPixels(shot, *expected);
    // Half a percent of the pixels may be off: in a picture of 1050 by 160 that is 168000 / 200 =
    // 840.
    EXPECT_LE(off, shot.pixelWidth() * shot.pixelHeight() / 200) << off << " pixels differ from " << reference;
}

// One row of an object type in every look, made by `make` at a rect.
template <class Make>
void typeSheet(const std::string& name, Make make) {
    // Five cells wide to match the five looks; a sixth would be drawn past the right edge.
    ImageContext ctx({kCell * 5, 160}, 1, true);
    for (size_t i = 0; i < std::size(kLooks); ++i) {
        // Each object is centred in its cell, 20 + 170 + 20 = 210, which leaves room for what is
        // drawn outside its rectangle. The third one starts at 2 * 210 + 20 = 440.
        auto o = make(Rect{kCell * i + 20, 30, 170, 110});
        applyLook(*o, kLooks[i]);
        o->draw(ctx);
    }
    compareWithReference(ctx, name);
}

class ReferenceImages : public ::testing::Test {
protected:
    void SetUp() override {
        delegate = AppDelegate_Base::create();
        kivObject::setShadow(true);
    }
    void TearDown() override { kivObject::setShadow(false); }
    // The grid and footer settings are saved into no database here.
    platform::log::Capture log;
    // Declared after the log capture and so destroyed before it: messages logged while the
    // delegate goes away are still captured.
    std::shared_ptr<AppDelegate_Base> delegate;
};

TEST_F(ReferenceImages, Processes) {
    for (int32_t type : {ObjectTypeCommonProcess, ObjectTypeDataProcess, ObjectTypeLogisticsProcess}) {
        // The type's number is part of the file name, so changing an enum value makes the test
        // look for another picture.
        typeSheet("process-" + std::to_string(type) + ".png", [type](const Rect& r) {
            auto p = makeRecord<kivProcess>("Check the order", r);
            p->setKivType(type);
            p->setDescription(std::string("Call the customer back"));
            return p;
        });
    }
}

TEST_F(ReferenceImages, Resources) {
    // Counts through the types, which relies on the resource codes being consecutive from the
    // common resource to the pack.
    for (int32_t type = ObjectTypeCommonResource; type <= ObjectTypeResourcePack; ++type) {
        typeSheet("resource-" + std::to_string(type) + ".png", [type](const Rect& r) {
            auto p = makeRecord<kivResource>("Invoice", r);
            p->setKivType(type);
            return p;
        });
    }
}

TEST_F(ReferenceImages, DecisionSteps) {
    typeSheet("decision.png", [](const Rect& r) {
        auto s = makeRecord<kivDecisionStep>("Approved?", r);
        s->setAltCount(3);
        s->setStringC(std::string("Later"));
        return s;
    });
}

TEST_F(ReferenceImages, Comments) {
    ImageContext ctx({kCell * 5, 160}, 1, true);
    // The columns show styles 0 to 4 here in place of the looks, so no timing is attached.
    for (uint64_t style = 0; style < 5; ++style) {
        auto c = makeRecord<kivComment>("Note", Rect{kCell * style + 20, 30, 170, 110});
        c->setCommentStyle(style);
        c->setDescription(std::string("Style ") + std::to_string(style));
        c->draw(ctx);
    }
    compareWithReference(ctx, "comment.png");
}

TEST_F(ReferenceImages, DiagramWithLinks) {
    delegate->setIsGrid(true);
    delegate->setCopyrightString(std::string("Plenvio test sheet"));
    auto d = kivDiagramm::diagrammWithName("Order handling", Rect{0, 0, 640, 400});
    d->setIsFlagA(true);
    d->setIsHiddenOrLocked(true);
    auto a = makeRecord<kivProcess>("Receive", Rect{60, 80, 150, 90});
    auto b = makeRecord<kivResource>("Invoice", Rect{400, 80, 150, 90});
    auto c = makeRecord<kivComment>("Note", Rect{400, 250, 150, 80});
    // The list type is spelled out because the three pointers have different types and a plain
    // braced list could not deduce one.
    for (const auto& o : std::initializer_list<std::shared_ptr<kivObject>>{a, b, c}) d->addObject(o);
    auto link = [&](const std::shared_ptr<kivObject>& from, const std::shared_ptr<kivObject>& to,
                    std::initializer_list<platform::Point> pts) {
        auto l = kivLink::create();
        l->setFrom(from);
        l->setTo(to);
        size_t i = 0;
        // The counter goes up before the comparison, so only the last point is marked as the end:
        // three points give start, start, end.
        for (const auto& p : pts) l->add(++i == pts.size() ? LinkPointEnd : LinkPointStart, p);
        d->addLink(l);
        return l;
    };
    // The points sit on the objects' edges: (210, 125) is the middle of the first one's right
    // side, 60 + 150 and 80 + 45.
    link(a, b, {{210, 125}, {400, 125}})->setPort(1);
    link(a, c, {{135, 170}, {135, 290}, {400, 290}});
    // The stretch at x = 300 runs from y = 210 up to 60 and so cuts the first link, which lies at
    // y = 125.
    auto crossing = link(b, a, {{475, 170}, {475, 210}, {300, 210}, {300, 60}, {135, 60}, {135, 80}});
    crossing->setIsEmergencyLink(true);

    ImageContext ctx({640, 400}, 1, true);
    d->draw(ctx);
    d->drawHeader(ctx);
    d->drawFooter(ctx);
    // Objects go over the background and links over the objects, since later drawing covers
    // earlier.
    for (const auto& o : d->kivObjects()) o->draw(ctx);
    for (const auto& l : d->kivLinks()) l->draw(ctx);
    compareWithReference(ctx, "diagram.png");
}


// A box group with a member sticking out of its top and a lane, over tactical colouring of
// a done and a running object.
TEST_F(ReferenceImages, GroupsAndRegions) {
    auto d = kivDiagramm::diagrammWithName(std::string("Groups"), {0, 0, 640, 400});
    auto box = makeRecord<kivGroup>("Review", Rect{40, 140, 260, 200});
    auto lane = makeRecord<kivGroup>("Shipping", Rect{40, 60, 300, 60});
    // Its top at 110 is 30 above the box's top at 140, and also reaches 10 into the lane, which
    // ends at 120.
    auto done = makeRecord<kivProcess>("Checked", Rect{90, 110, 140, 80});
    auto running = makeRecord<kivProcess>("Packing", Rect{420, 240, 140, 80});
    for (const auto& o : std::initializer_list<std::shared_ptr<kivObject>>{box, lane, done, running}) d->addObject(o);
    lane->setAltCount(kivGroup::ModeVerticalLane);
    box->setLabelWidth(120);
    box->setLabelHeight(30);
    applyLook(*done, Look::Done);
    applyLook(*running, Look::Running);
    // Static like the shadow flag, so it is switched off again once the drawing is done and before
    // the comparison.
    kivObject::setTacticalColoring(true);
    ImageContext ctx({640, 400}, 1, true);
    d->draw(ctx);
    d->vorPathDraw(ctx, 0);
    // The cast is unchecked and relies on groups() holding nothing but kivGroup objects. The areas
    // are drawn before the objects, so members stay visible on top.
    for (const auto& o : d->groups()) std::static_pointer_cast<kivGroup>(o)->drawArea(ctx, 0);
    for (const auto& o : d->kivObjects()) o->draw(ctx);
    kivObject::setTacticalColoring(false);
    compareWithReference(ctx, "groups.png");
}

// Folders: plain, with contents and shared as a catalogue, shared by versions, failed.
TEST_F(ReferenceImages, Folders) {
    platform::Clock::set(kStart);  // a drill-down's run starts now: keep its date fixed
    ImageContext ctx({kCell * 4, 160}, 1, true);
    for (int i = 0; i < 4; ++i) {
        auto f = makeRecord<kivFolder>("Projects", Rect{kCell * i + 20, 30, 170, 110});
        // Only the two shared columns get an alt count, 1 for the catalogue and 2 for versions;
        // the plain and the failed folder keep the default.
        if (i == 1 || i == 2) f->setAltCount(static_cast<uint64_t>(i));
        if (i == 1) f->addDrillDownUsing(0);
        if (i == 3) applyLook(*f, Look::Failed);
        f->draw(ctx);
    }
    compareWithReference(ctx, "folders.png");
}

}  // namespace
