// Objects made from text: the four layouts, the count the sheet shows, the sizes from the
// texts' lengths and the packing into a block.
#include <gtest/gtest.h>

#include <set>

#include "core/kivObject.h"
#include "core/kivObjectSet.h"

namespace {

using TextLayout = kivObjectSet::TextLayout;

// Both are optional because a missing text and an empty one are different results: "One line" has
// no description at all, while a text of spaces and breaks gives an object whose name is an empty
// string.
struct Made {
    OptString name, description;
};

// A null set gives an empty list, so the caller has to check separately whether the set itself was
// null.
std::vector<Made> objectsOf(const std::shared_ptr<kivObjectSet>& set) {
    std::vector<Made> out;
    if (!set) return out;
    for (const auto& o : set->kivObjects()) out.push_back({o->name(), o->description()});
    return out;
}

TEST(ObjectsFromText, LayoutsCutTheTextAsCounted) {
    const std::string abg = "Alpha\nBeta\n\nGamma";
    struct Case {
        OptString text;
        // A plain integer instead of the enum, so that the table can hold values outside it, such
        // as 4 and -1.
        int32_t layout;
        std::vector<Made> made;
        const char* why;
    };
    // Blank lines are dropped before names are paired, which is why CR LF, read as two breaks,
    // still pairs A with B. Trimming takes spaces and tabs but not breaks: in "  \n \n " the first
    // line trims to an empty name and the rest, " \n ", to a single break. Without any break, "
    // " gives no object.
    const Case cases[] = {
        {abg, TextLayout::TextLayoutOneObject, {{"Alpha", "Beta\n\nGamma"}}, "one object: first line and the rest"},
        {abg, TextLayout::TextLayoutNames, {{"Alpha", {}}, {"Beta", {}}, {"Gamma", {}}}, "a name per line"},
        {abg, TextLayout::TextLayoutNamesAndDescriptions, {{"Alpha", "Beta"}, {"Gamma", {}}}, "pairs, the last alone"},
        {abg, TextLayout::TextLayoutBlocks, {{"Alpha", "Beta"}, {"Gamma", {}}}, "blocks"},
        {"One line", TextLayout::TextLayoutOneObject, {{"One line", {}}}, "no description without a break"},
        {" \tTitle \n  first\n  second\t ", TextLayout::TextLayoutOneObject, {{"Title", "first\n  second"}},
         "the description keeps inner breaks, loses spaces at both ends"},
        {"A\n  \n\t\n\nB", TextLayout::TextLayoutBlocks, {{"A", {}}, {"B", {}}}, "blank lines of spaces separate once"},
        {"Head\nl1\nl2\nl3", TextLayout::TextLayoutBlocks, {{"Head", "l1\nl2\nl3"}}, "a block's lines join by breaks"},
        {"A\r\nB\u2028C\u2029D", TextLayout::TextLayoutNames, {{"A", {}}, {"B", {}}, {"C", {}}, {"D", {}}},
         "every line break ends a line"},
        {"A\r\nB", TextLayout::TextLayoutNamesAndDescriptions, {{"A", "B"}}, "CR LF gives a blank line in between"},
        {"  \n \n ", TextLayout::TextLayoutOneObject, {{"", "\n"}}, "only spaces and breaks: one object"},
        {"  \n \n ", TextLayout::TextLayoutNames, {}, "only spaces and breaks: none"},
        {"  \n \n ", TextLayout::TextLayoutBlocks, {}, "only spaces and breaks: none in blocks"},
        {"   ", TextLayout::TextLayoutOneObject, {}, "only spaces: nothing at all"},
        {std::nullopt, TextLayout::TextLayoutOneObject, {}, "no text"},
        {abg, 4, {}, "an unknown layout"},
        {abg, -1, {}, "a negative layout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto set = kivObjectSet::setFromText(c.text, c.layout);
        // The count is worked out from the text by a separate call, so it has to agree with what
        // setFromText really makes, including 0 for the rejected layouts.
        EXPECT_EQ(kivObjectSet::objectsCountInText(c.text, c.layout), static_cast<int64_t>(c.made.size()));
        // When nothing is made the result is a null set, not an empty one.
        EXPECT_EQ(set == nullptr, c.made.empty());
        const auto made = objectsOf(set);
        // The loop below indexes both lists by the same number, so a difference in length has to
        // stop the test here.
        ASSERT_EQ(made.size(), c.made.size());
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].name, c.made[i].name) << i;
            EXPECT_EQ(made[i].description, c.made[i].description) << i;
        }
    }
}

