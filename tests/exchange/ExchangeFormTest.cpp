// The value encodings and the JSON forms of single records, against the cases the exchange
// format fixes.
#include <gtest/gtest.h>

#include "core/kivDiagramLayer.h"
#include "exchange/LntJson.h"
#include "objects/kivGroup.h"
#include "tests/exchange/ExchangeTestSupport.h"

namespace exchangetest {
namespace {

using lntjson::Json;
using FormTest = ExchangeTest;

// Pins the mapping between model values and their JSON form, one small conversion at a time. The
// encoding tests call static functions on plain values: period codes, dates, rectangles, colours,
// times of day and roles. The form tests use the store fixture, turn single records into JSON and
// back, and check which keys are written, which are left out and what a missing or unknown key
// reads as. Several mappings lose information on purpose of the format, so expected values are
// often given for each direction separately.
TEST(ExchangeEncodingTest, PeriodCodes) {
    struct Case {
        int32_t unit;
        int64_t written;
        int32_t readBack;
    };
    // Writing folds "none" and the unknown unit 42 into code 0, and code 0 reads back as seconds,
    // so these two do not survive a round trip.
    for (const Case& c : std::vector<Case>{{TimeUnitNone, 0, TimeUnitSecond},
                                           {TimeUnitSecond, 0, TimeUnitSecond},
                                           {TimeUnitMinute, 1, TimeUnitMinute},
                                           {TimeUnitHour, 2, TimeUnitHour},
                                           {TimeUnitDay, 3, TimeUnitDay},
                                           {TimeUnitWeek, 4, TimeUnitWeek},
                                           {TimeUnitMonth, 5, TimeUnitMonth},
                                           {TimeUnitYear, 6, TimeUnitYear},
                                           {42, 0, TimeUnitSecond}}) {
        EXPECT_EQ(kivLntArchiver::periodCode(c.unit), c.written) << c.unit;
        EXPECT_EQ(kivLntArchiver::codePeriod(c.written), c.readBack) << c.unit;
    }
    // The codes end at 6, so 7 and -1 are the nearest values outside. They read as no unit, unlike
    // code 0, which reads as seconds.
    EXPECT_EQ(kivLntArchiver::codePeriod(7), TimeUnitNone);
    EXPECT_EQ(kivLntArchiver::codePeriod(-1), TimeUnitNone);
}

TEST(ExchangeEncodingTest, DatesInUTCWithMilliseconds) {
    // A quarter second is exact in binary and in milliseconds, so the value read back can be
    // compared for equality.
    const std::string text = kivLntArchiver::getISO8601String(1700000000.25);
    EXPECT_EQ(text, "2023-11-14T22:13:20.250Z");
    EXPECT_EQ(kivLntArchiver::getDateFromISO8601String(text), 1700000000.25);
    // The same instant by a clock one hour ahead of UTC: 23:13:20 minus the offset is 22:13:20.
    EXPECT_EQ(kivLntArchiver::getDateFromISO8601String("2023-11-14T23:13:20.000+0100"), 1700000000.0);
    EXPECT_FALSE(kivLntArchiver::getDateFromISO8601String("yesterday"));
    EXPECT_FALSE(kivLntArchiver::getDateFromISO8601String(""));
    // A missing date is written as the current time, so the clock is set first to make the text
    // predictable.
    platform::Clock::set(1600000000.0);
    EXPECT_EQ(kivLntArchiver::getISO8601String(std::nullopt), "2020-09-13T12:26:40.000Z");
}

// The written form ("...Z") is read without the formatter; it must name the instant the
// formatter gives for the same time written with an offset ("...+0000"), invalid dates and
// the Julian years before the calendar's change included.
TEST(ExchangeEncodingTest, WrittenDatesReadAsTheFormatterReadsThem) {
    // The list covers both sides of 1970, leap days of 2000 (valid) and of 1900, 2023 and 2100
    // (where February ends on the 28th), the last Julian day in October 1582, a second 60, an hour
    // 24, a month 13, the year 0 and a fraction of two digits.
    for (const char* time : {"1970-01-01T00:00:00.000", "1969-12-31T23:59:59.999", "2000-02-29T12:00:00.001",
                             "1900-02-28T23:59:59.000", "1583-01-01T00:00:00.000", "1582-10-04T10:00:00.000",
                             "1500-03-01T00:00:00.000", "9999-12-31T23:59:59.999", "2024-12-31T00:00:60.000",
                             "2023-02-29T10:00:00.000", "2100-02-29T10:00:00.000", "2023-13-01T10:00:00.000",
                             "2023-04-31T10:00:00.000", "2023-11-14T24:00:00.000", "2023-11-14T10:60:00.000",
                             "0000-01-01T00:00:00.000", "2023-11-14T22:13:20.25"}) {
        const std::string t(time);
        // The results are optionals, so two refusals compare equal. A date that one path accepts
        // and the other refuses fails here.
        EXPECT_EQ(kivLntArchiver::getDateFromISO8601String(t + "Z"), kivLntArchiver::getDateFromISO8601String(t + "+0000"))
            << t;
    }
    // Exact round trips through the written text. The values have at most three decimals, since
    // the text holds milliseconds: -0.001 is the last one before 1970, and 951825600.125 falls on
    // 29 February 2000. 2.5e11 still has a year of four digits.
    for (double instant : {-1e10, -0.001, 0.0, 951825600.125, 1700000000.999, 2.5e11}) {
        EXPECT_EQ(kivLntArchiver::getDateFromISO8601String(kivLntArchiver::getISO8601String(instant)), instant)
            << instant;
    }
}

TEST(ExchangeEncodingTest, RectanglesColoursAndTimesOfDay) {
    // Writing takes 12 off x and y, 22 to 10 and 32 to 20, and leaves the sizes as they are. A
    // width of 0 is written as null and reads back as 0.
    EXPECT_EQ(lntjson::rectArray(platform::Rect{22, 32, 0, 40}).dump(), "[10,20,null,40]");
    EXPECT_EQ(lntjson::arrayRect(Json::parse("[10,20,null,40]")), (platform::Rect{22, 32, 0, 40}));
    // Anything but four elements gives an empty rectangle. With four, a bad element costs only
    // itself: true counts as 1 and gives 13, "x" counts as 0 and gives 12.
    EXPECT_EQ(lntjson::arrayRect(Json::parse("[1,2,3]")), platform::Rect{});
    EXPECT_EQ(lntjson::arrayRect(Json::parse("[true,\"x\",3.5,4]")), (platform::Rect{13, 12, 3.5, 4}));

    // Red, green and blue are scaled to 0..255, 0.502 * 255 being rounded to 128, while alpha
    // keeps its range of 0 to 1.
    EXPECT_EQ(lntjson::colorArray(1, 0.502, 0, 0.5).dump(), "[255,128,0,0.5]");
    // Starting values that differ from every expected result, so a component that was not read
    // would show.
    double r = 0.3, g = 0.3, b = 0.3, a = 0.3;
    lntjson::readColor(Json::parse("[255,128,0,0.5]"), r, g, b, a);
    EXPECT_EQ(r, 1);
    EXPECT_NEAR(g, 0.502, 0.001);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(a, 0.5);
    // Reads into the values left by the call above, so green must still hold the 0.502 from there.
    lntjson::readColor(Json::parse("[0,\"x\"]"), r, g, b, a);
    EXPECT_EQ(r, 0);
    EXPECT_NEAR(g, 0.502, 0.001) << "a component that is no number stays";

    // Hours are written without a leading zero.
    EXPECT_EQ(lntjson::timeOfDayText(8 * 3600 + 1800), "8:30");
    EXPECT_EQ(lntjson::timeOfDayText(17 * 3600 + 1800), "17:30");
    EXPECT_EQ(lntjson::secondsFromTimeOfDayText("9"), 32400);
    EXPECT_EQ(lntjson::secondsFromTimeOfDayText("9:45"), 35100);
    // Leading blanks are skipped and the minutes end at the first character that is no digit: 9 *
    // 3600 + 4 * 60 = 32640.
    EXPECT_EQ(lntjson::secondsFromTimeOfDayText(" 9:4x"), 32640);
    EXPECT_EQ(lntjson::secondsFromTimeOfDayText(""), 0);

    // Bit n of the mask is written as the number n + 1, so the six bits of 0x3F give 1 to 6. An
    // empty mask gives no list at all.
    EXPECT_EQ(lntjson::jsonRolesList(0x3F)->dump(), "[1,2,3,4,5,6]");
    EXPECT_FALSE(lntjson::jsonRolesList(0));
    const Json roles = Json::parse("[6, 9, \"x\"]");
    // The unknown role 9 and the string are skipped, and the 6 beside them still counts.
    EXPECT_EQ(lntjson::jsonRolesFromList(&roles), kivLocation::kDestination);
    const Json yes = Json::parse("true");
    EXPECT_EQ(lntjson::number(&yes), 1.0) << "booleans count as numbers";
    EXPECT_EQ(lntjson::num(3.0).dump(), "3") << "integral values as integers";
}

TEST_F(FormTest, ObjectKeysFollowTheirConditions) {
    kivLntArchiver archiver("", false);
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{0, 0, 1024, 954});
    auto o = addObject(d, ObjectTypeCommonProcess, "P", platform::Rect{42, 52, 100, 60});
    // The estimate of 60 is set on purpose with no unit: the unit then decides that
    // "expected_time" is left out.
    o->setTimeUnitType(TimeUnitNone);
    o->setExpectedTimeDirect(60);
    Json j = lntjson::jsonCollection(*o, archiver);
    EXPECT_EQ(j["time_unit"], 0);
    EXPECT_FALSE(j.contains("expected_time")) << "unit 0 writes no estimate";
    EXPECT_EQ(j["boundaries"].dump(), "[30,40,100,60]");
    EXPECT_FALSE(j.contains("skin"));
    Json dj = lntjson::jsonCollection(*d, archiver);
    // A diagram follows another rule than an object: its origin stays, and each side loses 24,
    // 1024 to 1000 and 954 to 930.
    EXPECT_EQ(dj["boundaries"].dump(), "[0,0,1000,930]");
    EXPECT_FALSE(dj.contains("is_hidden"));
    // A diagram without links has no "links" key, which differs from a diagram whose links are all
    // filtered out.
    EXPECT_FALSE(dj.contains("links"));

