// Type codes, their classes, the grid arithmetic and the default time units.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/ObjectTypes.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivProxy.h"
#include "execution/kivTrigger.h"
#include "objects/kivComment.h"
#include "objects/kivDecisionStep.h"
#include "objects/kivFolder.h"
#include "objects/kivGroup.h"
#include "objects/kivProcess.h"
#include "objects/kivResource.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/text/Localization.h"
#include "scheduling/kivTimeBuffer.h"

namespace {

struct TypeRow {
    int32_t code;
    const char* key;  // of the type's name in the text table
    int32_t section;
    int32_t linkClass;
    bool drillDown;
    const char* className;  // nullptr: no object is made
    float gR, gH;
};

const TypeRow kTypes[] = {
    {0, "Object", 0, 0, true, "kivObject", 0, 0},
    {1, "Diagramm", 0, 0, false, "kivDiagramm", 0, 0},
    {100, "Common process", 100, 1, true, "kivProcess", 10, 10},
    {101, "Data process", 100, 2, true, "kivProcess", 10, 0},
    {102, "Logistics Process", 100, 1, true, "kivProcess", 10, 30},
    {200, "Common resource", 200, 1, true, "kivResource", 0, 20},
    {201, "Data resource", 200, 2, true, "kivResource", 0, 0},
    {202, "Document", 200, 1, true, "kivResource", 20, 10},
    {203, "Data Document", 200, 2, true, "kivResource", 20, 0},
    {204, "Resource pack", 200, 1, true, "kivResource", 0, 25},
    {300, "Logic step", 300, 1, false, nullptr, 0, 0},
    {301, "Decision point", 300, 1, false, "kivDecisionStep", 0, 0},
    {302, "Time buffer", 300, 1, false, "kivTimeBuffer", 0, 0},
    {303, "Group", 300, 1, false, "kivGroup", 10, 0},
    {400, "Trigger", 400, 1, false, "kivTrigger", 10, 20},
    {401, "Proxy", 400, 3, false, "kivProxy", 10, 0},
    {500, "Support unit", 500, 1, false, nullptr, 0, 0},
    {501, "Folder", 500, 3, true, "kivFolder", 15, 0},
    {502, "Comment", 500, 3, false, "kivComment", 10, 0},
    {10000, "Various types", 500, 0, true, nullptr, 0, 0},
    {7, "", 0, 1, true, nullptr, 0, 0},
    {-5, "", 500, 1, true, nullptr, 0, 0},
};

// The rows above are what each code of the one list (and a few others) should say: a code with
// a class that has no row here, or a row with a class for a code not in the list, fails.
TEST(TypeRegistry, TheRowsWithAClassAreTheListOfCodesWithClasses) {
    std::vector<int32_t> withClass;
    for (const auto& t : kTypes)
        if (t.className) withClass.push_back(t.code);
    EXPECT_EQ(withClass, std::vector<int32_t>(std::begin(ObjectTypesWithClass), std::end(ObjectTypesWithClass)));
}

TEST(TypeRegistry, TableOfCodes) {
    for (const auto& t : kTypes) {
        SCOPED_TRACE(t.code);
        EXPECT_EQ(kivObject::kivTypeDescription(t.code), *t.key ? platform::localized(t.key) : "");
        // The longer description is the text of the name's key with " Detail"; every type has one.
        const std::string detailKey = std::string(t.key) + " Detail";
        EXPECT_EQ(kivObject::kivTypeDescription(t.code, true), *t.key ? platform::localized(detailKey) : "");
        if (*t.key) {
            EXPECT_NE(kivObject::kivTypeDescription(t.code, true), detailKey);
        }
        EXPECT_EQ(kivObject::kivTypeSection(t.code), t.section);
        EXPECT_EQ(kivObject::kivTypeClass(t.code), t.linkClass);
        EXPECT_EQ(kivObject::kivTypeCanDrillDown(t.code), t.drillDown);
        EXPECT_EQ(kivObject::kivTypeCanChange(t.code), t.section == 100 || t.section == 200);
        auto made = kivObject::kivObjectByType(t.code);
        if (!t.className) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->codingClassName(), t.className);
        EXPECT_EQ(made->kivType(), t.code);
        EXPECT_EQ(made->gR(), t.gR);
        EXPECT_EQ(made->gH(), t.gH);
        EXPECT_TRUE(made->isNeedSave());
        // A fresh time buffer holds one working day; every other object starts without an estimate.
        EXPECT_EQ(made->expectedTime(), t.code == ObjectTypeTimeBuffer ? 86400.0 : -1.0);
    }
}

