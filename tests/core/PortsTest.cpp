// Ports: attachment points on the outline, side codes, scaling switches and analysis marks.
#include <gtest/gtest.h>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"

namespace {

struct PortCase {
    platform::Point in;
    platform::Point out;
};

std::shared_ptr<kivObject> shaped(platform::Rect r, float gR, float gH) {
    auto o = kivObject::createWithName(std::string("P"), r);
    o->setGR(gR);
    o->setGH(gH);
    return o;
}

TEST(Ports, AttachmentPointsSnapToTheGridInsideTheMargins) {
    auto o = shaped({100, 100, 150, 120}, 10, 10);
    const PortCase cases[] = {
        {{160, 95}, {162, 100}},   // top edge, x snapped
        {{245, 130}, {250, 132}},  // right edge, y limited below by r + g
        {{30, 300}, {100, 202}},   // left edge, y limited to 200 and snapped
        {{180, 230}, {182, 220}},  // bottom edge
        {{90, 90}, {112, 100}},    // equal distance to top and left: top edge, x limited to x + r
        {{255, 212}, {250, 212}},  // right edge, upper limit y + h - r
    };
    for (const auto& c : cases) {
        auto p = o->portFor(c.in);
        EXPECT_EQ(p.x, c.out.x) << c.in.x << "," << c.in.y;
        EXPECT_EQ(p.y, c.out.y) << c.in.x << "," << c.in.y;
        EXPECT_EQ(o->inPortFor(c.in).x, p.x);
        EXPECT_EQ(o->outPortFor(c.in).y, p.y);
    }
}

TEST(Ports, ShortEdgeTakesTheUpperLimit) {
    // A 20-point wide top edge with margins of 15 on each side: lower limit 115, upper 105.
    auto o = shaped({100, 100, 20, 200}, 15, 0);
    auto p = o->portFor({110, 90});
    EXPECT_EQ(p.y, 100);
    EXPECT_EQ(p.x, 102);  // 105 snapped to the grid that starts at 12
}

TEST(Ports, SideCodes) {
    const platform::Rect r{100, 100, 150, 120};
    struct Case {
        platform::Point p;
        int64_t code;
    };
    for (const Case& c : {Case{{100, 100}, 20}, Case{{250, 100}, 20}, Case{{100, 220}, 24}, Case{{160, 220}, 24},
                          Case{{100, 150}, 33}, Case{{250, 150}, 34}, Case{{150, 150}, 0}, Case{{99, 150}, 0}}) {
        EXPECT_EQ(kivObject::portFlags(c.p, r), c.code) << c.p.x << "," << c.p.y;
    }
    auto o = shaped(r, 0, 0);
    EXPECT_EQ(o->portFlags({100, 100}), 20);
    EXPECT_EQ(o->portFlags({175, 160}), 0);
}

TEST(Ports, PortsScaleOnlyWithADrillDown) {
    auto o = shaped({0, 0, 100, 100}, 0, 0);
    EXPECT_FALSE(o->scaleInPorts());
    EXPECT_FALSE(o->scaleOutPorts());
    o->setDrillDownID(42);
    EXPECT_TRUE(o->scaleInPorts());
    EXPECT_TRUE(o->scaleOutPorts());
}

class CountingDiagram : public kivDiagramm {
public:
    void objectChanged() override {
        ++changes;
        kivDiagramm::objectChanged();
    }
    int changes = 0;
};

TEST(Ports, ClearingMarksRecordsOneChangePerMark) {
    auto d = makeRecord<CountingDiagram>(std::string("D"), platform::Rect{0, 0, 500, 500});
    auto o = shaped({0, 0, 100, 100}, 0, 0);
    o->setDiagramm(d);
    EXPECT_FALSE(o->isHaveTOCMark());
    o->clearTOCMarks();
    EXPECT_EQ(d->changes, 0);

    o->setIsTOCNoETWarn(true);
    o->setIsTOCNeedBuffer(true);
    EXPECT_TRUE(o->isHaveTOCMark());
    o->clearTOCMarks();
    EXPECT_EQ(d->changes, 2);
    EXPECT_FALSE(o->isHaveTOCMark());
    EXPECT_TRUE(o->isNeedSave());
}

}  // namespace

#include "core/kivLink.h"
#include "tests/core/ModelTestTree.h"

namespace {

TEST(Ports, InputsAndOutputsLeaveOutSkipClassEnds) {
    auto d = modeltest::diagram("D");
    auto a = modeltest::add(d, 100, "A");
    auto b = modeltest::add(d, 100, "B");
    auto c = modeltest::add(d, 502, "C");  // a comment
    auto ab = modeltest::connect(d, a, b);
    auto cb = modeltest::connect(d, c, b);
    auto bc = modeltest::connect(d, b, c);
    auto ba = modeltest::connect(d, b, a);

    using Links = std::vector<std::shared_ptr<kivLink>>;
    EXPECT_EQ(b->inputs(), (Links{ab}));
    EXPECT_EQ(b->inputsFull(), (Links{ab, cb}));
    EXPECT_EQ(b->numInputs(), 1);
    EXPECT_EQ(b->numInputsFull(), 2);
    EXPECT_EQ(b->outputs(), (Links{ba}));
    EXPECT_EQ(b->outputsFull(), (Links{bc, ba}));
    EXPECT_EQ(b->numOutputs(), 1);
    EXPECT_EQ(b->numOutputsFull(), 2);

    EXPECT_TRUE(c->inputs().empty());
    EXPECT_EQ(c->numInputs(), 0);
    EXPECT_EQ(c->inputsFull(), (Links{bc}));
    EXPECT_EQ(c->numOutputsFull(), 1);

    auto loose = kivObject::createWithName(std::string("L"), platform::Rect{});
    EXPECT_TRUE(loose->inputs().empty());
    EXPECT_EQ(loose->numInputs(), 0);
    EXPECT_EQ(loose->numOutputsFull(), 0);
}

}  // namespace
