// Natural order, WBS numbers, XML escaping, OPML elements and containment.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"

namespace {

// Checks how objects are ordered, numbered, exported as text and followed along their links, on
// objects built in memory without a fixture. Small builders supply placed objects, timings and a
// two-level tree, while the later tests draw linked and nested diagrams from the modeltest
// helpers. Most expectations are exact strings or lists, so a changed rule shows up as a changed
// result.
std::shared_ptr<kivObject> at(const char* name, double x, double y) {
    return kivObject::createWithName(std::string(name), platform::Rect{x, y, 100, 60});
}

// Progress 1.0 makes a finished timing in the cases below, and an end that is left out stays
// unset.
std::shared_ptr<kivTiming> runOrdered(float progress, OptDate start, OptDate end = std::nullopt) {
    auto t = std::make_shared<kivTiming>();
    t->setProgress(progress);
    t->setStart(start);
    t->setEnd(end);
    return t;
}

TEST(Ordering, CompareDecidesStepByStep) {
    // A result of -1 puts A first and 1 puts B first. Both objects start at 0,0, so whatever a
    // setup leaves alone is equal between them.
    struct Case {
        const char* what;
        std::function<void(kivObject&, kivObject&)> setup;
        int expected;  // compare of A with B
    };
    // Tops less than 100 apart count as one row: 50 against 0 falls through to x, where 300 comes
    // after 100, giving 1. Where A sits at 900,900 its position alone would put it last, so a -1
    // there can only come from its timing.
    const Case cases[] = {
        {"tops 50 apart: left to right", [](kivObject& a, kivObject& b) { a.setRect({300, 50, 10, 10}); b.setRect({100, 0, 10, 10}); }, 1},
        {"tops 150 apart: top to bottom", [](kivObject& a, kivObject& b) { a.setRect({300, 0, 10, 10}); b.setRect({100, 150, 10, 10}); }, -1},
        {"tops 99.9 apart still one row", [](kivObject& a, kivObject& b) { a.setRect({10, 99.9, 10, 10}); b.setRect({20, 0, 10, 10}); }, -1},
        {"equal coordinates: A after B", [](kivObject& a, kivObject& b) { a.setRect({10, 10, 10, 10}); b.setRect({10, 10, 10, 10}); }, 1},
        {"smaller diagram id first", [](kivObject& a, kivObject& b) { a.setDiagrammID(2); b.setDiagrammID(1); }, 1},
        {"running before idle", [](kivObject& a, kivObject& b) { a.setRect({900, 900, 1, 1}); a.setRealTiming(runOrdered(0.3f, 10.0)); (void)b; }, -1},
        {"stopped counts as none", [](kivObject& a, kivObject& b) { auto t = runOrdered(0.3f, 10.0); t->setIsStopped(true); a.setRealTiming(t); a.setRect({900, 900, 1, 1}); (void)b; }, 1},
        {"finished before unfinished", [](kivObject& a, kivObject& b) { a.setRealTiming(runOrdered(0.5f, 1.0)); b.setRealTiming(runOrdered(1.0f, 50.0)); }, 1},
        {"earlier start first", [](kivObject& a, kivObject& b) { a.setRealTiming(runOrdered(1.0f, 5.0, 9.0)); b.setRealTiming(runOrdered(1.0f, 50.0, 60.0)); a.setRect({900, 900, 1, 1}); }, -1},
        {"earlier end first", [](kivObject& a, kivObject& b) { a.setRealTiming(runOrdered(0.5f, 5.0, 90.0)); b.setRealTiming(runOrdered(0.5f, 5.0, 60.0)); }, 1},
        {"lower layer first", [](kivObject& a, kivObject& b) { a.setLayers(0x4); b.setLayers(0x2); a.setRect({0, 0, 1, 1}); }, 1},
    };
    for (const auto& c : cases) {
        auto a = at("A", 0, 0);
        auto b = at("B", 0, 0);
        c.setup(*a, *b);
        EXPECT_EQ(a->compare(b), c.expected) << c.what;
    }
}

// With a cycle there is no correct order to expect. A standard sort given such a comparison has
// undefined behaviour, so the test asks for less: every object kept, and the same result each
// time.
TEST(Ordering, SortingAnInconsistentComparatorIsSafeAndRepeatable) {
    // A, B, C form a cycle through the 100-point band (B<A, C<B, A<C); D and E are equal.
    std::vector<std::shared_ptr<kivObject>> objects = {at("A", 300, 0), at("B", 200, 90), at("C", 100, 180),
                                                       at("D", 50, 400), at("E", 50, 400), at("F", 0, 0)};
    auto names = [](const std::vector<std::shared_ptr<kivObject>>& list) {
        std::string s;
        for (const auto& o : list) s += *o->name();
        return s;
    };
    auto first = objects;
    kivObject::sortByNaturalOrder(first);
    EXPECT_EQ(first.size(), objects.size());
    std::string sorted = names(first);
    // Sorting the letters removes the order from the question: a lost or doubled object would
    // change this string.
    std::string letters = sorted;
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(letters, "ABCDEF");
    for (int i = 0; i < 5; ++i) {
        // Each round starts from the original list; sorting the already sorted one would not show
        // that equal input gives equal output.
        auto again = objects;
        kivObject::sortByNaturalOrder(again);
        EXPECT_EQ(names(again), sorted);
    }
    // Equal objects keep their order; D and E close the list (their tops are far below).
    EXPECT_EQ(sorted.substr(4), "DE");

    std::vector<std::shared_ptr<kivObject>> none;
    kivObject::sortByNaturalOrder(none);
    EXPECT_TRUE(none.empty());
}

// The chain is root, P, inner, Q, with P second in its list and Q third.
struct Tree {
    std::shared_ptr<kivDiagramm> root = makeRecord<kivDiagramm>(std::string("Root"), platform::Rect{0, 0, 1024, 954});
    std::shared_ptr<kivObject> p = at("P", 12, 22);
    std::shared_ptr<kivDiagramm> inner = makeRecord<kivDiagramm>(std::string("Inner"), platform::Rect{0, 0, 1024, 954});
    std::shared_ptr<kivObject> q = at("Q", 12, 22);
    Tree() {
        p->setDiagramm(root);
        p->setListOrderDirect(2);
        // The nesting is entered from both ends: the drill-down leads from P to the inner diagram,
        // and the parent leads back up, which is the way numbers and containment are worked out.
        p->setDrillDown(inner);
        inner->setParent(p);
        q->setDiagramm(inner);
        q->setListOrderDirect(3);
    }
};

TEST(Ordering, WBSNumbers) {
    Tree t;
    // Q is number 3 in the inner diagram, whose parent P is number 2, hence "2.3". Starting from
    // the inner diagram drops P's part, and a null root climbs to the top.
    EXPECT_EQ(t.q->WBSWithRoot(t.root), "2.3");
    EXPECT_EQ(t.q->WBSWithRoot(nullptr), "2.3");
    EXPECT_EQ(t.q->WBSWithRoot(t.inner), "3");
    // A diagram has no number of its own and takes that of the object it is nested under; as its
    // own root it gives an empty text.
    EXPECT_EQ(t.inner->WBSWithRoot(t.root), "2");
    EXPECT_EQ(t.inner->WBSWithRoot(t.inner), "");
    EXPECT_EQ(t.root->WBSWithRoot(nullptr), "");
    // A list order of 0 means not numbered yet. It shows as "#" and keeps its place in the numbers
    // of everything below.
    t.p->setListOrderDirect(0);
    EXPECT_EQ(t.p->WBSWithRoot(t.root), "#");
    EXPECT_EQ(t.q->WBSWithRoot(t.root), "#.3");
    auto loose = at("L", 0, 0);
    EXPECT_EQ(loose->WBSWithRoot(nullptr), "#");
}

TEST(Ordering, Containment) {
    Tree t;
    EXPECT_TRUE(t.q->isChildOf(t.inner));
    // Q lies in the inner diagram and not directly in P, so containment has to pass through the
    // parent.
    EXPECT_TRUE(t.q->isChildOf(t.p));
    EXPECT_TRUE(t.q->isChildOf(t.root));
    EXPECT_TRUE(t.inner->isChildOf(t.root));
    EXPECT_FALSE(t.p->isChildOf(t.inner));
    EXPECT_FALSE(t.q->isChildOf(nullptr));
    EXPECT_FALSE(t.root->isChildOf(t.p));
    EXPECT_FALSE(at("L", 0, 0)->isChildOf(t.root));
}

TEST(Ordering, XMLEscapingReplacesEachCharacterOnce) {
    // Line breaks and tabs become character references because an XML parser turns raw ones inside
    // an attribute into spaces.
    EXPECT_EQ(kivObject::safeXMLString("a&b\"c'd<e>f\ng\th"), "a&amp;b&quot;c&apos;d&lt;e&gt;f&#10;g&#9;h");
    // Text that already looks escaped is escaped again. Handling "&" after the other characters
    // would also spoil their results, turning "&lt;" into "&amp;lt;".
    EXPECT_EQ(kivObject::safeXMLString("&amp;"), "&amp;amp;");
    EXPECT_EQ(kivObject::safeXMLString("plain"), "plain");
}

TEST(Ordering, OPMLElements) {
    auto nameless = kivObject::create();
    // A missing name is written as the word null, while a missing description or link leaves its
    // attribute out.
    EXPECT_EQ(nameless->OPMLString(), "<outline text=\"null\" />\n");

    auto o = at("R&D", 0, 0);
    o->setDescription(std::string("say \"hi\""));
    o->setLinkRefDirect(std::string("http://x/?a=1&b=2"));
    EXPECT_EQ(o->OPMLString(),
              "<outline text=\"R&amp;D\" description=\"say &quot;hi&quot;\" url=\"http://x/?a=1&amp;b=2\" />\n");

    // Type 502 is a comment, and the type alone adds the isComment attribute.
    auto comment = kivObject::kivObjectByType(502);
    comment->setName(std::string("note"));
    EXPECT_EQ(comment->OPMLString(), "<outline text=\"note\" isComment=\"true\" />\n");
}

}  // namespace

