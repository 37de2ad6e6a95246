// Text patterns of an object, canvas extension and the plain setters.
#include <gtest/gtest.h>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "platform/foundation/time/DateFormatter.h"

namespace {

// Expands placeholders in text patterns for objects and diagrams, and checks which changes to an
// object mark it as needing a save. Pattern tests give the object a name, description, folder,
// list position or time and compare the whole expanded string. The remaining tests clear the save
// flag first, so that a flag found set afterwards comes from the call under test.
TEST(TextPatterns, PlaceholdersTable) {
    auto d = makeRecord<kivDiagramm>(std::string("Plan {n}"), platform::Rect{0, 0, 1024, 954});
    auto o = kivObject::createWithName(std::string("Task {d}"), platform::Rect{12, 22, 150, 120});
    o->setDescription(std::string("Desc {n}"));
    o->setDiagramm(d);
    o->setListOrderDirect(3);
    struct Case {
        OptString pattern;
        OptString expected;
    };
    // Unknown placeholders stay as they are, and case counts. In "{n{n}}" only the inner "{n}"
    // matches: it becomes "{nTask {d}}" and then, in the description step, "{nTask Desc {n}}".
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {std::string("no braces at all"), std::string("no braces at all")},
        {std::string(""), std::string("")},
        // The name brings "{d}", replaced next; the description's "{n}" is not scanned again.
        {std::string("{n}"), std::string("Task Desc {n}")},
        {std::string("{d}"), std::string("Desc {n}")},
        // The folder name comes after the name step, so its "{n}" stays.
        {std::string("{n} — {f}"), std::string("Task Desc {n} — Plan {n}")},
        {std::string("#{#}#"), std::string("#3#")},
        {std::string("{m}|{mt}"), std::string("|")},  // no timestamp
        {std::string("{F}{N}{x}"), std::string("{F}{N}{x}")},
        {std::string("{n{n}}"), std::string("{nTask Desc {n}}")},
    };
    for (const auto& c : cases) EXPECT_EQ(o->stringFromPattern(c.pattern), c.expected) << c.pattern.value_or("<none>");
}

TEST(TextPatterns, DatesAndExpectedTime) {
    auto o = kivObject::createWithName(std::string("A"), platform::Rect{});
    o->setObjectTimestamp(1700000000.0);
    const std::string day =
        platform::DateFormatter::localizedString(1700000000.0, platform::DateStyle::Short, platform::DateStyle::None);
    const std::string dayTime =
        platform::DateFormatter::localizedString(1700000000.0, platform::DateStyle::Short, platform::DateStyle::Short);
    // If both formats gave the same text, the two checks below could not tell "{m}" from "{mt}".
    EXPECT_NE(day, dayTime);
    EXPECT_EQ(o->stringFromPattern(std::string("{m}")), day);
    EXPECT_EQ(o->stringFromPattern(std::string("{mt}")), dayTime);

    // A diagram without a parent object has no expected time to show, and "{f}" falls back to its
    // own name.
    auto lone = makeRecord<kivDiagramm>(std::string("D"), platform::Rect{});
    EXPECT_EQ(lone->stringFromPattern(std::string("[{e}]")), "[]");
    EXPECT_EQ(lone->stringFromPattern(std::string("{f}")), "D");
}

TEST(TextPatterns, CanvasExtensionMovesObjectsAtOrBeyondThePosition) {
    auto o = kivObject::createWithName(std::string("A"), platform::Rect{100, 200, 50, 50});
    o->setIsNeedSave(false);
    // The object starts at x 100, before 100.5, so it stays although the position falls inside it:
    // the origin decides, and objects are not stretched.
    o->extendCanvasWidthAt(100.5, 40);
    o->extendCanvasHeightAt(200.5, 40);
    EXPECT_EQ(o->rect(), (platform::Rect{100, 200, 50, 50}));
    EXPECT_FALSE(o->isNeedSave());
    // A position equal to the origin counts as reached: 100 + 40 gives 140, and the size is kept.
    o->extendCanvasWidthAt(100, 40);
    EXPECT_EQ(o->rect(), (platform::Rect{140, 200, 50, 50}));
    EXPECT_TRUE(o->isNeedSave());
    o->extendCanvasHeightAt(150, 10);
    EXPECT_EQ(o->rect(), (platform::Rect{140, 210, 50, 50}));
}

// These setters leave both the save flag and the timestamp alone, so a caller who wants the change
// stored has to mark the object separately.
TEST(TextPatterns, PlainSettersRecordNothing) {
    auto o = kivObject::createWithName(std::string("A"), platform::Rect{});
    o->setIsNeedSave(false);
    o->setRect({1, 2, 3, 4});
    o->setAltCount(3);
    o->setStringB(std::string("b"));
    o->setLayers(5);
    o->setIsFlagA(true);
    EXPECT_FALSE(o->isNeedSave());
    EXPECT_EQ(o->objectTimestamp(), std::nullopt);
}

}  // namespace

#include "tests/core/ModelTestTree.h"

namespace {

TEST(TextPatterns, ExpectedTimeOfTheObjectOrOfTheDiagramsParent) {
    auto root = modeltest::diagram("Root");
    auto p = modeltest::add(root, 100, "P");
    p->setTimeUnitType(3);
    p->setExpectedTimeDirect(7200);
    // An expected time of 7200 in unit 3 is shown as 2.0 units, 3600 to each. An empty text would
    // make the checks below prove little, so it is ruled out first.
    const std::string twoHours = kivObject::stringForPeriod(2.0f, 3);
    EXPECT_FALSE(twoHours.empty());
    EXPECT_EQ(p->stringFromPattern(std::string("takes {e}")), "takes " + twoHours);
    auto inner = modeltest::nest(p);
    // A nested diagram answers for the object above it: "{e}" and "{n}" come from P, and "{f}" is
    // the diagram that holds P.
    EXPECT_EQ(inner->stringFromPattern(std::string("{e}")), twoHours);
    EXPECT_EQ(inner->stringFromPattern(std::string("{n} in {f}")), "P in Root");
}

}  // namespace
