// The object's keyed archiveObject and its change bookkeeping and notifications.
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "objects/kivFolder.h"
#include "objects/kivProcess.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/core/RecordSamples.h"

namespace {

// The object is the root of the archive, and what it refers to, such as a drill-down or a timing,
// is written along with it.
std::vector<uint8_t> archiveObject(const std::shared_ptr<kivObject>& o) {
    return platform::KeyedArchiver::archivedData(platform::ArchiveValue(o));
}

// The list names the classes accepted from the archive. kivObject is enough for its subclasses,
// even for a folder with a diagram inside, but an object with a timing needs kivTiming listed too.
// A failed read is reported as a test failure and gives null.
std::shared_ptr<kivObject> unarchive(const std::vector<uint8_t>& data) {
    auto r = platform::KeyedUnarchiver::unarchivedObject<kivObject>(data, {"kivObject"});
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? r.value() : nullptr;
}

TEST(ObjectArchive, EveryTypeSurvivesItsArchive) {
    for (int32_t type : coretest::kObjectTypes) {
        SCOPED_TRACE(type);
        auto o = kivObject::kivObjectByType(type);
        coretest::fillRecord(*o, type);
        o->setKivID(17);
        // The three timestamps differ, so a swap between them would show. Their halves are exact
        // in binary, which allows a comparison without tolerance.
        o->setTimingTimestamp(10.5);
        o->setParmTimestamp(11.5);
        o->setGeometryTimestamp(12.5);
        auto back = unarchive(archiveObject(o));
        ASSERT_NE(back, nullptr);
        coretest::expectSameRow(*o, *back);
        EXPECT_EQ(back->kivID(), 17u);
        EXPECT_EQ(back->gR(), 0.1f);  // single precision, exactly
        EXPECT_EQ(back->gH(), 2.3f);
        EXPECT_EQ(back->timingTimestamp(), 10.5);
        EXPECT_EQ(back->parmTimestamp(), 11.5);
        EXPECT_EQ(back->geometryTimestamp(), 12.5);
        // The identifier travels as a value, but the copy holds it only as a temporary one and is
        // itself transient. Loading has ended by the time the caller gets the object, so later
        // changes to it are recorded again.
        EXPECT_TRUE(back->isTemporaryID());
        EXPECT_TRUE(back->isTransientObject());
        EXPECT_TRUE(back->isNeedSave());
        EXPECT_FALSE(back->isLoadingInProcess());
        EXPECT_EQ(back->diagrammID(), 0u);  // database ids other than kivID do not travel
    }
}

TEST(ObjectArchive, DecodedObjectIsNeverSaved) {
    auto o = kivObject::createWithName("x", platform::Rect{});
    o->setKivID(17);
    o->setDiagrammID(3);
    auto back = unarchive(archiveObject(o));
    back->save();  // no database at all: a transient object does not even look for one
    // The identifier and its temporary mark are as they were before the call, so save gave the
    // object no new identity.
    EXPECT_EQ(back->kivID(), 17u);
    EXPECT_TRUE(back->isTemporaryID());
}

// An optional value that was not set must come back as not set. Reading it as zero or as empty
// text would turn a missing date or name into a real one.
TEST(ObjectArchive, AbsentValuesStayAbsent) {
    auto o = kivObject::createWithName(std::nullopt, platform::Rect{});
    auto back = unarchive(archiveObject(o));
    EXPECT_EQ(back->name(), std::nullopt);
    EXPECT_EQ(back->description(), std::nullopt);
    EXPECT_EQ(back->objectDate(), std::nullopt);
    EXPECT_EQ(back->objectTimestamp(), std::nullopt);
    EXPECT_EQ(back->image(), nullptr);
    EXPECT_EQ(back->drillDown(), nullptr);
}

// Dates and periods read from an archive stay within what the date arithmetic takes: a date
// outside the years 1 to 9999 (or no number) reads as none, a unit that is no time-unit code
// as none, a length as the nearest of 0 and 999 (no number as 0).
TEST(ObjectArchive, DatesAndPeriodsReadWithinTheirRanges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first three fields are what is written, and those with a trailing underscore are what
    // must be read back.
    struct Case {
        double date;
        int32_t unit;
        float length;
        OptDate date_;
        int32_t unit_;
        float length_;
    };
    // The second and third rows sit exactly on the limits and come back unchanged. The fourth is
    // one second past the last date and below the shortest length, so it reads as no date and 0.
    // In the fifth the length 1e30 is cut to 999.
    const Case cases[] = {
        {1700000000, TimeUnitDay, 2.5f, 1700000000, TimeUnitDay, 2.5f},
        {253402300799.0, TimeUnitWeek, 999, 253402300799.0, TimeUnitWeek, 999},
        {-62135596800.0, TimeUnitSecond, 0, -62135596800.0, TimeUnitSecond, 0},
        {253402300800.0, 8, -5, std::nullopt, TimeUnitNone, 0},
        {1e300, -1, 1e30f, std::nullopt, TimeUnitNone, 999},
        {nan, 99, static_cast<float>(nan), std::nullopt, TimeUnitNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        auto o = kivObject::kivObjectByType(ObjectTypeTrigger);
        o->setObjectDate(c.date);
        o->setObjectPeriodType(c.unit);
        o->setObjectPeriodLenght(c.length);
        auto timing = kivTiming::newTimingFor(o);
        timing->setStartDirect(c.date);
        // The end stays valid in each row, which shows that a rejected start drops only itself and
        // not the whole timing.
        timing->setEndDirect(1700000000.0);
        o->setRealTiming(timing);
        // The helper above accepts kivObject alone, so the read is done here with kivTiming added
        // to the list.
        auto read = platform::KeyedUnarchiver::unarchivedObject<kivObject>(archiveObject(o), {"kivObject", "kivTiming"});
        ASSERT_TRUE(read.ok()) << read.error();
        auto back = read.value();
        // The expected column holds no NaN, which would not even equal itself. A date that is no
        // number is expected as an empty optional, and that compares normally.
        EXPECT_EQ(back->objectDate(), c.date_);
        EXPECT_EQ(back->objectPeriodType(), c.unit_);
        EXPECT_EQ(back->objectPeriodLenght(), c.length_);
        ASSERT_TRUE(back->realTiming());
        EXPECT_EQ(back->realTiming()->start(), c.date_);
        EXPECT_EQ(back->realTiming()->end(), 1700000000);
    }
}

TEST(ObjectArchive, DrillDownTravelsWithItsObject) {
    auto folder = makeRecord<kivFolder>("F", platform::Rect{});
    auto d = makeRecord<kivDiagramm>("Inside", platform::Rect{0, 0, 1024, 954});
    folder->setDrillDown(d);
    auto back = unarchive(archiveObject(folder));
    ASSERT_NE(back->drillDown(), nullptr);
    EXPECT_EQ(back->drillDown()->codingClassName(), "kivDiagramm");
    EXPECT_EQ(back->drillDown()->name(), "Inside");
    // The test sets only the drill-down and not the diagram's parent, so the link back to the
    // folder is made while decoding. The transient state covers the inner diagram as well.
    EXPECT_EQ(back->drillDown()->parent(), back);
    EXPECT_TRUE(back->drillDown()->isTransientObject());
}

TEST(ObjectArchive, DamagedArchiveIsAnError) {
    auto data = archiveObject(kivObject::createWithName("x", platform::Rect{}));
    // Cutting the data in half leaves an incomplete archive. The reader reports it through the
    // result, so callers have to check ok() before they take the value.
    data.resize(data.size() / 2);
    auto r = platform::KeyedUnarchiver::unarchivedObject<kivObject>(data, {"kivObject"});
    EXPECT_FALSE(r.ok());
    // This archive is intact, but its root is not of a listed class, and that is an error too.
    auto other = platform::KeyedUnarchiver::unarchivedObject<kivObject>(archiveObject(kivObject::create()), {"kivLink"});
    EXPECT_FALSE(other.ok());
}

// ---- change tracking ----

class ChangeTracking : public ::testing::Test {
protected:
    // The objects are built at time 1000 and their marks cleared before the clock moves to 2000. A
    // timestamp of 2000 in a test therefore comes from the change under test and not from the
    // setup.
    void SetUp() override {
        platform::Clock::set(1000);
        diagram = makeRecord<kivDiagramm>("D", platform::Rect{});
        object = makeRecord<kivProcess>("P", platform::Rect{});
        object->setDiagramm(diagram);
        diagram->setIsNeedSave(false);
        object->setIsNeedSave(false);
        platform::Clock::set(2000);
    }
    // The timestamps are optionals, so this asks whether one was recorded and not whether it is
    // zero. The diagram is checked too because a recorded change to the object also marks its
    // diagram.
    bool untouched() const {
        return !object->isNeedSave() && !object->objectTimestamp() && !diagram->isNeedSave() &&
               !diagram->objectTimestamp();
    }

    std::shared_ptr<kivDiagramm> diagram;
    std::shared_ptr<kivObject> object;
};

// These setters store the value and nothing else, so a caller that wants the change saved has to
// mark the object itself. setLinkTitleDirect and setListOrderDirect have recording counterparts in
// the next test.
TEST_F(ChangeTracking, PlainAndDirectSettersRecordNothing) {
    object->setDescription("d");
    object->setRect(platform::Rect{1, 2, 3, 4});
    object->setStringA("a");
    object->setLinkTitleDirect("t");
    object->setListOrderDirect(5);
    object->setFlags(0x1000);
    object->setLayers(4);
    EXPECT_TRUE(untouched());
}

TEST_F(ChangeTracking, RecordingSettersMarkObjectAndDiagram) {
    using Setter = std::function<void(kivObject&)>;
    std::map<std::string, Setter> setters = {
        {"setName", [](kivObject& o) { o.setName("New"); }},
        {"setLinkRef", [](kivObject& o) { o.setLinkRef("http://x"); }},
        {"setLinkTitle", [](kivObject& o) { o.setLinkTitle("T"); }},
        {"setListOrder", [](kivObject& o) { o.setListOrder(8); }},
        {"setFlowMode", [](kivObject& o) { o.setFlowMode(1); }},
        {"parmChanged", [](kivObject& o) { o.parmChanged(); }},
        {"objectChanged", [](kivObject& o) { o.objectChanged(); }},
        {"timingChanged", [](kivObject& o) { o.timingChanged(); }},
        {"setIsNeedSave", [](kivObject& o) { o.setIsNeedSave(true); }},
    };
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        // Calling SetUp again replaces both objects and sets the clock back to 2000. Without it
        // the marks left by one setter would let the next one pass even if it recorded nothing.
        SetUp();
        set(*object);
        EXPECT_TRUE(object->isNeedSave());
        EXPECT_EQ(object->objectTimestamp(), 2000);
        // The object passes the change on to the diagram it belongs to, and both carry the same
        // time.
        EXPECT_TRUE(diagram->isNeedSave());
        EXPECT_EQ(diagram->objectTimestamp(), 2000);
    }
}

TEST_F(ChangeTracking, TimestampsFollowTheKindOfChange) {
    object->parmChanged();
    EXPECT_EQ(object->parmTimestamp(), 2000);
    EXPECT_EQ(object->timingTimestamp(), std::nullopt);
    // The clock moves between the two changes, so each timestamp shows which call wrote it: the
    // parameter change stays at 2000 while the timing change gets 3000.
    platform::Clock::set(3000);
    object->timingChanged();
    EXPECT_EQ(object->timingTimestamp(), 3000);
    EXPECT_EQ(object->parmTimestamp(), 2000);
}

TEST_F(ChangeTracking, FolderTimingChangeOnlyCopiesTheTimestamp) {
    auto folder = makeRecord<kivFolder>("F", platform::Rect{});
    folder->setIsNeedSave(false);
    // 1500 differs from the clock's 2000, so the value found afterwards must have been copied from
    // the object timestamp. A process, unlike a folder, is marked for saving by the same call.
    folder->setObjectTimestamp(1500.0);
    folder->timingChanged();
    EXPECT_FALSE(folder->isNeedSave());
    EXPECT_EQ(folder->timingTimestamp(), 1500.0);
}

TEST_F(ChangeTracking, DiagramChangeDoesNotReachItsParent) {
    auto parent = makeRecord<kivProcess>("Owner", platform::Rect{});
    parent->setIsNeedSave(false);
    diagram->setParent(parent);
    // A change climbs from an object to its diagram and stops there. The object that owns the
    // diagram as its drill-down is not marked.
    diagram->objectChanged();
    EXPECT_TRUE(diagram->isNeedSave());
    EXPECT_FALSE(parent->isNeedSave());
}

TEST_F(ChangeTracking, NothingIsRecordedWhileLoading) {
    // While this flag is set, setters still store their values but leave no trace of a change, so
    // filling an object from storage does not make it look edited. Even an explicit
    // setIsNeedSave(true) does not reach the diagram.
    object->setIsLoadingInProcess(true);
    object->setName("Loaded");
    object->setLinkRef("x");
    object->objectChanged();
    object->setIsNeedSave(true);
    EXPECT_EQ(object->name(), "Loaded");
    EXPECT_FALSE(object->objectTimestamp().has_value());
    EXPECT_FALSE(diagram->isNeedSave());
}

TEST_F(ChangeTracking, ClearingTheMarkRecordsNothing) {
    object->setIsNeedSave(true);
    // Setting the mark stamped the object at 2000. The later clock would show if clearing it wrote
    // a new time.
    platform::Clock::set(5000);
    object->setIsNeedSave(false);
    EXPECT_EQ(object->objectTimestamp(), 2000);
}

TEST_F(ChangeTracking, TransientFlagReachesTheDrillDown) {
    auto inner = makeRecord<kivDiagramm>("Inner", platform::Rect{});
    object->setDrillDown(inner);
    // The flag is handed to the drill-down in both directions, set and cleared, so the object and
    // its inner diagram stay alike.
    object->setIsTransientObject(true);
    EXPECT_TRUE(inner->isTransientObject());
    object->setIsTransientObject(false);
    EXPECT_FALSE(inner->isTransientObject());
}

TEST_F(ChangeTracking, SafeNameFallsBack) {
    // The name comes first, then the description, and last a text made from the list number and
    // the title of the type.
    EXPECT_EQ(object->safeName(), "P");
    object->setName("");
    object->setDescription("About");
    EXPECT_EQ(object->safeName(), "About");
    object->setDescription("");
    EXPECT_EQ(object->safeName(), "#: Common process");  // list order 0 numbers as "#"
}

// ---- notifications ----

TEST(ChangeNotification, OnePerSenderWhenIdle) {
    auto a = kivObject::create(), b = kivObject::create();
    std::map<const void*, int> received;
    // With a null sender the observer hears every object, so deliveries are counted by the
    // sender's address.
    platform::NotificationCenter::defaultCenter().addObserver(
        ObjectDidChangedNotification, nullptr,
        [&received](const platform::Notification& n) { ++received[n.sender]; });
    a->makeChangedNotification();
    a->makeChangedNotification();
    // This third request for the same sender takes the static route and is merged with the two
    // before it. Requests are only queued here, and the loop delivers one notification for each
    // sender once it is idle.
    kivObject::makeObjectChangedNotification(a);
    b->makeChangedNotification();
    EXPECT_TRUE(received.empty());  // nothing before the loop runs
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(received[a.get()], 1);
    EXPECT_EQ(received[b.get()], 1);
    EXPECT_EQ(received.size(), 2u);
}

TEST(ChangeNotification, SafeFormArrivesOneSecondLater) {
    platform::Clock::set(100);
    auto a = kivObject::create();
    int received = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        ObjectDidChangedNotification, a.get(), [&received](const platform::Notification&) { ++received; });
    a->makeSafeChangedNotification();
    // Running until idle does not move the clock, so the delayed notification stays pending. The
    // steps of 0.9 and 0.2 seconds then fall on either side of the one second delay.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(received, 0);
    platform::RunLoop::main().advance(0.9);
    EXPECT_EQ(received, 0);
    platform::RunLoop::main().advance(0.2);
    EXPECT_EQ(received, 1);
}

TEST(ChangeNotification, SenderGoneBeforeDeliveryPostsNothing) {
    int received = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        ObjectDidChangedNotification, nullptr, [&received](const platform::Notification&) { ++received; });
    // The temporary pointer is the only owner, so the object is gone when this statement ends. The
    // queued request does not keep its sender alive, and the loop finds nobody to post for.
    kivObject::create()->makeChangedNotification();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(received, 0);
}

}  // namespace