// The table as the registration leaves it, without the rows of the class that makes `code`.
std::vector<objecttypes::Entry> tableWithout(int32_t code) {
    const objecttypes::Entry* left = objecttypes::find(code);
    std::vector<objecttypes::Entry> rows;
    for (const auto& e : objecttypes::all())
        if (left == nullptr || e.isOf != left->isOf) rows.push_back(e);
    return rows;
}

std::string noClass(int32_t code) {
    return "object type " + std::to_string(code) +
           " has no class: its class's registerType() is not called from registerModelParts()";
}

TEST(TypeRegistry, ACodeOfTheListWithoutItsClassOrAClassOffTheListIsNamed) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(objecttypes::classProblems(objecttypes::all()), Lines{});
    EXPECT_EQ(objecttypes::classProblems(tableWithout(ObjectTypeGroup)), Lines{noClass(ObjectTypeGroup)});
    // One class serves all of its codes: each is named.
    EXPECT_EQ(objecttypes::classProblems(tableWithout(ObjectTypeDocument)),
              (Lines{noClass(200), noClass(201), noClass(202), noClass(203), noClass(204)}));
    // A code that heads a palette section only has no class to miss; one given a class must
    // join the list first.
    auto rows = objecttypes::all();
    for (auto& e : rows)
        if (e.row.code == ObjectTypeSupportUnit) e.make = objecttypes::makeOf<kivObject>;
    EXPECT_EQ(objecttypes::classProblems(rows),
              Lines{"object type 500 has a class but is not in ObjectTypesWithClass (core/Vocabulary.h)"});
}

// The check registerModelParts ends with: a class left out of it stops the start, in every
// build, with a message that names the code.
TEST(TypeRegistryDeathTest, AClassLeftOutOfTheRegistrationStopsTheStart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(objecttypes::requireEveryClass(tableWithout(ObjectTypeComment)),
                 "object type 502 has no class: its class's registerType\\(\\) is not called from "
                 "registerModelParts\\(\\)");
    objecttypes::requireEveryClass(objecttypes::all());  // the whole registration passes
}

TEST(TypeRegistry, SectionTexts) {
    // The names read as English where their keys do not.
    EXPECT_EQ(kivObject::kivTypeDescription(ObjectTypeDiagram), "Diagram");
    EXPECT_EQ(kivObject::kivTypeDescription(ObjectTypeCommonProcess), "Common process");
    EXPECT_EQ(kivObject::kivTypeSectionDescription(100), "Process");
    EXPECT_EQ(kivObject::kivTypeSectionDescription(500), "Support");
    EXPECT_EQ(kivObject::kivTypeSectionDescription(101), "");
}

TEST(TypeRegistry, SubclassSpecificInitialValues) {
    auto step = std::dynamic_pointer_cast<kivDecisionStep>(kivObject::kivObjectByType(301));
    EXPECT_EQ(step->altCount(), 2u);
    EXPECT_EQ(step->stringA(), "Yes");
    EXPECT_EQ(step->stringB(), "No");
    EXPECT_EQ(kivObject::kivObjectByType(400)->altCount(), 1u);

    auto group = makeRecord<kivGroup>("Lane", platform::Rect{12, 22, 300, 200});
    EXPECT_EQ(group->numberParm1(), 280);
    EXPECT_EQ(group->numberParm2(), 180);
    EXPECT_DOUBLE_EQ(group->colorBlue(), 205.0 / 255.0);
    EXPECT_DOUBLE_EQ(group->colorAlpha(), 0.1);
    auto small = makeRecord<kivGroup>("Tiny", platform::Rect{0, 0, 40, 30});
    EXPECT_EQ(small->numberParm1(), 60);
    EXPECT_EQ(small->numberParm2(), 30);

    EXPECT_EQ(kivObject::kivObjectByType(302)->timeUnitType(), 4);
    EXPECT_TRUE(kivObject::kivObjectByType(1)->isStartDateFixed());
}