    // A font without "skin" is not read; a delay trigger keeps unit and length.
    auto read = lntjson::objectFromJsonCollection(Json::parse(R"({"name_font":"X","kiv_type":400,
        "trigger_type":2,"trigger_time_unit":3,"trigger_delay_time":172800})"), archiver);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->nameFontFace());
    EXPECT_EQ(read->altCount(), static_cast<uint64_t>(TriggerTypeDelay));
    EXPECT_EQ(read->objectPeriodType(), TimeUnitDay);
    // The length is stored in the trigger's own unit: 172800 seconds are 2 days of 86400. Writing
    // turns it back into seconds.
    EXPECT_EQ(read->objectPeriodLenght(), 2.0f);
    EXPECT_EQ(lntjson::jsonCollection(*read, archiver)["trigger_delay_time"], 172800);
    auto port = lntjson::objectFromJsonCollection(Json::parse(R"({"kiv_type":400,"trigger_type":0})"), archiver);
    EXPECT_EQ(port->altCount(), static_cast<uint64_t>(TriggerTypeManual));
    // An unknown type gives no object, so callers must check the result. A missing type is
    // different and gives a common process.
    EXPECT_FALSE(lntjson::objectFromJsonCollection(Json::parse(R"({"kiv_type":7})"), archiver));
    EXPECT_EQ(lntjson::objectFromJsonCollection(Json::parse("{}"), archiver)->kivType(), ObjectTypeCommonProcess);

