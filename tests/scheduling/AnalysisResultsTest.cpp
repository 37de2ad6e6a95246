// The whole project analysis on a table of diagrams, its results read back as one text per
// diagram (every object's and link's marks, starts, late starts, buffer sizes and plan dates,
// and the diagram's estimates) and compared by digest with what the analysis gave before its
// walks were made to grow linearly with the diagram. The diagrams are random (made from the
// raw output of a seeded Mersenne Twister, which the standard fixes), acyclic or with cycles,
// with buffers, documents, comments, emergency and forced links and a plan start, a grid, and
// drill-downs joined to their parent diagram by links that leave a diagram, analysed twice.
#include <cstdio>
#include <random>

#include "tests/scheduling/AnalysisTestSupport.h"

namespace {

using analysistest::AnalysisTest;
using analysistest::kHour;
using analysistest::kPlan;

std::string number(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

uint64_t digest(const std::string& text) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
    return h;
}

class AnalysisResults : public AnalysisTest {
protected:
    // A diagram of `count` objects, links drawn from `rng` (forward only in a shuffled order
    // when acyclic); some buffers, documents and comments, some emergency and forced links,
    // and a plan start on the first object.
    void randomDiagram(std::mt19937& rng, int count, bool acyclic) {
        auto below = [&rng](uint32_t n) { return static_cast<int>(rng() % n); };
        std::vector<std::shared_ptr<kivObject>> objects;
        for (int i = 0; i < count; ++i) {
            const int kind = below(100);
            const std::string name = "O" + std::to_string(i);
            if (kind < 10) {
                objects.push_back(buffer(name));
            } else if (kind < 16) {
                objects.push_back(document(name, below(3)));
            } else if (kind < 20) {
                objects.push_back(object(name, ObjectTypeComment));
            } else {
                objects.push_back(task(name, below(4), below(3)));
            }
        }
        std::vector<int> rank(count);
        for (int i = 0; i < count; ++i) rank[i] = i;
        for (int i = count - 1; i > 0; --i) std::swap(rank[i], rank[below(static_cast<uint32_t>(i + 1))]);
        const int density = 10 + below(25);
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < count; ++j) {
                if (i == j || (acyclic && rank[i] >= rank[j]) || below(100) >= density) continue;
                auto l = link(objects[i], objects[j], below(3), below(3));
                const int k = below(100);
                if (k < 6) l->setIsEmergencyLink(true);
                else if (k < 10) l->setForsedLink(true);
            }
        }
        plan(objects.front(), monday(9));
    }

    // Rows of `width` processes, each linked to its right and lower neighbour.
    void grid(int rows, int width) {
        std::vector<std::shared_ptr<kivObject>> objects;
        for (int i = 0; i < rows * width; ++i) objects.push_back(task("G" + std::to_string(i), 1 + (i * 7) % 8, i % 3));
        for (int i = 0; i < rows * width; ++i) {
            if (i % width != width - 1) link(objects[i], objects[i + 1]);
            if (i + width < rows * width) link(objects[i], objects[i + width]);
        }
        plan(objects.front(), monday(9));
    }

    // Two members with drill-downs among tasks, each drill-down with a chain of its own; links
    // from the parent diagram into a drill-down and from a drill-down back out, so that an
    // analysis of a drill-down reads and writes objects of the parent diagram.
    std::vector<std::shared_ptr<kivDiagramm>> nested() {
        auto a = task("A", 2, 1);
        auto p = object("P");
        auto b = task("B", 3, 1);
        auto c = task("C", 1);
        auto e = object("E");
        auto f = task("F", 5, 2);
        auto g = task("G", 1, 1);
        link(a, p);
        link(p, b);
        link(b, c);
        link(a, e);
        link(e, f);
        link(f, c);
        link(g, c);
        auto inP = drillDown(p);
        auto x = task("X", 2, 1, runtest::kProcessType, inP);
        auto y = task("Y", 1, 0, runtest::kProcessType, inP);
        auto z = task("Z", 4, 1, runtest::kProcessType, inP);
        link(x, y);
        link(x, z);
        link(y, g);  // out to the parent diagram
        link(a, z);  // in from the parent diagram, kept by the parent
        // In from an object of the parent's chain that follows P there, kept by the drill-down.
        auto fromChain = kivLink::create();
        fromChain->setFrom(f);
        fromChain->setTo(z);
        inP->addLink(fromChain);
        auto inE = drillDown(e);
        auto u = task("U", 3, 1, runtest::kProcessType, inE);
        auto v = task("V", 2, 0, runtest::kProcessType, inE);
        link(u, v);
        link(v, b);
        link(c, u);
        plan(a, monday(9));
        return {inP, inE};
    }

    std::string results() const { return resultsOf(*diagram); }
    static std::string resultsOf(kivDiagramm& d) {
        kivDiagramm* diagram = &d;
        std::string out = "diagram " + number(diagram->expectedTime()) + " " + number(diagram->optimisticTime()) +
                          " " + number(diagram->pessimisticTime()) + " " + number(diagram->mostLikelyTime()) +
                          (diagram->isTOCNoETWarn() ? " noET" : "") + "\n";
        for (const auto& o : diagram->kivObjects()) {
            out += o->name().value_or("?") + (o->isTOCCriticalPath() ? " crit" : "") +
                   (o->isTOCNeedBuffer() ? " buffer" : "") + (o->isTOCNoETWarn() ? " noET" : "") + " start " +
                   number(o->expectedStartTime()) + " late " + number(o->lateStartTime()) + " expected " +
                   number(o->expectedTime());
            if (auto t = o->timingFor(std::nullopt, kPlan)) {
                out += " plan " + (t->start() ? number(*t->start()) : "-") + ".." + (t->end() ? number(*t->end()) : "-") +
                       " port " + std::to_string(t->outPort());
            }
            out += "\n";
        }
        for (const auto& l : diagram->kivLinks()) {
            if (!l->isTOCCriticalPath() && !l->isTOCNeedBuffer()) continue;
            out += l->from()->name().value_or("?") + ">" + l->to()->name().value_or("?") +
                   (l->isTOCCriticalPath() ? " crit" : "") + (l->isTOCNeedBuffer() ? " buffer" : "") + "\n";
        }
        return out;
    }
};