TEST(TypeRegistry, SetKivTypeOfEachClass) {
    struct Case {
        int32_t initial, asked, expected;
        float gR, gH;
    };
    for (const Case& c : {Case{100, 102, 102, 10, 30}, Case{100, 103, 100, 10, 10}, Case{100, 201, 100, 10, 10},
                          Case{200, 204, 204, 0, 25}, Case{200, 205, 200, 0, 20}, Case{502, 100, 502, 10, 0},
                          Case{501, 1, 501, 15, 0}, Case{303, 100, 303, 10, 0}, Case{401, 100, 401, 10, 0}}) {
        SCOPED_TRACE(std::to_string(c.initial) + "->" + std::to_string(c.asked));
        auto o = kivObject::kivObjectByType(c.initial);
        o->setIsNeedSave(false);
        o->setKivType(c.asked);
        EXPECT_EQ(o->kivType(), c.expected);
        EXPECT_EQ(o->gR(), c.gR);
        EXPECT_EQ(o->gH(), c.gH);
        if (c.initial / 100 == 1 || c.initial / 100 == 2 || c.initial == 401) {
            EXPECT_TRUE(o->isNeedSave());
        }
    }
}

TEST(TypeRegistry, Grid) {
    struct Case {
        float in, gird;
    };
    for (const Case& c : {Case{17.0f, 22}, Case{16.9f, 12}, Case{7.0f, 2}, Case{-3.0f, -8}, Case{12, 12}}) {
        EXPECT_EQ(kivObject::toGird(c.in), c.gird) << c.in;
    }
    EXPECT_EQ(kivObject::toGirdInterval(95), 100);
    EXPECT_EQ(kivObject::toGirdInterval(-5), -10);
    EXPECT_EQ(kivObject::fitRectToGird(platform::Rect{14, 26, 95, 104}), (platform::Rect{12, 22, 100, 100}));
}

TEST(TypeRegistry, DefaultTimeUnits) {
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_EQ(kivObject::defaultTimeUnits(), 4);
    EXPECT_EQ(kivObject::defaultTimeUnitsPolicy(), 1);
    kivObject::setDefaultTimeUnits(0);  // ignored
    EXPECT_EQ(kivObject::defaultTimeUnits(), 4);
    kivObject::setDefaultTimeUnits(3);
    kivObject::setDefaultTimeUnitsPolicy(2);
    EXPECT_EQ(defaults.integerForKey("zendrak.Plenvio:default_time_units"), 3);
    EXPECT_EQ(defaults.integerForKey("zendrak.Plenvio:default_time_units_policy"), 2);
}

TEST(TypeRegistry, DefaultTimeUnitsAreReadOnce) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger(2, "zendrak.Plenvio:default_time_units_policy");
    defaults.setInteger(7, "zendrak.Plenvio:default_time_units");
    EXPECT_EQ(kivObject::defaultTimeUnits(), 7);
    defaults.setInteger(1, "zendrak.Plenvio:default_time_units");
    EXPECT_EQ(kivObject::defaultTimeUnits(), 7);
}

TEST(TypeRegistry, PolicySetBeforeFirstReadKeepsInitialUnits) {
    platform::UserDefaults::standard().setInteger(6, "zendrak.Plenvio:default_time_units");
    kivObject::setDefaultTimeUnitsPolicy(2);
    EXPECT_EQ(kivObject::defaultTimeUnits(), 4);
}

}  // namespace