    // A diagram of 1024 x 954 reads back at its size; its need-buffer flag is set.
    auto back = kivDiagramm::diagrammWithName(std::nullopt, platform::Rect{});
    // Empty lists are enough here, since the diagram has neither objects nor links to look up.
    lntjson::DiagramRecords noLists;
    lntjson::setupFromJsonCollection(*back, dj, noLists, archiver);
    EXPECT_EQ(back->rect(), (platform::Rect{0, 0, 1024, 954}));
    EXPECT_TRUE(back->isTOCNeedBuffer());
    kivDiagramm::removeDiagramm(back);

    // A folder's timing switch is not read back.
    auto folder = lntjson::objectFromJsonCollection(Json::parse(R"({"kiv_type":501,"show_timing":false,
        "active_timing":true})"), archiver);
    // The cast also proves that type 501 creates a folder; any other class would give null and end
    // the test at the check.
    auto* f = dynamic_cast<kivFolder*>(folder.get());
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->isShowTiming());
    // The document says true for "active_timing", so false shows that the key had no effect.
    EXPECT_FALSE(f->isUseTiming());
}

TEST_F(FormTest, LayersWriteTheActiveLayerOnly) {
    kivLntArchiver archiver("", false);
    auto d = kivDiagramm::diagrammWithName("Layered", platform::Rect{0, 0, 1024, 954});
    kivDiagramm::LayerList layers;
    for (int64_t n = 0; n < 3; ++n) {
        auto l = kivDiagramLayer::create();
        l->setOrderNo(n);
        layers.push_back(l);
    }
    d->setKivLayers(layers);
    // Layer 2 is the one written. "In" lies on it, while "Out" and the link between them lie on
    // layer 1.
    d->setActiveLayer(2);
    auto in = addObject(d, ObjectTypeCommonProcess, "In", {42, 42, 120, 90});
    in->setLayers(kivObject::layerBit(2));
    auto out = addObject(d, ObjectTypeCommonProcess, "Out", {242, 42, 120, 90});
    out->setLayers(kivObject::layerBit(1));
    auto hidden = nest(out);  // not a member of the file's diagram, still one of its diagrams
    auto l1 = kivLink::createWithFrom(in, out);
    d->addLink(l1);
    l1->setLayer(1);
    Json j = lntjson::jsonCollection(*d, archiver);
    ASSERT_EQ(j["objects"].size(), 1u);
    EXPECT_EQ(j["objects"][0]["name"], "In");
    EXPECT_EQ(j["links"].dump(), "[]") << "a link list, empty: no link of layer 2";
    std::vector<kivLntArchiver::LeveledDiagram> list;
    // Collecting diagrams ignores the layer filter: the one nested in "Out" is found although
    // "Out" is not written. The parent comes first, so the nested one is at index 1.
    kivLntArchiver::addDiagramm(d, 0, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].diagram, hidden);
}

