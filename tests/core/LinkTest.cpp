// The link record: its flags word, crosswise port columns, packed 12-byte route records,
// route-point capacity, archive form and the failure paths of its row.
#include <gtest/gtest.h>

#include <cstring>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivProcess.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "tests/core/CoreTestSupport.h"

using coretest::CoreTest;
using coretest::exec;
using coretest::scalar;

namespace {

// Saves links into a real table, reads the row back with plain SQL and again through the loader,
// and compares both with what was set. The fixture saves the diagram before a test starts, because
// a link gets its row only when both ends already have theirs. The dirty flag ties the steps
// together: a change sets it, a successful save clears it and a failed one leaves it. Triggers
// that abort a statement stand for a failing database. Flags, capacity and start points are
// checked on links that never touch the table.
class Link : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        d = kivDiagramm::diagrammWithName("D", platform::Rect{});
        a = makeRecord<kivProcess>("A", platform::Rect{100, 100, 150, 100});
        b = makeRecord<kivProcess>("B", platform::Rect{400, 100, 150, 100});
        d->addObject(a);
        d->addObject(b);
        d->save();
    }
    // The link joins the diagram but is not saved, so its id is 0 until the test calls save(). The
    // row's diagramm_id comes from the diagram joined here.
    std::shared_ptr<kivLink> newLink() {
        auto l = kivLink::createWithFrom(a, b);
        d->addLink(l);
        return l;
    }
    // Reads the raw bytes past the loader, so the stored form is checked independently of the code
    // that decodes it. EXPECT is used because ASSERT macros need a function that returns void.
    std::vector<uint8_t> storedBlob(uint64_t id) {
        platform::Statement st = db().prepare("SELECT points FROM kiv_link WHERE link_id=" + std::to_string(id));
        EXPECT_TRUE(st.step().isRow());
        return st.columnBlob(0);
    }
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> a, b;
};

TEST(LinkFlags, PackAndUnpack) {
    auto l = kivLink::create();
    EXPECT_EQ(l->flags(), 8u);  // a fresh route is free for automatic routing
    EXPECT_TRUE(l->isNeedSave());
    EXPECT_FALSE(l->isNeedLink());

    struct Case {
        uint64_t word;
        bool forsed, emergency, touched, critical, buffer;
        uint64_t packed;
    };
    // The two low bits carry forsed and emergency, 0x200 and 0x400 the two TOC marks. Bit 8 works
    // the other way round: a link counts as touched when it is missing, so the word 0 is touched
    // and 0x60B is not. In the last case 4 and the high bits vanish, and 0x600 is left.
    const Case cases[] = {
        {0, false, false, true, false, false, 0},
        {0x600, false, false, true, true, true, 0x600},
        {0x60B, true, true, false, true, true, 0x60B},
        {0xFFFF'FEF4, false, false, true, true, true, 0x600},  // unknown bits are dropped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // The same link is reused for each case, so setFlags must also clear whatever the word
        // before it had set.
        l->setFlags(c.word);
        EXPECT_EQ(l->forsedLink(), c.forsed);
        EXPECT_EQ(l->isEmergencyLink(), c.emergency);
        EXPECT_EQ(l->isLinkTouched(), c.touched);
        EXPECT_EQ(l->isTOCCriticalPath(), c.critical);
        EXPECT_EQ(l->isTOCNeedBuffer(), c.buffer);
        EXPECT_EQ(l->isHaveTOCMark(), c.critical || c.buffer);
        EXPECT_EQ(l->flags(), c.packed);
    }
    // The last case left both TOC marks set, and one call must remove the two together, as either
    // alone would still count as a mark.
    l->clearTOCMarks();
    EXPECT_FALSE(l->isHaveTOCMark());

    // Ports count from 1, so 3 is the third letter. Port 0 and numbers past the known ones fall
    // back to the default label and the plain arrow image.
    EXPECT_EQ(kivLink::labelForPort(3), "C");
    EXPECT_EQ(kivLink::labelForPort(0), "Default");
    EXPECT_EQ(kivLink::labelForPort(9), "Default");
    EXPECT_EQ(kivLink::imageForPort(1), "arrowA.png");
    EXPECT_EQ(kivLink::imageForPort(7), "arrow.png");
}

TEST(LinkPoints, CapacityGrowsBySevens) {
    auto l = kivLink::create();
    struct Case {
        int64_t ask, capacity;
    };
    // From empty: the smallest multiple of 7 not below n; then old + 7k; never shrinks.
    const Case cases[] = {{0, 0}, {1, 7}, {7, 7}, {8, 14}, {3, 14}, {15, 21}, {29, 35}};
    // The cases run on one link and build on each other: asking for 3 after 8 leaves 14, and 29
    // from 21 needs two more steps of 7, giving 35. Room alone adds no points, so the count stays
    // 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ask);
        l->confirmCapacity(c.ask);
        EXPECT_EQ(l->capacity(), c.capacity);
        EXPECT_EQ(l->count(), 0);
    }

    auto m = kivLink::create();
    // The eighth add is the one that no longer fits into the first 7 slots. It must enlarge the
    // storage to 14 before writing index 7.
    for (int i = 0; i < 8; ++i) m->add(LinkPointHorizontal, platform::Point{double(i), 0});
    EXPECT_EQ(m->count(), 8);
    EXPECT_EQ(m->capacity(), 14);
    EXPECT_EQ(m->points()[7].point.x, 7);
}

