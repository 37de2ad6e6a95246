// Timing-state regions against committed ones: a table of diagrams (scattered objects of
// every state, grids with a new object beside them, objects across the canvas border), each
// changed step by step; after every step the whole region and the tiles drawn must be those
// in tests/fixtures/objects/timing-regions.txt, made by the code before the cells were pruned
// by what meets them. How the cells are found may change; what they are may not, but for the
// clipping library's rounding of a crossing: a corner may move by a point or two, no more, and
// no corner may come or go (PLENVIO_UPDATE_FIXTURES writes the file anew).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <vector>

#include "core/kivDiagramm.h"
#include "execution/kivTiming.h"
#include "objects/polygon/VtxPolygon.h"
#include "platform/graphics/RecordingContext.h"
#include "tests/common/CommittedText.h"
#include "tests/common/OwnedRun.h"

namespace {

constexpr float kIdle = -1.0f, kRunning = 0.5f, kDone = 1.0f;

std::shared_ptr<kivObject> placed(kivDiagramm& d, const platform::Rect& r, float progress) {
    auto o = kivObject::createWithName(std::string("O"), r);
    if (progress >= 0) {
        auto t = std::make_shared<kivTiming>();
        t->setObject(o);
        t->setProgress(progress);
        o->setRealTiming(t);
    }
    d.addObject(o, true);
    return o;
}

// The regions of both states as text: the whole region's polygons, then what drawing fills.
std::string regionsText(kivDiagramm& d) {
    std::ostringstream out;
    for (int32_t state : {1, 2}) {
        out << " state " << state << " whole\n";
        if (auto region = d.vorAreaForTimingState(state, 0, 0)) {
            for (const auto& p : *region) {
                out << " ";
                if (p)
                    for (const auto& pt : p->path()) out << ' ' << pt.X << ',' << pt.Y;
                out << '\n';
            }
        }
    }
    platform::gfx::RecordingContext ctx;
    kivObject::setTacticalColoring(true);
    d.vorPathDraw(ctx, 0);
    kivObject::setTacticalColoring(false);
    out << " drawn\n";
    for (const auto& op : ctx.ops()) {
        if (op.name == "moveTo") out << "\n  ";
        else if (op.name != "lineTo") continue;
        out << ' ' << op.values[0] << ',' << op.values[1];
    }
    out << '\n';
    return out.str();
}

struct Case {
    const char* name;
    platform::Rect canvas;
    std::function<void(kivDiagramm&, std::vector<std::function<void()>>&)> make;  // fills the steps
};

platform::Rect gridCell(int i, int columns) {
    return {30.0 + (i % columns) * 170, 60.0 + (i / columns) * 160, 120, 90};
}

std::vector<Case> cases() {
    std::vector<Case> all;
    for (int round = 0; round < 6; ++round) {
        all.push_back({"scattered", {0, 0, 1600, 1200}, [round](kivDiagramm& d, auto& steps) {
                           std::mt19937 rng(100 + static_cast<uint32_t>(round));
                           std::uniform_real_distribution<double> x(-60, 1560), y(-60, 1160), w(10, 220), h(10, 160);
                           const int n = 20 + round * 12;
                           std::vector<std::shared_ptr<kivObject>> objects;
                           for (int i = 0; i < n; ++i) {
                               const int k = static_cast<int>(rng() % 3);
                               platform::Rect r{std::round(x(rng)), std::round(y(rng)), std::round(w(rng)), std::round(h(rng))};
                               objects.push_back(placed(d, r, k == 0 ? kIdle : k == 1 ? kRunning : kDone));
                           }
                           steps.push_back([&d, objects] { placed(d, {700, 520, 120, 90}, kRunning); });
                           steps.push_back([objects] { objects[3]->setRect(objects[3]->rect().offset(130, -70)); });
                           steps.push_back([&d, objects] { d.removeObject(objects[5]); });
                           steps.push_back([objects] { plenvio_test::ownedRun(objects[7], kDone); });
                       }});
    }
    // A grid all done and an idle object dropped below it; then more around it.
    all.push_back({"done grid, idle drop", {0, 0, 3600, 1800}, [](kivDiagramm& d, auto& steps) {
                       std::vector<std::shared_ptr<kivObject>> objects;
                       for (int i = 0; i < 120; ++i) objects.push_back(placed(d, gridCell(i, 20), kDone));
                       steps.push_back([&d] { placed(d, {1400, 1250, 120, 90}, kIdle); });
                       steps.push_back([&d] { placed(d, {200, 1450, 120, 90}, kIdle); });
                       steps.push_back([&d] {
                           for (int k = 0; k < 5; ++k) placed(d, {2400.0 + k * 170, 1300, 120, 90}, kIdle);
                       });
                       steps.push_back([&d, objects] { d.removeObject(objects[110]); });
                   }});
    // A grid without runs and a running object dropped below it; then moved and stopped.
    all.push_back({"idle grid, running drop", {0, 0, 3600, 1800}, [](kivDiagramm& d, auto& steps) {
                       std::vector<std::shared_ptr<kivObject>> objects;
                       for (int i = 0; i < 120; ++i) objects.push_back(placed(d, gridCell(i, 20), kIdle));
                       auto dropped = std::make_shared<std::shared_ptr<kivObject>>();
                       steps.push_back([&d, dropped] { *dropped = placed(d, {1400, 1250, 120, 90}, kRunning); });
                       steps.push_back([dropped] { (*dropped)->setRect({300, 1500, 120, 90}); });
                       steps.push_back([&d] { placed(d, {3000, 1400, 120, 90}, kDone); });
                       steps.push_back([&d, objects] { d.removeObject(objects[105]); });
                   }});
    // Done on the left, running on the right, an idle column between; runs move on.
    all.push_back({"halves", {0, 0, 4400, 1500}, [](kivDiagramm& d, auto& steps) {
                       std::vector<std::shared_ptr<kivObject>> objects;
                       for (int i = 0; i < 200; ++i) {
                           const int column = i % 25;
                           objects.push_back(placed(d, gridCell(i, 25), column < 12 ? kDone : column == 12 ? kIdle : kRunning));
                       }
                       steps.push_back([objects] { plenvio_test::ownedRun(objects[13], kDone); });
                       steps.push_back([objects] { objects[60]->setRect(objects[60]->rect().offset(40, 55)); });
                       steps.push_back([&d, objects] { d.removeObject(objects[112]); });
                   }});
    // Objects reaching over the border, touching and overlapping ones.
    all.push_back({"border", {0, 0, 1400, 1000}, [](kivDiagramm& d, auto& steps) {
                       placed(d, {-40, 300, 120, 90}, kDone);
                       placed(d, {1330, 600, 120, 90}, kRunning);
                       placed(d, {600, -30, 120, 90}, kIdle);
                       placed(d, {400, 400, 120, 90}, kDone);
                       placed(d, {520, 400, 120, 90}, kRunning);
                       placed(d, {450, 450, 120, 90}, kIdle);
                       placed(d, {900, 700, 200, 150}, kDone);
                       steps.push_back([&d] { placed(d, {700, 960, 120, 90}, kIdle); });
                       steps.push_back([&d] { placed(d, {200, 800, 80, 60}, kRunning); });
                   }});
    return all;
}

// The corners of a line of the file ("x,y x,y ..."), empty for a line of another kind.
std::vector<std::pair<double, double>> cornersOf(const std::string& line) {
    std::vector<std::pair<double, double>> out;
    std::istringstream in(line);
    std::string item;
    while (in >> item) {
        const auto comma = item.find(',');
        if (comma == std::string::npos) return {};
        out.emplace_back(std::stod(item.substr(0, comma)), std::stod(item.substr(comma + 1)));
    }
    return out;
}

// Equal, or the same corners each moved by the library's rounding at most.
bool sameRegionLine(const std::string& expected, const std::string& actual) {
    if (expected == actual) return true;
    const auto a = cornersOf(expected), b = cornersOf(actual);
    if (a.empty() || a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i].first - b[i].first) > 2 || std::fabs(a[i].second - b[i].second) > 2) return false;
    return true;
}

std::string allRegionsText() {
    kivObject::setTimingMode(0);
    std::ostringstream out;
    for (const Case& c : cases()) {
        auto d = kivDiagramm::diagrammWithName(std::string("R"), c.canvas);
        std::vector<std::function<void()>> steps;
        c.make(*d, steps);
        out << "case " << c.name << " step 0\n" << regionsText(*d);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            steps[i]();
            out << "case " << c.name << " step " << i + 1 << '\n' << regionsText(*d);
        }
    }
    return out.str();
}

TEST(TimingRegionsReference, EveryStepAsCommitted) {
    const int rounded = plenvio_test::compareWithCommitted("objects/timing-regions.txt", allRegionsText(), sameRegionLine);
    // Rounding moves a corner now and then, not as a rule.
    EXPECT_LE(rounded, 8);
}

}  // namespace