TEST_F(FormTest, LinkRoutesAndDecisionOptionsAreRebuilt) {
    auto link = lntjson::linkWithJsonCollection(
        Json::parse(R"({"points":[[0,0],[0,50],[100,50]],"activation_port":"c","is_iterator":true})"));
    ASSERT_EQ(link->count(), 3);
    // The document holds bare coordinates, and the flags are worked out from them. The first leg
    // runs down, so its point is vertical; the second runs across, so its point is horizontal. The
    // last point has no leg after it and takes the direction opposite to the one before.
    EXPECT_EQ(link->points()[0], (kivLinkPoint{LinkPointStart | LinkPointVertical, {12, 12}}));
    EXPECT_EQ(link->points()[1], (kivLinkPoint{LinkPointHorizontal, {12, 62}}));
    EXPECT_EQ(link->points()[2], (kivLinkPoint{LinkPointVertical | LinkPointEnd, {112, 62}}));
    EXPECT_EQ(link->port(), 3u);
    EXPECT_TRUE(link->forsedLink());
    auto single = lntjson::linkWithJsonCollection(Json::parse(R"({"points":[[3,4]]})"));
    // Moving (3,4) by 12 gives (15,16), which snaps to (12,12). A lone point is start and end at
    // once and has no direction.
    EXPECT_EQ(single->points()[0], (kivLinkPoint{LinkPointStart | LinkPointEnd, {12, 12}}));
    EXPECT_EQ(lntjson::jsonCollection(*link, std::string("G"))["activation_port"], "c");

    // A link leaving the decision under its second option column takes option 1.
    kivLntArchiver in("", true);
    auto root = in.importText(R"({"diagrams":[{"kiv_type":1,"objects":[
        {"id":"D","kiv_type":301,"boundaries":[30,30,150,90],"strings":["a","b","c"]},
        {"id":"E","kiv_type":100,"boundaries":[230,230,120,90]}],
      "links":[{"from_id":"D","to_id":"E","points":[[90,120],[90,200],[230,200]]}]}]})");
    ASSERT_TRUE(root) << in.errorMessage();
    ASSERT_EQ(root->kivLinks().size(), 1u);
    EXPECT_EQ(root->kivObjects()[0]->altCount(), 3u);
    // The document names no option, so it follows from where the route starts. The decision spans
    // x 30 to 180, three columns of 50, and the start at x 90 lies in the second, 80 to 130, which
    // is index 1. The start's y of 120 is the lower edge, 30 + 90.
    EXPECT_EQ(root->kivLinks()[0]->outPort(), 1u);
}