// The source spans x 100 to 250 and y 100 to 200. Both start points are passed the orientation
// that does not fit their edge, and the edge wins: 9 on the right side, 10 at the bottom. The
// third point has no start mark and keeps its type.
TEST(LinkPoints, StartPointTakesItsOrientationFromTheEdge) {
    auto src = makeRecord<kivProcess>("S", platform::Rect{100, 100, 150, 100});
    auto l = kivLink::createWithFrom(src, nullptr);
    l->add(LinkPointStart | LinkPointVertical, platform::Point{250, 130});  // right edge
    l->add(LinkPointStart | LinkPointHorizontal, platform::Point{150, 200});  // bottom edge
    l->add(LinkPointVertical, platform::Point{100, 300});                           // not a start
    EXPECT_EQ(l->points()[0].type, 9);
    EXPECT_EQ(l->points()[1].type, 10);
    EXPECT_EQ(l->points()[2].type, 2);
}

TEST(LinkPoints, ALinkDrawnFromATouchStartsAtTheSourcesOutputPort) {
    auto src = makeRecord<kivProcess>("S", platform::Rect{100, 100, 150, 100});
    // The touch lies inside the source, 10 short of its right edge. The route must begin at the
    // port the source offers for it, not at the touch itself.
    const platform::Point touch{240, 150};
    auto l = kivLink::createWithFrom(src, touch);
    ASSERT_EQ(l->count(), 1);
    const platform::Point port = src->outPortFor(touch);
    EXPECT_EQ(l->points()[0].point.x, port.x);
    EXPECT_EQ(l->points()[0].point.y, port.y);
    // Which of the two types applies depends on the edge the port lies on, so both are accepted.
    EXPECT_TRUE(l->points()[0].type == 9 || l->points()[0].type == 10);
    EXPECT_FALSE(l->forsedLink());
    EXPECT_FALSE(l->isTOCCriticalPath());
    EXPECT_FALSE(l->isTOCNeedBuffer());
    // The target is still open at this stage, so the link has just one point and no end object.
    EXPECT_EQ(l->to(), nullptr);
}

