// The fast chain search against the plain enumeration of every simple path, on random
// diagrams: the same chains, the same lengths to the last bit, the same ties.
#include <random>

#include "scheduling/analysis/ChainGraphs.h"
#include "tests/scheduling/AnalysisTestSupport.h"

namespace {

using analysistest::AnalysisTest;
using analysistest::kHour;
using ChainObjectPtr = std::shared_ptr<kivObject>;

class ChainSearchTest : public AnalysisTest {
protected:
    // A random diagram of `count` objects. Acyclic: links only run forward in a random
    // order of the objects (stored order differs from it). Durations come from a few values,
    // so ties are common; some links are emergency links; a few objects are buffers.
    void randomDiagram(std::mt19937& rng, int count, bool acyclic) {
        std::vector<ChainObjectPtr> objects;
        std::uniform_int_distribution<int> hours(0, 2), percent(0, 99);
        for (int i = 0; i < count; ++i) {
            if (percent(rng) < 12)
                objects.push_back(buffer("B" + std::to_string(i)));
            else
                objects.push_back(task("P" + std::to_string(i), hours(rng), hours(rng)));
        }
        std::vector<int> rank(count);
        for (int i = 0; i < count; ++i) rank[i] = i;
        std::shuffle(rank.begin(), rank.end(), rng);
        const int density = std::uniform_int_distribution<int>(15, 45)(rng);
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < count; ++j) {
                if (i == j || (acyclic && rank[i] >= rank[j]) || percent(rng) >= density) continue;
                auto l = link(objects[i], objects[j]);
                if (percent(rng) < 8) l->setIsEmergencyLink(true);
            }
        }
    }

    // The chain as the plain search finds it: every start object enumerated in stored order.
    static std::vector<int> enumeratedChain(const ChainGraph& g) {
        LongestChain plain(g.graph, LongestChain::Search::Enumerate, UINT64_MAX);
        std::vector<int> best;
        double bestLength = -1;
        bool any = false;
        for (int i = 0; i < g.size(); ++i) {
            if (g.object(i)->isSkipClass() || g.object(i)->numInputs() != 0) continue;
            any = true;
            std::vector<int> chain;
            const double length = plain.extend(i, chain);
            if (length > bestLength) {
                bestLength = length;
                best = chain;
            }
        }
        if (!any && g.size() > 0) plain.extend(0, best);
        return best;
    }

    // Fast and plain search agree from every node of the graph.
    static void expectSameFromEveryNode(const ChainGraph& g) {
        LongestChain fast(g.graph, LongestChain::Search::Fast);
        LongestChain plain(g.graph, LongestChain::Search::Enumerate, UINT64_MAX);
        for (int i = 0; i < g.size(); ++i) {
            std::vector<int> a, b;
            const double la = fast.extend(i, a);
            const double lb = plain.extend(i, b);
            EXPECT_EQ(la, lb) << "from node " << i;
            EXPECT_EQ(a, b) << "from node " << i;
        }
        EXPECT_FALSE(fast.exhausted());
    }

    void compareOn(int seed, bool acyclic) {
        std::mt19937 rng(seed);
        // Enumeration through cycles grows with the factorial of the size: keep those small.
        const int count = std::uniform_int_distribution<int>(1, acyclic ? 12 : 8)(rng);
        randomDiagram(rng, count, acyclic);
        const ChainGraph forward = forwardChainGraph(*diagram);
        const auto found = diagram->tocFindCriticalPath();
        ASSERT_TRUE(found);
        std::vector<int> fastChain;
        for (const auto& o : *found) fastChain.push_back(forward.nodeOf(o.get()));
        EXPECT_EQ(fastChain, enumeratedChain(forward));
        expectSameFromEveryNode(forward);
        // The feeding chains, with the critical chain marked as the analysis marks it.
        for (const auto& o : *found) o->setIsTOCCriticalPath(true);
        expectSameFromEveryNode(feedingChainGraph(*diagram));
    }
};

TEST_F(ChainSearchTest, FastSearchMatchesEnumerationOnRandomAcyclicDiagrams) {
    for (int seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TearDown();
        SetUp();
        compareOn(seed, true);
        if (HasFailure()) return;
    }
}

TEST_F(ChainSearchTest, FastSearchMatchesEnumerationWhereCyclesNeedIt) {
    for (int seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TearDown();
        SetUp();
        compareOn(1000 + seed, false);
        if (HasFailure()) return;
    }
}

TEST_F(ChainSearchTest, EnumerationThroughCyclesIsBounded) {
    // A dense cycle of 14 objects has billions of simple paths; the bound cuts the search
    // and the answer is still a chain of distinct objects from the start.
    std::vector<ChainObjectPtr> objects;
    for (int i = 0; i < 14; ++i) objects.push_back(task("P" + std::to_string(i), 1));
    for (int i = 0; i < 14; ++i)
        for (int j = 0; j < 14; ++j)
            if (i != j) link(objects[i], objects[j]);
    const ChainGraph forward = forwardChainGraph(*diagram);
    LongestChain search(forward.graph, LongestChain::Search::Fast, 20000);
    std::vector<int> chain;
    const double length = search.extend(0, chain);
    EXPECT_TRUE(search.exhausted());
    EXPECT_LE(search.steps(), 20000u);
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.front(), 0);
    std::vector<int> sorted = chain;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_DOUBLE_EQ(length, static_cast<double>(chain.size()) * kHour);
}

TEST_F(ChainSearchTest, AGivenPathIsNeverEntered) {
    auto a = task("A", 1), b = task("B", 5), c = task("C", 1);
    link(a, b);
    link(a, c);
    link(b, c);
    kivDiagramm::ObjectList path{b};
    EXPECT_DOUBLE_EQ(diagram->tocAddCriticalPathFrom(a, path), 2 * kHour);
    EXPECT_EQ(names(path), "B A C");
    path.clear();
    EXPECT_DOUBLE_EQ(diagram->tocAddCriticalPathFrom(a, path), 7 * kHour);
    EXPECT_EQ(names(path), "A B C");
}

}  // namespace