TEST_F(FormTest, CalendarAndExceptionForms) {
    auto c = sampleCalendar("Week", 8 * 3600 + 1800);
    Json j = lntjson::jsonCollection(*c);
    // A day off keeps its place with a bare type, because a day is known only by its position in
    // the list.
    ASSERT_EQ(j["schedule"].size(), 7u);
    EXPECT_EQ(j["schedule"][0]["schedule"][0]["from"], "8:30") << "Monday first";
    EXPECT_EQ(j["schedule"][0]["schedule"][1]["efficiency"], 0.8);
    EXPECT_EQ(j["schedule"][5].dump(), R"({"type":0})") << "a Saturday off";
    // Both numbers are padded with a blank to two characters, so a reader has to accept the
    // leading space.
    EXPECT_EQ(j["special_days"][0]["date_from"], " 1. 5");
    EXPECT_EQ(j["special_days"][2]["type"], 3);
    // Nine week days: only seven are read.
    j["schedule"].push_back(j["schedule"][0]);
    j["schedule"].push_back(j["schedule"][0]);
    auto back = lntjson::calendarWithJsonCollection(j);
    // The two extra entries are copies of a working Monday. Had they been read, the description or
    // the weekly work time would differ.
    EXPECT_EQ(describeCalendar(*back), describeCalendar(*c));
    EXPECT_EQ(back->workTimeOfWeek(), c->workTimeOfWeek());

    kivCalendarException offDay;
    offDay.setType(kivCalendarException::kOneDay);
    offDay.setFrom(1700000000.0);
    // Dereferenced without a check, which holds only because a type is set. An exception without
    // one, as at the end of this test, has no JSON form.
    Json e = *lntjson::jsonCollection(offDay);
    // The whole text is compared, so a key written in addition, such as one for the missing day
    // times, would fail too.
    EXPECT_EQ(e.dump(), R"({"date_from":"2023-11-14T22:13:20.000Z","type":3})");
    auto eb = lntjson::calendarExceptionWithJsonCollection(e);
    EXPECT_EQ(eb->type(), kivCalendarException::kOneDay);
    EXPECT_EQ(eb->from(), 1700000000.0);
    EXPECT_FALSE(eb->dayTimes());
    kivCalendarException none;
    EXPECT_FALSE(lntjson::jsonCollection(none));
}

TEST_F(FormTest, RegistryForms) {
    kivLntArchiver archiver("", false);
    auto org = kivWorkResource::create();
    org->setResourceType(2);
    Json wj = lntjson::jsonCollection(*org, archiver);
    EXPECT_EQ(wj["type"], "ORGANIZATION");
    EXPECT_FALSE(wj.contains("id")) << "no key and no row: no GUID";
    // The record was written without an id, so one is put in by hand to show that it becomes the
    // key.
    wj["id"] = "W-7";
    EXPECT_EQ(lntjson::workResourceWithJsonCollection(wj, archiver)->resourceType(), 2);
    EXPECT_EQ(lntjson::workResourceWithJsonCollection(wj, archiver)->key(), "W-7");
    wj["type"] = "ROBOT";
    // An unknown type name falls back to 0 and the record is kept, where an unknown object type
    // gives no object.
    EXPECT_EQ(lntjson::workResourceWithJsonCollection(wj, archiver)->resourceType(), 0);
    // The file holds a fraction and the model whole percent, so 0.5 becomes 50.
    auto a = lntjson::assignmentWithJsonCollection(Json::parse(R"({"summation_efficiency":0.5})"), archiver);
    EXPECT_EQ(a->units(), 50);

    auto money = kivMaterialResource::create();
    money->setKey("USD");
    // Apart from its key the resource is as created, so this is the type written for an untouched
    // one. The key itself becomes the "id".
    EXPECT_EQ(lntjson::jsonCollection(*money, archiver)["type"], "means_of_payment");
    EXPECT_EQ(lntjson::jsonCollection(*money, archiver)["id"], "USD");
    auto use = kivMaterialUsage::create();
    use->setResource(money);
    use->setAmount(3);
    Json uj = *lntjson::jsonCollection(*use);
    // The usage names no rate type, so the key is left out, while "usage_type" is written although
    // it was not set either.
    EXPECT_FALSE(uj.contains("rate_type"));
    EXPECT_EQ(uj["usage_type"], "consuming");

    auto info = kivLocation::create();
    info->setLocationType(1);
    info->setAddress("https://x");
    Json lj = lntjson::jsonCollection(*info, archiver);
    EXPECT_EQ(lj["type"], "info");
    // The type decides which key carries the address: for an "info" location it is "url".
    EXPECT_EQ(lj["url"], "https://x");
    // Leaves a record of type "info" that has the wrong key alone, so an address found after
    // reading could only come from "address".
    lj["address"] = "Main Street";
    lj.erase("url");
    EXPECT_FALSE(lntjson::locationWithJsonCollection(lj, archiver)->address()) << "\"address\" is for places only";
}

}  // namespace
}  // namespace exchangetest