TEST_F(Link, RowKeepsCrosswisePortsAndLittleEndianRecords) {
    auto l = newLink();
    l->add(LinkPointStart, platform::Point{250, 150});
    l->add(LinkPointEnd | 1, platform::Point{12.3, -2.5});
    // The two port numbers differ, so a mix-up between the columns or between saving and loading
    // shows at once.
    l->setPort(4);
    l->setOutPort(2);
    l->setLayer(3);
    l->save();
    ASSERT_NE(l->kivID(), 0u);
    EXPECT_FALSE(l->isNeedSave());
    std::string where = " FROM kiv_link WHERE link_id=" + std::to_string(l->kivID());
    EXPECT_EQ(scalar(db(), "SELECT out_port" + where), 4);  // the target's input port
    EXPECT_EQ(scalar(db(), "SELECT in_port" + where), 2);   // the source's option
    EXPECT_EQ(scalar(db(), "SELECT points_count" + where), 2);
    EXPECT_EQ(scalar(db(), "SELECT layer" + where), 3);
    EXPECT_EQ(scalar(db(), "SELECT diagramm_id" + where), static_cast<int64_t>(d->kivID()));
    EXPECT_EQ(scalar(db(), "SELECT from_id" + where), static_cast<int64_t>(a->kivID()));

    std::vector<uint8_t> blob = storedBlob(l->kivID());
    // Two records of 12 bytes: a 32-bit type followed by x and y as 32-bit floats.
    ASSERT_EQ(blob.size(), 24u);
    // Record 0: type 9 (start on a side edge), x 250.0f, y 150.0f.
    EXPECT_EQ((std::vector<uint8_t>(blob.begin(), blob.begin() + 12)),
              (std::vector<uint8_t>{0x09, 0, 0, 0, 0x00, 0x00, 0x7A, 0x43, 0x00, 0x00, 0x16, 0x43}));
    float x;
    // Offset 16 is the x of record 1: 12 bytes for record 0, then 4 for the type.
    std::memcpy(&x, blob.data() + 16, 4);  // the host is little-endian too
    EXPECT_EQ(x, 12.3f);

    auto back = kivLink::loadByID(l->kivID());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->port(), 4u);
    EXPECT_EQ(back->outPort(), 2u);
    EXPECT_EQ(back->layer(), 3u);
    EXPECT_EQ(back->kivFromID(), a->kivID());
    EXPECT_EQ(back->kivToID(), b->kivID());
    // A loaded link knows its ends only by id. It stays marked as needing a link until a diagram
    // turns the ids into objects.
    EXPECT_TRUE(back->isNeedLink());
    EXPECT_FALSE(back->isNeedSave());
    ASSERT_EQ(back->count(), 2);
    EXPECT_EQ(back->capacity(), 7);
    EXPECT_EQ(back->points()[1].type, 5);
    // Coordinates are doubles in memory and floats in the row. 12.3 has no exact float and comes
    // back slightly changed, while -2.5 has one and returns as it was.
    EXPECT_EQ(back->points()[1].point.x, static_cast<double>(12.3f));  // narrowed, not exact
    EXPECT_NE(back->points()[1].point.x, 12.3);
    EXPECT_EQ(back->points()[1].point.y, -2.5);
}

TEST_F(Link, EmptyRouteAndDamagedBlobs) {
    auto l = newLink();
    l->save();
    EXPECT_EQ(scalar(db(), "SELECT points_count FROM kiv_link"), 0);
    EXPECT_EQ(scalar(db(), "SELECT length(points) FROM kiv_link"), 0);
    auto back = kivLink::loadByID(l->kivID());
    EXPECT_EQ(back->count(), 0);
    // A route without points holds no storage at all, so callers must check the count before they
    // read through the pointer.
    EXPECT_EQ(back->points(), nullptr);

    struct Case {
        const char* blob;
        int64_t count, loadedCount, capacity;
    };
    // A count beyond the whole records present is cut to them; trailing bytes are ignored.
    const Case cases[] = {
        {"x'010000000000803F00000040'", 1, 1, 7},
        {"x'010000000000803F00000040'", 5, 1, 7},
        {"x'010000000000803F0000004002000000000040'", 2, 1, 7},
        {"x'0102'", 3, 0, 0},
        {"NULL", 4, 0, 0},
        {"x'010000000000803F00000040'", -2, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blob);
        // There is no WHERE because the table holds just this one link. Blob and count are changed
        // behind the link's back, so they can disagree in ways save() would not produce.
        exec(db(), std::string("UPDATE kiv_link SET points=") + c.blob + ", points_count=" + std::to_string(c.count));
        auto loaded = kivLink::loadByID(l->kivID());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->count(), c.loadedCount);
        EXPECT_EQ(loaded->capacity(), c.capacity);
        if (c.loadedCount > 0) {
            EXPECT_EQ(loaded->points()[0].type, 1);
            EXPECT_EQ(loaded->points()[0].point.x, 1.0);
            EXPECT_EQ(loaded->points()[0].point.y, 2.0);
        }
    }
}

TEST_F(Link, TypeWordKeepsOnlyThirtyTwoBits) {
    auto l = newLink();
    // In memory the type is 64 bits wide, but a record has room for 32. Bit 33 is lost on saving
    // and the 2 below it survives.
    l->add((int64_t{1} << 33) | 2, platform::Point{1, 1});
    l->save();
    auto back = kivLink::loadByID(l->kivID());
    EXPECT_EQ(back->points()[0].type, 2);
}