TEST(ObjectsFromText, SizesFollowTheTextsLength) {
    struct Case {
        size_t nameLength, descriptionLength;
        double width, height;
    };
    // The width is the root of 1.5 times the area, rounded to the nearest 50; the height is the
    // area divided by that rounded width, rounded the same way. In the last row 205000 / 550 =
    // 372.7 gives 350.
    const Case cases[] = {
        {5, 0, 150, 100},     // the smallest area
        {20, 100, 200, 150},  //
        {30, 300, 350, 200},  //
        {0, 1000, 550, 350},  // 205000: √307500 = 554.5 → 550; 372.7 → 350
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptionLength);
        auto set = kivObjectSet::setFor(nullptr);
        // A length of 0 passes no description rather than an empty one.
        set->addObjectWithName(std::string(c.nameLength, 'n'),
                               c.descriptionLength ? OptString(std::string(c.descriptionLength, 'd')) : std::nullopt);
        ASSERT_EQ(set->kivObjects().size(), 1u);
        const auto& o = set->kivObjects()[0];
        EXPECT_EQ(o->kivType(), ObjectTypeCommonProcess);
        EXPECT_EQ(o->rect().size(), (platform::Size{c.width, c.height}));
    }
    // Lengths count UTF-16 units: 60 two-byte letters weigh as 60, not 120.
    auto set = kivObjectSet::setFor(nullptr);
    std::string umlauts;
    for (int i = 0; i < 60; ++i) umlauts += "\u00e4";
    set->addObjectWithName(umlauts, std::nullopt);  // 19400: √29100 = 170.6 → 150; 129.3 → 150
    // The height rounds up here, from 129.3 to 150, so the box can cover more than the computed
    // area: 22500 against 19400.
    EXPECT_EQ(set->kivObjects()[0]->rect().size(), (platform::Size{150, 150}));
}

TEST(ObjectsFromText, ObjectsPackIntoABlock) {
    // Names this short all get the smallest box, 150 x 100, so the steps of 200 across and 150
    // down leave gaps of 50 points.
    auto set = kivObjectSet::setFromText("One\nTwo\nThree\nFour\nFive", TextLayout::TextLayoutNames);
    ASSERT_NE(set, nullptr);
    // A set made from text belongs to no diagram yet, and its objects carry neither an ID nor a
    // layer; the layer comes from the active one when addObjectSet takes them in.
    EXPECT_EQ(set->diagramm(), nullptr);
    std::vector<platform::Point> origins;
    for (const auto& o : set->kivObjects()) {
        origins.push_back(o->rect().origin());
        EXPECT_EQ(o->kivID(), 0u);
        EXPECT_EQ(o->layers(), 0u);
    }
    // Down while wider than tall, right once taller, then the holes of the lattice.
    const std::vector<platform::Point> expected{{12, 12}, {12, 162}, {212, 12}, {212, 162}, {12, 312}};
    EXPECT_EQ(origins, expected);
    // From 12 to 212 + 150 across and to 312 + 100 down: 350 x 400.
    EXPECT_EQ(set->rect(), (platform::Rect{12, 12, 350, 400}));
}

TEST(ObjectsFromText, LongListsKeepTheClearanceBetweenAllObjects) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "Task " + std::to_string(i) + (i % 7 == 0 ? " with a longer name here\n" : "\n");
    auto set = kivObjectSet::setFromText(text, TextLayout::TextLayoutNames);
    ASSERT_NE(set, nullptr);
    const auto& objects = set->kivObjects();
    // The text ends with a break, and the empty line after it must not become a 301st object.
    ASSERT_EQ(objects.size(), 300u);
    for (size_t i = 0; i < objects.size(); ++i) {
        const platform::Rect r = objects[i]->rect();
        // Growing one rectangle by 39 on each side is enough to test the gap between two. It is
        // more than the 36 points that checkNewRect demands, so the objects do not block each
        // other once they are in a diagram.
        const platform::Rect grown{r.x - 39, r.y - 39, r.width + 78, r.height + 78};
        // Looking only at earlier objects tests each pair once.
        for (size_t j = 0; j < i; ++j) {
            ASSERT_FALSE(grown.intersects(objects[j]->rect())) << i << " is too near " << j;
        }
    }
    // Compact: about as wide as tall.
    EXPECT_LT(set->rect().width, 2 * set->rect().height);
    // The two checks together keep the sides within a factor of two, so neither a single row nor a
    // single column would pass.
    EXPECT_LT(set->rect().height, 2 * set->rect().width);
}

// A long text places each object where adding it on its own to the objects before it
// places it: the walk's kept grid and search cursor change nothing.
TEST(ObjectsFromText, ALongTextPlacesAsOneByOne) {
    std::string text;
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
        // Mostly short names, some long ones that make larger objects.
        names.push_back(std::string(static_cast<size_t>(i % 11 == 0 ? 40 + i % 70 : 3 + i % 9), static_cast<char>('a' + i % 26)));
        // The names hold no spaces or breaks, so each line comes back as exactly one name and both
        // ways get the same input.
        text += names.back() + "\n";
    }
    auto walked = kivObjectSet::setFromText(text, TextLayout::TextLayoutNames);
    ASSERT_NE(walked, nullptr);
    auto single = kivObjectSet::setFor(nullptr);
    // The reference: each call finds its place with only the objects added before it.
    for (const auto& n : names) single->addObjectWithName(n, std::nullopt);
    ASSERT_EQ(walked->kivObjects().size(), single->kivObjects().size());
    std::set<std::pair<double, double>> sizes;
    for (size_t i = 0; i < names.size(); ++i) {
        // Compared by index, so the order of the objects has to match as well as their places and
        // sizes.
        EXPECT_EQ(walked->kivObjects()[i]->rect(), single->kivObjects()[i]->rect()) << i;
        sizes.insert(std::make_pair(walked->kivObjects()[i]->rect().width, walked->kivObjects()[i]->rect().height));
    }
    // Guards the test itself: with boxes of one size, a search cursor kept from a different size
    // would never be tried.
    EXPECT_GT(sizes.size(), 2u);
}

}  // namespace