TEST_F(AnalysisResults, SameAsBefore) {
    struct Case {
        const char* name;
        int seed;  // 0: the grid; -1: drill-downs
        int count;
        bool acyclic;
        uint64_t expected;
    } cases[] = {
        {"acyclic 12", 1, 12, true, 0x2f6f9f5b7b74299bULL},
        {"acyclic 30", 2, 30, true, 0xfb0520162f7d602eULL},
        {"acyclic 60", 3, 60, true, 0x3850a859f3a6a722ULL},
        {"acyclic 90", 4, 90, true, 0xf0c8f918def3cdcdULL},
        {"cycles 8", 5, 8, false, 0x564581deaa9418ccULL},
        {"cycles 14", 6, 14, false, 0xc9a8bb8dd3cf160eULL},
        {"cycles 20", 7, 20, false, 0x73c7812775caed27ULL},
        {"grid 12x10", 0, 120, true, 0xc50be55898128d99ULL},
        {"drill-downs", -1, 0, true, 0x98b13e5645d90cacULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::mt19937 rng(static_cast<uint32_t>(c.seed));
        std::string text;
        if (c.seed == -1) {
            const auto drillDowns = nested();
            // The second analysis starts from the marks and starts of the first.
            for (int run = 0; run < 2; ++run) {
                diagram->tocAnalyseAsProject();
                text += results();
                for (const auto& d : drillDowns) text += resultsOf(*d);
            }
        } else {
            if (c.seed == 0) {
                grid(c.count / 10, 10);
            } else {
                randomDiagram(rng, c.count, c.acyclic);
            }
            diagram->tocAnalyseAsProject();
            text = results();
        }
        EXPECT_EQ(digest(text), c.expected) << text;
    }
}

}  // namespace