TEST_F(Link, WrittenOnlyWhenDirtyWithStoredEnds) {
    auto orphanEnd = makeRecord<kivProcess>("new", platform::Rect{});
    auto l = kivLink::createWithFrom(a, orphanEnd);
    d->addLink(l);
    // One end has no id yet, so nothing is written and no error arises; the link simply stays
    // dirty.
    l->save();
    EXPECT_EQ(l->kivID(), 0u);
    EXPECT_TRUE(l->isNeedSave());  // written once the end has a row
    d->addObject(orphanEnd);
    // A single save of the diagram stores the new object and the link, so the object's row has to
    // be written before the link's.
    d->save();
    EXPECT_NE(l->kivID(), 0u);

    // A port change alone is not written; a layer change is.
    l->setPort(3);
    EXPECT_FALSE(l->isNeedSave());
    l->save();
    EXPECT_EQ(scalar(db(), "SELECT out_port FROM kiv_link"), 0);
    // The layer marks the link dirty, and the whole row is then written, which carries the earlier
    // port change along.
    l->setLayer(2);
    l->save();
    EXPECT_EQ(scalar(db(), "SELECT out_port FROM kiv_link"), 3);
    EXPECT_EQ(scalar(db(), "SELECT layer FROM kiv_link"), 2);
}

TEST_F(Link, FailuresAreReportedAndLeaveTheLinkDirty) {
    // The trigger aborts each insert, so the save fails inside the database and its message must
    // reach the delegate's error list.
    exec(db(), "create trigger no_insert before insert on kiv_link begin select raise(abort,'blocked'); end;");
    auto l = newLink();
    l->save();
    EXPECT_EQ(l->kivID(), 0u);
    EXPECT_TRUE(l->isNeedSave());
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_NE(delegate->reportedErrors()[0].find("Failed to insert into the database with message 'blocked'"),
              std::string::npos);
    // With the trigger gone the same link can be saved again as it stands, because the failure
    // left it dirty. The row is needed for the update and delete checks that follow.
    exec(db(), "drop trigger no_insert;");
    l->save();
    ASSERT_NE(l->kivID(), 0u);

    exec(db(), "create trigger no_update before update on kiv_link begin select raise(abort,'frozen'); end;");
    l->setLayer(5);
    l->save();
    EXPECT_TRUE(l->isNeedSave());
    EXPECT_NE(delegate->reportedErrors().back().find("Failed to update database with message 'frozen'"),
              std::string::npos);

    exec(db(), "create trigger no_delete before delete on kiv_link begin select raise(abort,'kept'); end;");
    l->deleteFromBase();
    // The id returns to 0 even though the row could not be removed; the failure shows only in the
    // reported error.
    EXPECT_EQ(l->kivID(), 0u);
    EXPECT_NE(delegate->reportedErrors().back().find("Failed to delete from the database with message 'kept'"),
              std::string::npos);
}

TEST_F(Link, DeleteOfAStoredLinkMakesItNewAgain) {
    auto stored = newLink();
    stored->save();
    // Cleared by hand, so that a dirty diagram afterwards can only come from the delete.
    d->setIsNeedSave(false);
    stored->deleteFromBase();
    EXPECT_EQ(stored->kivID(), 0u);
    // Being dirty with id 0, the link would be inserted as a new row by the next save.
    EXPECT_TRUE(stored->isNeedSave());
    EXPECT_TRUE(d->isNeedSave());  // linkChanged reached the diagram
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_link"), 0);

    auto fresh = newLink();
    fresh->setIsNeedSave(false);
    d->setIsNeedSave(false);
    fresh->deleteFromBase();  // no row: untouched
    EXPECT_FALSE(fresh->isNeedSave());
    EXPECT_FALSE(d->isNeedSave());
}