#include "core/kivLink.h"
#include "tests/core/ModelTestTree.h"

namespace {

TEST(Ordering, DependenciesFollowLinksAndParents) {
    auto d = modeltest::diagram("D");
    auto o = modeltest::add(d, 100, "O");
    auto x = modeltest::add(d, 100, "X");
    auto y = modeltest::add(d, 100, "Y");
    auto c = modeltest::add(d, 502, "C");
    auto z = modeltest::add(d, 100, "Z");
    // The links run from O to X and on to Y, with Y also pointing back to X; apart from these, the
    // comment C points to Z.
    modeltest::connect(d, o, x);
    modeltest::connect(d, x, y);
    modeltest::connect(d, y, x);  // a cycle does not loop the walk
    modeltest::connect(d, c, z);
    auto inner = modeltest::nest(y);
    auto deep = modeltest::add(inner, 100, "deep");

    std::vector<std::shared_ptr<kivObject>> visited;
    EXPECT_TRUE(y->dependsOn(o, visited));
    EXPECT_FALSE(visited.empty());
    // The walk records the objects it meets in this list, so it is emptied to give each question a
    // fresh start.
    visited.clear();
    EXPECT_TRUE(deep->dependsOn(o, visited));
    visited.clear();
    EXPECT_FALSE(z->dependsOn(c, visited));  // a comment's link carries no dependency
    visited.clear();
    // Dependency runs against the links: Y depends on O, but nothing leads into O.
    EXPECT_FALSE(o->dependsOn(y, visited));
    visited.clear();
    EXPECT_TRUE(deep->dependsOn(y, visited));  // the parent itself

    auto influence = o->localInfluenceList(std::nullopt);
    ASSERT_TRUE(influence);
    // X is reached from both O and Y but listed once, and O itself is left out.
    EXPECT_EQ(*influence, (std::vector<std::shared_ptr<kivObject>>{x, y}));
    auto fromComment = c->localInfluenceList(std::nullopt);
    // A comment's link does count here, unlike in dependsOn.
    EXPECT_EQ(*fromComment, (std::vector<std::shared_ptr<kivObject>>{z}));
    // An object that belongs to no diagram gives no list at all, which is different from an empty
    // one.
    EXPECT_EQ(kivObject::create()->localInfluenceList(std::nullopt), std::nullopt);
}

// A long chain is walked without recursion: 100,000 steps deep would exhaust the stack.
TEST(Ordering, DependencyWalkOfALongChainKeepsToTheHeap) {
    auto d = modeltest::diagram("Chain");
    constexpr int kLength = 100000;
    std::vector<std::shared_ptr<kivObject>> chain;
    chain.reserve(kLength);
    for (int i = 0; i < kLength; ++i) {
        chain.push_back(modeltest::add(d, 100, "step"));
        if (i > 0) modeltest::connect(d, chain[i - 1], chain[i]);
    }
    std::vector<std::shared_ptr<kivObject>> visited;
    EXPECT_TRUE(chain.back()->dependsOn(chain.front(), visited));
    // The list holds every step except the one asked about, 99,999 in all, and the target comes
    // last because the walk goes back one link at a time.
    EXPECT_EQ(visited.size(), static_cast<size_t>(kLength - 1));
    EXPECT_EQ(visited.back(), chain.front());
    visited.clear();
    EXPECT_FALSE(chain.front()->dependsOn(chain.back(), visited));
}

TEST(Ordering, OPMLNestsDrillDowns) {
    auto d = modeltest::diagram("D");
    auto p = modeltest::add(d, 100, "P");
    auto inner = modeltest::nest(p);
    modeltest::add(inner, 100, "a<b");
    modeltest::add(inner, 502, "note");
    EXPECT_EQ(p->OPMLString(),
              "<outline text=\"P\" >\n"
              "<outline text=\"a&lt;b\" />\n"
              "<outline text=\"note\" isComment=\"true\" />\n"
              "</outline>\n");
    // A diagram adds no element of its own, so with P as its only object both texts are the same.
    EXPECT_EQ(d->OPMLString(), p->OPMLString());
}

}  // namespace
