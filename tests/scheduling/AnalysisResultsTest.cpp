// The whole project analysis on a table of diagrams, its results read back as one text per
// diagram (every object's and link's marks, starts, late starts, buffer sizes and plan dates,
// and the diagram's estimates) and compared by digest with what the analysis gave before its
// walks were made to grow linearly with the diagram. The diagrams are random (made from the
// raw output of a seeded Mersenne Twister, which the standard fixes), acyclic or with cycles,
// with buffers, documents, comments, emergency and forced links and a plan start, and a grid.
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

    std::string results() const {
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
        int seed;  // 0: the grid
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::mt19937 rng(static_cast<uint32_t>(c.seed));
        if (c.seed == 0) {
            grid(c.count / 10, 10);
        } else {
            randomDiagram(rng, c.count, c.acyclic);
        }
        diagram->tocAnalyseAsProject();
        const std::string text = results();
        EXPECT_EQ(digest(text), c.expected) << text;
    }
}

}  // namespace