TEST_F(Link, ArchiveRoundTrip) {
    auto l = newLink();
    l->add(LinkPointStart, platform::Point{250, 150});
    l->add(LinkPointHorizontal, platform::Point{300.5, 150});
    l->add(LinkPointEnd | 1, platform::Point{400, 150});
    l->setPort(1);
    l->setOutPort(2);
    l->setLayer(4);
    l->setFlags(0x203);
    // Saved before archiving, so the link has an id of its own and the 0 expected after decoding
    // is a real difference. An archived link returns as a new one that needs saving.
    l->save();
    auto data = platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::shared_ptr<platform::Coding>(l)));
    auto decoded = platform::KeyedUnarchiver::unarchivedObject<kivLink>(data, {"kivLink"});
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    auto back = decoded.value();
    EXPECT_EQ(back->kivID(), 0u);
    EXPECT_TRUE(back->isNeedLink());
    EXPECT_TRUE(back->isNeedSave());
    EXPECT_EQ(back->kivFromID(), a->kivID());
    EXPECT_EQ(back->kivToID(), b->kivID());
    EXPECT_EQ(back->flags(), 0x203u);
    EXPECT_EQ(back->port(), 1u);
    EXPECT_EQ(back->outPort(), 2u);
    EXPECT_EQ(back->layer(), 4u);
    EXPECT_EQ(back->count(), 3);
    EXPECT_EQ(back->capacity(), 3);  // exactly the records archived
    EXPECT_EQ(std::vector<kivLinkPoint>(back->points(), back->points() + 3),
              std::vector<kivLinkPoint>(l->points(), l->points() + 3));

    // The diagram resolves the ends by the archived identifiers.
    d->addLink(back);
    // Turns the archived ids into the objects of this diagram. The comparison with a and b shows
    // that the same objects are found, not copies of them.
    d->relinkLink(back);
    EXPECT_EQ(back->from(), a);
    EXPECT_EQ(back->to(), b);
}

// A loaded route keeps the capacity its points grew to; what lies past them reads as zero
// points, by each way a caller reaches there.
TEST_F(Link, LoadedRouteReachesIntoItsCapacity) {
    auto l = newLink();
    kivLinkPoint route[3];
    for (int i = 0; i < 3; ++i) route[i] = kivLinkPoint{1, platform::Point{10.0 + i, 20.0 + i}};
    l->copyPoints(route, 3);
    l->save();
    const kivLinkPoint zero{};
    // Each part below loads its own link, so points written in one cannot show up in another.
    auto load = [&] {
        auto back = kivLink::loadByID(l->kivID());
        EXPECT_EQ(back->count(), 3);
        EXPECT_EQ(back->capacity(), 7);
        return back;
    };
    auto raised = load();
    // Raising the count within the capacity only uncovers slots that are already there: the three
    // stored points stay, and indexes 3 and 4 read as zero.
    raised->setCount(5);
    ASSERT_EQ(raised->count(), 5);
    EXPECT_EQ(raised->points()[2].point.y, 22);
    EXPECT_EQ(raised->points()[4].type, zero.type);
    EXPECT_EQ(raised->points()[4].point.x, zero.point.x);

    auto added = load();
    // The fourth point takes the first spare slot, so the capacity does not grow.
    added->add(LinkPointHorizontal, platform::Point{5, 6});
    ASSERT_EQ(added->count(), 4);
    EXPECT_EQ(added->points()[3].point.x, 5);
    EXPECT_EQ(added->capacity(), 7);

    auto written = load();
    kivLinkPoint* all = written->points();
    // Index 6 lies past the count of 3 but inside the capacity of 7, so the write is within the
    // storage. Raising the count afterwards must not clear it, and the untouched index 5 still
    // reads as zero.
    all[6] = kivLinkPoint{2, platform::Point{7, 8}};
    written->setCount(7);
    EXPECT_EQ(written->points()[6].point.y, 8);
    EXPECT_EQ(written->points()[5].point.y, zero.point.y);

    // A copy takes over the capacity too, not just the three counted points.
    auto copied = load()->copy();
    EXPECT_EQ(copied->count(), 3);
    EXPECT_EQ(copied->capacity(), 7);
    EXPECT_EQ(copied->points()[1].point.x, 11);
}

TEST_F(Link, CopyPointsSetsCountAndMakesRoom) {
    auto l = newLink();
    kivLinkPoint route[9];
    for (int i = 0; i < 9; ++i) route[i] = kivLinkPoint{1, platform::Point{double(i), 2.0 * i}};
    // The dirty flag is cleared first, so the check below proves that copying points sets it.
    l->setIsNeedSave(false);
    l->copyPoints(route, 9);
    EXPECT_EQ(l->count(), 9);
    EXPECT_EQ(l->capacity(), 14);
    EXPECT_EQ(l->points()[8].point.y, 16);
    EXPECT_TRUE(l->isNeedSave());
    // Copying nothing empties the route but keeps the 14 slots for later points.
    l->copyPoints(route, 0);
    EXPECT_EQ(l->count(), 0);
    EXPECT_EQ(l->capacity(), 14);
}

}  // namespace
