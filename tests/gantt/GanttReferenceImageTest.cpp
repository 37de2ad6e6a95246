// A small plan drawn as a Gantt chart (scale band and graph) compared with the committed
// picture tests/fixtures/gantt/plan.png (PLENVIO_UPDATE_FIXTURES writes it): plan and real
// bars, a decision with its answer, a critical process, a time buffer, a stopped run and the
// strips of assigned resources.
#include "tests/gantt/GanttTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivWorkResource.h"
#include "objects/ColorIdentifiers.h"
#include "platform/graphics/ImageContext.h"
#include "tests/ui/ReferenceImage.h"

using gantttest::GanttTest;
using gantttest::kPlan;
using gantttest::kReal;
using runtest::at;

namespace {

// Builds a whole plan, lets one cache lay it out, and draws its scale and graph into a bitmap. An
// environment variable decides whether that bitmap becomes the new reference or is compared with
// the stored one. The cache is made after the last change to the plan, since nothing reloads it
// afterwards.
class GanttReferenceImage : public GanttTest {};

TEST_F(GanttReferenceImage, SmallPlan) {
    // The chart depends on the present, so a fixed clock keeps the picture the same from day to
    // day.
    setNow(at(2026, 3, 7, 12));
    auto design = object("Design"), decide = object("Decide", ObjectTypeDecisionPoint), build = object("Build"),
         skip = object("Skip"), buffer = object("Buffer", runtest::kTimeBufferType), halted = object("Halted");
    link(design, decide);
    // The last number is the port the link leaves by. The run of Decide below has out port 1,
    // which makes Build the answer taken and Skip, at 0, the other one.
    link(decide, build, 0, 1);
    link(decide, skip, 0, 0);
    link(build, buffer);
    decide->setStringB(std::string("Go"));
    timing(design, kPlan, at(2026, 3, 2, 9), at(2026, 3, 4, 9), 1);
    timing(design, kReal, at(2026, 3, 2, 9), at(2026, 3, 5, 9), 1);
    timing(decide, kReal, at(2026, 3, 5, 9), at(2026, 3, 5, 15), 1)->setOutPort(1);
    timing(build, kPlan, at(2026, 3, 5, 15), at(2026, 3, 9, 15));
    timing(build, kReal, at(2026, 3, 5, 15), std::nullopt, 0.4f);
    build->setIsTOCCriticalPath(true);
    timing(buffer, kPlan, at(2026, 3, 9, 15), at(2026, 3, 11, 15));
    timing(halted, kReal, at(2026, 3, 6, 9), at(2026, 3, 8, 9))->setIsStopped(true);

    auto assign = [](const std::shared_ptr<kivObject>& o, const std::string& name, double units, uint64_t subtype) {
        auto r = kivWorkResource::create();
        r->setName(name);
        auto a = kivAssignment::create();
        a->setResource(r);
        a->setUnits(units);
        a->setSubtype(subtype);
        o->addAssignment(a);
    };
    assign(design, "Ann", 100, 0);
    assign(design, "Bob", 50, 2);
    assign(skip, "Cleo", 100, 0);

    auto cache = chart();
    ASSERT_EQ(cache->ganttItems().size(), 6u);
    // Scale band, rows and lower margin: six rows of 30 points give 42 + 180 + 12 = 234.
    const double height = 42 + cache->ganttHeight() + 12;
    platform::gfx::ImageContext ctx({cache->scaleWidth(), height}, 1, true);
    kivObject::setFillColor(ctBaseFill, ctx);
    ctx.fillRect({0, 0, cache->scaleWidth(), height});
    cache->drawScale(ctx);
    ctx.save();
    ctx.translate(0, 42);
    cache->drawGraph(ctx);
    ctx.restore();

    auto shot = ctx.image();
    const auto reference = plenvio_test::fixture("gantt/plan.png");
    // Being set is enough, even to an empty value; the test then ends without comparing anything.
    if (std::getenv("PLENVIO_UPDATE_FIXTURES") != nullptr) {
        std::filesystem::create_directories(reference.parent_path());
        ASSERT_TRUE(shot.writeToFile(reference)) << reference;
        return;
    }
    auto expected = platform::Image::fromFile(reference);
    ASSERT_TRUE(expected) << reference;
    ASSERT_EQ(expected->pixelWidth(), shot.pixelWidth());
    ASSERT_EQ(expected->pixelHeight(), shot.pixelHeight());
    const int off = uitest::differingPixels(shot, *expected);
    // Tolerates one differing pixel in 200, for instance 702 in a picture of 600 by 234.
    EXPECT_LE(off, shot.pixelWidth() * shot.pixelHeight() / 200) << off << " pixels differ from " << reference;
}

}  // namespace
