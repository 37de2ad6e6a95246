// The work-resource registry: rows, load order, look-ups and import matching, the merge
// where the newer record wins, archives, GUIDs and failed database calls.
#include <gtest/gtest.h>

#include "core/kivWorkResource.h"
#include "platform/foundation/time/Clock.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/RegistryTestSupport.h"

using coretest::CoreTest;
using coretest::exec;
using coretest::scalar;

namespace {

// Checks the shared list of work resources against the test database, reading results both through
// the objects and through plain SQL. Entries built by the fixture are added, reloaded, looked up,
// merged, archived and deleted. The list is filled from the table at its first use and then kept,
// so tests that insert rows by SQL do so before they ask for it. Failed database calls end up in
// the delegate's reported errors. The later tests put resources into a diagram and follow deletes,
// saves and colour changes to the objects that use them.
class WorkResourceRegistry : public CoreTest {
protected:
    // Builds an entry in memory: it is not in the registry and has no row until addWorkResource is
    // called. Omitted arguments stay absent (nullopt), which the GUID and merge tests tell apart
    // from an empty string.
    std::shared_ptr<kivWorkResource> make(const std::optional<std::string>& name, const std::optional<std::string>& shortName = {},
                                          const std::optional<std::string>& key = {}) {
        auto r = kivWorkResource::create();
        r->setName(name);
        r->setShortName(shortName);
        r->setKey(key);
        return r;
    }
};

TEST_F(WorkResourceRegistry, NewEntryDefaults) {
    auto r = kivWorkResource::create();
    EXPECT_EQ(r->kivID(), 0u);
    EXPECT_EQ(r->resourceType(), 0);
    // A new entry starts dirty, so that adding it writes the row. It has nothing to pass on to
    // users yet, hence no pending update.
    EXPECT_TRUE(r->isNeedSave());
    EXPECT_FALSE(r->isNeedUpdate());
    EXPECT_EQ(r->addressBookPersonID(), -1);
    EXPECT_DOUBLE_EQ(r->colorBlue(), 0.8);
    EXPECT_DOUBLE_EQ(r->colorAlpha(), 0);
    // Being dirty from the start brings no timestamp, whereas a call of setIsNeedSave(true) stamps
    // the entry. An entry without a timestamp loses against a dated import in the merge.
    EXPECT_EQ(r->timestamp(), std::nullopt);
    EXPECT_EQ(r->flags(), 0);
    EXPECT_DOUBLE_EQ(r->maxColorAlpha(), 1.0);
}

TEST_F(WorkResourceRegistry, RowRoundTrip) {
    auto r = make("Ann", "A", "ann-key");
    r->setResourceType(1);
    r->setEMail("ann@example.org");
    r->setAddressBookPersonID(-1);
    r->setIcon(coretest::smallIcon());
    r->setCalendarID(5);
    r->setColorRed(0.1);
    r->setColorGreen(0.2);
    r->setColorBlue(0.3);
    r->setColorAlpha(0.9);
    // The entry is dirty already; the call is made for the stamp it sets, which the reloaded
    // record must show as kNow.
    r->setIsNeedSave(true);
    kivWorkResource::addWorkResource(r);
    ASSERT_NE(r->kivID(), 0u);
    EXPECT_FALSE(r->isNeedSave());
    EXPECT_EQ(scalar(db(), "SELECT contacts_id FROM kiv_work_resource"), -1);
    EXPECT_EQ(scalar(db(), "SELECT resource_flags FROM kiv_work_resource"), 0);

    // Reloading replaces the entries with new objects built from the rows. The pointer check below
    // makes sure the values compared come from the database and not from the entry still held in
    // r.
    kivWorkResource::loadWorkResources();
    ASSERT_EQ(kivWorkResource::workResources().size(), 1u);
    auto back = kivWorkResource::workResources()[0];
    EXPECT_NE(back, r);
    EXPECT_EQ(back->kivID(), r->kivID());
    EXPECT_EQ(back->resourceType(), 1);
    EXPECT_EQ(back->name(), "Ann");
    EXPECT_EQ(back->shortName(), "A");
    EXPECT_EQ(back->key(), "ann-key");
    EXPECT_EQ(back->eMail(), "ann@example.org");
    EXPECT_EQ(back->addressBookPersonID(), -1);
    ASSERT_NE(back->icon(), nullptr);
    EXPECT_EQ(back->icon()->pixelWidth(), 4);
    EXPECT_EQ(back->calendarID(), 5u);
    EXPECT_DOUBLE_EQ(back->colorRed(), 0.1);
    // The row keeps colours in full double precision, while the archive narrows them to float (see
    // ArchiveRoundTrip).
    EXPECT_DOUBLE_EQ(back->colorAlpha(), 0.9);
    EXPECT_EQ(back->timestamp(), coretest::kNow);
    EXPECT_FALSE(back->isNeedSave());
    EXPECT_EQ(back->exceptions(), std::nullopt);
}

TEST_F(WorkResourceRegistry, NullsAndZeroesFromTheRow) {
    // The row is inserted before the registry is first asked for, as that call loads the table.
    // The icon is an empty blob, not NULL, and must give no icon either.
    exec(db(), "INSERT INTO kiv_work_resource (resource_type,contacts_id,wr_timestamp,wr_icon) VALUES (0,0,0,x'')");
    auto r = kivWorkResource::workResources().at(0);
    EXPECT_EQ(r->name(), std::nullopt);
    EXPECT_EQ(r->eMail(), std::nullopt);
    EXPECT_EQ(r->addressBookPersonID(), -1);  // 0 is no person
    EXPECT_EQ(r->timestamp(), std::nullopt);
    EXPECT_EQ(r->icon(), nullptr);
}

TEST_F(WorkResourceRegistry, LoadedInNameOrderAddedAtTheEnd) {
    exec(db(), "INSERT INTO kiv_work_resource (wr_name) VALUES ('bob'),('Zed'),(NULL),('Amy')");
    std::vector<std::optional<std::string>> names;
    for (const auto& r : kivWorkResource::workResources()) names.push_back(r->name());
    // The order is by bytes, with NULL first: 'Z' (0x5A) sorts before 'b' (0x62), so Zed comes
    // ahead of bob.
    EXPECT_EQ(names, (std::vector<std::optional<std::string>>{std::nullopt, "Amy", "Zed", "bob"}));

    // Adding does not sort again: Aaron would belong before Amy, but goes to the end until the
    // next load.
    kivWorkResource::addWorkResource(make("Aaron"));
    EXPECT_EQ(kivWorkResource::workResources().back()->name(), "Aaron");
    EXPECT_EQ(kivWorkResource::workResources().size(), 5u);
    // Adding the same entry again neither writes a second row nor lists it twice.
    kivWorkResource::addWorkResource(kivWorkResource::workResources().back());
    EXPECT_EQ(kivWorkResource::workResources().size(), 5u);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_work_resource"), 5);
}

TEST_F(WorkResourceRegistry, GUIDs) {
    auto r = make("Ann");
    EXPECT_EQ(r->kivGUID(), std::nullopt);  // no key, no row
    // The key decides as soon as it is present, even when empty; only an absent key lets the GUID
    // be built from the row.
    r->setKey("");
    EXPECT_EQ(r->kivGUID(), "");  // an empty key is still the GUID
    r->setKey(std::nullopt);
    kivWorkResource::addWorkResource(r);
    auto base = AppDelegate_Base::kivGUID();
    ASSERT_TRUE(base.has_value());
    // Without a key the GUID is the program's own GUID, "-WR-" and the row id, so row 1 gives the
    // base followed by "-WR-1". Setting a key later replaces this form at once.
    EXPECT_EQ(r->kivGUID(), *base + "-WR-" + std::to_string(r->kivID()));
    r->setKey("K1");
    EXPECT_EQ(r->kivGUID(), "K1");
}

TEST_F(WorkResourceRegistry, LookUpsAndImportMatching) {
    auto keyed = make("Ann", "A", "K-ANN");
    auto byName = make("Bob", "B");
    auto byShort = make("Carl", "C");
    for (auto& r : {keyed, byName, byShort}) kivWorkResource::addWorkResource(r);

    EXPECT_EQ(kivWorkResource::workResourceByID(byName->kivID()), byName);
    EXPECT_EQ(kivWorkResource::workResourceByID(999), nullptr);
    // The second argument picks the field compared: 0 the GUID, 1 the name, 2 the short name.
    // Since a key serves as the GUID, 0 finds keyed entries by key and the others by the form
    // built from their row id.
    EXPECT_EQ(kivWorkResource::workResourceByString("Bob", 1), byName);
    EXPECT_EQ(kivWorkResource::workResourceByString("bob", 1), nullptr);  // exact case
    EXPECT_EQ(kivWorkResource::workResourceByString("C", 2), byShort);
    EXPECT_EQ(kivWorkResource::workResourceByString("K-ANN", 0), keyed);
    EXPECT_EQ(kivWorkResource::workResourceByString(byName->kivGUID(), 0), byName);
    EXPECT_EQ(kivWorkResource::workResourceByString(std::nullopt, 1), nullptr);

    struct Case {
        const char* what;
        std::optional<std::string> name, shortName, key;
        std::shared_ptr<kivWorkResource> expected;
    };
    // The fields are tried in the order key, name, short name. In the first case both Bob and B
    // belong to byName, yet K-ANN alone decides for keyed. In the second no entry has K-OTHER, so
    // the name is tried next.
    const Case cases[] = {
        {"key wins over a name of another entry", "Bob", "B", "K-ANN", keyed},
        {"name when no entry has the key", "Bob", "X", "K-OTHER", byName},
        {"short name last", "Nobody", "C", std::nullopt, byShort},
        {"nothing matches", "Nobody", "N", "K-NONE", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The imported record is not added to the registry, so a match can't be the record itself.
        auto imported = make(c.name, c.shortName, c.key);
        EXPECT_EQ(kivWorkResource::equalResource(imported), c.expected);
    }
}

// The newer record wins: the registry entry takes the imported fields only when the
// imported record is newer (or the entry has no timestamp).
TEST_F(WorkResourceRegistry, MergeNewerRecordWins) {
    struct Case {
        const char* what;
        std::optional<double> mine, theirs;
        bool taken;
    };
    // Only a strictly later import is taken: 200 against 100 wins, 200 against 200 does not. An
    // import without a timestamp can't show that it is newer and loses to a dated entry.
    const Case cases[] = {
        {"entry older than the import", 100.0, 200.0, true},
        {"entry without timestamp", std::nullopt, 200.0, true},
        {"entry newer than the import", 300.0, 200.0, false},
        {"same time", 200.0, 200.0, false},
        {"import without timestamp", 100.0, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto mine = make("Mine", "M", std::nullopt);
        // The ids are set by hand and neither record is in the registry; the merge works on the
        // two objects alone.
        mine->setKivID(7);
        mine->setResourceType(0);
        mine->setEMail("mine@x");
        mine->setAddressBookPersonID(12);
        mine->setTimestamp(c.mine);
        // Raised beforehand so that the last check can tell the outcomes apart: a taken import
        // clears the flag, a rejected one leaves it as it was.
        mine->setIsNeedUpdate(true);
        // The short name and the mail address are left out here on purpose of the checks below:
        // even a winning import must not blank a field it does not carry.
        auto theirs = make("Theirs", std::nullopt, "KEY");
        theirs->setKivID(99);
        theirs->setResourceType(2);
        theirs->setCalendarID(4);
        theirs->setColorRed(0.5);
        theirs->setAddressBookPersonID(33);
        theirs->setTimestamp(c.theirs);
        mine->updateFrom(*theirs);

        EXPECT_EQ(mine->name(), c.taken ? "Theirs" : "Mine");
        EXPECT_EQ(mine->shortName(), "M");  // absent in the import: kept
        EXPECT_EQ(mine->key(), c.taken ? std::optional<std::string>("KEY") : std::nullopt);
        EXPECT_EQ(mine->eMail(), "mine@x");
        EXPECT_EQ(mine->calendarID(), c.taken ? 4u : 0u);
        // 0.4 is the red a new entry starts with, as mine never sets its own.
        EXPECT_DOUBLE_EQ(mine->colorRed(), c.taken ? 0.5 : 0.4);
        // A taken import brings its own timestamp instead of the current time. Merging the same
        // record again is then a case of equal times and changes nothing.
        EXPECT_EQ(mine->timestamp(), c.taken ? c.theirs : c.mine);
        // Never taken over: type, row id, contact.
        EXPECT_EQ(mine->resourceType(), 0);
        EXPECT_EQ(mine->kivID(), 7u);
        EXPECT_EQ(mine->addressBookPersonID(), 12);
        EXPECT_EQ(mine->isNeedUpdate(), !c.taken);
    }
}

TEST_F(WorkResourceRegistry, ArchiveRoundTrip) {
    auto r = make("Ann", "A", "K");
    r->setKivID(42);
    r->setResourceType(2);
    r->setEMail("a@b");
    r->setIcon(coretest::smallIcon());
    r->setCalendarID(3);
    r->setAddressBookPersonStringID("person-1");
    r->setAddressBookPersonID(0);
    r->setColorRed(0.1);
    r->setTimestamp(1234.5);
    r->setIsNeedUpdate(true);
    auto back = coretest::archiveRoundTrip(r, "kivWorkResource");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->kivID(), 42u);  // the import decides what to do with it
    EXPECT_EQ(back->resourceType(), 2);
    EXPECT_EQ(back->name(), "Ann");
    EXPECT_EQ(back->shortName(), "A");
    EXPECT_EQ(back->key(), "K");
    EXPECT_EQ(back->eMail(), "a@b");
    ASSERT_NE(back->icon(), nullptr);
    EXPECT_EQ(back->calendarID(), 3u);
    EXPECT_EQ(back->addressBookPersonStringID(), "person-1");
    // The 0 set above comes back as -1, the value for no person, just as a 0 in the row does.
    EXPECT_EQ(back->addressBookPersonID(), -1);
    // 0.1f widened to double is about 0.1000000015, so a comparison with 0.1 would fail; the
    // expected value has to take the same way through float.
    EXPECT_EQ(back->colorRed(), static_cast<double>(0.1f));  // single precision
    EXPECT_EQ(back->timestamp(), 1234.5);  // not stamped anew
    // An unarchived record counts as unsaved, so that it gets written here. The pending update
    // raised on the original is not carried along.
    EXPECT_TRUE(back->isNeedSave());
    EXPECT_FALSE(back->isNeedUpdate());
}

TEST_F(WorkResourceRegistry, EditsStampAndSave) {
    auto r = make("Ann");
    kivWorkResource::addWorkResource(r);
    // The clock moves on after the add, so a stamp of kNow + 60 can come from the edit alone and
    // not from the insert.
    platform::Clock::set(coretest::kNow + 60);
    r->setName("Anna");
    r->setIsNeedSave(true);
    EXPECT_EQ(r->timestamp(), coretest::kNow + 60);
    kivWorkResource::saveResources();
    EXPECT_FALSE(r->isNeedSave());
    EXPECT_EQ(coretest::text(db(), "SELECT wr_name FROM kiv_work_resource"), "Anna");
    EXPECT_EQ(scalar(db(), "SELECT CAST(wr_timestamp AS integer) FROM kiv_work_resource"),
              static_cast<int64_t>(coretest::kNow + 60));
}

TEST_F(WorkResourceRegistry, DeleteRemovesRowAndEntry) {
    auto a = make("A");
    auto b = make("B");
    kivWorkResource::addWorkResource(a);
    kivWorkResource::addWorkResource(b);
    uint64_t id = a->kivID();
    // The local pointer keeps the object alive after it has left the registry, which is why its
    // identifier can still be read below.
    kivWorkResource::deleteWorkResource(a);
    EXPECT_EQ(kivWorkResource::workResourceByID(id), nullptr);
    EXPECT_EQ(kivWorkResource::workResources().size(), 1u);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_work_resource WHERE resource_id=" + std::to_string(id)), 0);
    EXPECT_EQ(a->kivID(), id);  // keeps its identifier
    EXPECT_TRUE(delegate->reportedErrors().empty());
}

TEST_F(WorkResourceRegistry, FailedWriteKeepsEntryDirty) {
    // The trigger makes SQLite refuse inserts into this table while reads and all other statements
    // keep working.
    exec(db(), "CREATE TRIGGER no_insert BEFORE INSERT ON kiv_work_resource BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto r = make("Ann");
    // The entry is listed although its insert failed: saveResources, which goes through the
    // registry, finds it further down and writes it. An id of 0 marks that it has no row yet.
    kivWorkResource::addWorkResource(r);
    EXPECT_EQ(r->kivID(), 0u);
    EXPECT_TRUE(r->isNeedSave());
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_NE(delegate->reportedErrors()[0].find("Failed to insert into the database"), std::string::npos);

    exec(db(), "DROP TRIGGER no_insert");
    kivWorkResource::saveResources();  // the next save writes it
    EXPECT_NE(r->kivID(), 0u);
    EXPECT_FALSE(r->isNeedSave());

    // The entry has a row by now, so this save is an update and needs a trigger of its own. The
    // failed call must leave the dirty flag up, or the change would be lost.
    exec(db(), "CREATE TRIGGER no_update BEFORE UPDATE ON kiv_work_resource BEGIN SELECT RAISE(ABORT, 'refused'); END");
    r->setIsNeedSave(true);
    r->save();
    EXPECT_TRUE(r->isNeedSave());
    EXPECT_NE(delegate->reportedErrors().back().find("Failed to update database"), std::string::npos);
}

// A load that cannot read the table leaves the registry empty for the process, and nothing
// is taken from the rows in the database.
TEST_F(WorkResourceRegistry, FailedLoadKeepsTheRows) {
    exec(db(), "INSERT INTO kiv_work_resource (wr_name) VALUES ('Ann'),('Bob')");
    // The load names its columns, so renaming one makes the statement fail when it is prepared,
    // before any row is read.
    exec(db(), "ALTER TABLE kiv_work_resource RENAME COLUMN wr_mail TO wr_mail_old");
    EXPECT_TRUE(kivWorkResource::workResources().empty());
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_NE(delegate->reportedErrors()[0].find("Failed to prepare statement"), std::string::npos);
    // Saving with an empty registry must not be taken for a wish to empty the table; the count at
    // the end still finds both rows.
    kivWorkResource::saveResources();
    EXPECT_TRUE(kivWorkResource::workResources().empty());  // not loaded again
    EXPECT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_work_resource"), 2);
}

TEST_F(WorkResourceRegistry, TypeNamesAndShortestName) {
    EXPECT_EQ(kivWorkResource::workResourceTypeName(0), "Person");
    EXPECT_EQ(kivWorkResource::workResourceTypeName(1), "Equipment");
    EXPECT_EQ(kivWorkResource::workResourceTypeName(2), "Company");
    EXPECT_EQ(kivWorkResource::workResourceTypeName(7), "Unknown type");
    EXPECT_EQ(kivWorkResource::workResourceTypeName(-1), "Unknown type");
    // The short name is used unless it is absent or empty, then the name. The key is no
    // substitute: with nothing but a key the result is empty.
    EXPECT_EQ(make("Ann", "A")->shortestName(), "A");
    EXPECT_EQ(make("Ann", "")->shortestName(), "Ann");
    EXPECT_EQ(make(std::nullopt, std::nullopt, "K")->shortestName(), "");
}

}  // namespace

#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"

namespace {

// Counts the validations an object receives and passes each on to kivObject, so that the objects
// behave as usual while being counted.
class CountingValidation : public kivObject {
public:
    void validateObject() override {
        ++validations;
        kivObject::validateObject();
    }
    int validations = 0;
};

// Sets up a diagram with three objects that all use one resource, the first using a second one as
// well: four assignments in total. Nothing of the diagram is saved here, so a test that needs
// stored links has to call saveDiagramms itself.
class WorkResourceUsage : public WorkResourceRegistry {
protected:
    void SetUp() override {
        WorkResourceRegistry::SetUp();
        used = make("Used");
        other = make("Other");
        kivWorkResource::addWorkResource(used);
        kivWorkResource::addWorkResource(other);
        d = kivDiagramm::diagrammWithName("D", platform::Rect{0, 0, 1000, 1000});
        for (int i = 0; i < 3; ++i) {
            auto o = makeRecord<CountingValidation>("o", platform::Rect{100.0 * i, 0, 50, 50});
            d->addObject(o);
            objects.push_back(o);
            o->addAssignment(assignmentOf(used));
            if (i == 0) o->addAssignment(assignmentOf(other));
        }
        // This raises the counters too, so a test that counts validations has to set them to zero
        // first.
        for (auto& o : objects) o->validateObject();
    }
    // Makes a new assignment at each call, so that no two objects share one.
    static std::shared_ptr<kivAssignment> assignmentOf(const std::shared_ptr<kivWorkResource>& r) {
        auto a = kivAssignment::create();
        a->setResource(r);
        return a;
    }
    std::shared_ptr<kivWorkResource> used, other;
    std::shared_ptr<kivDiagramm> d;
    std::vector<std::shared_ptr<CountingValidation>> objects;
};

TEST_F(WorkResourceUsage, DeletingAResourceRemovesItsAssignments) {
    // Nothing is saved yet: the delete saves the cached diagrams first, so it finds them all.
    for (auto& o : objects) o->validations = 0;
    kivWorkResource::deleteWorkResource(used);
    ASSERT_TRUE(delegate->reportedErrors().empty()) << delegate->reportedErrors()[0];
    for (const auto& o : objects) {
        // At least the delete's own validation; the run engine's re-check of the object reads
        // its actual calendar, which validates too.
        EXPECT_GE(o->validations, 1);
        // The first object keeps its assignment to the other resource. The rest had no second one,
        // and their list becomes absent instead of staying behind empty.
        if (o == objects[0]) {
            ASSERT_TRUE(o->assignments().has_value());
            ASSERT_EQ(o->assignments()->size(), 1u);
            EXPECT_EQ(o->assignments()->at(0)->resource(), other);
        } else {
            EXPECT_FALSE(o->assignments().has_value());
        }
    }
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE linked_id=" + std::to_string(used->kivID())), 0);
    // Of the four links the diagram had, three pointed to the deleted resource; the one left is
    // the first object's link to other.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link"), 1);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_work_resource"), 1);
    EXPECT_EQ(kivWorkResource::workResourceByID(used->kivID()), nullptr);
}

TEST_F(WorkResourceUsage, PathListNamesTheUsingObjects) {
    // The search reads the stored links, not the objects in memory, so assignments made but not
    // saved are not found.
    EXPECT_FALSE(kivWorkResource::objectPathListForResource(used->kivID()).has_value());  // nothing stored yet
    kivDiagramm::saveDiagramms();
    auto paths = kivWorkResource::objectPathListForResource(used->kivID());
    ASSERT_TRUE(paths.has_value());
    kivWorkResource::PathSet expected;
    // A path is the pair of diagram id and object id, both of which are valid only after the save
    // above.
    for (const auto& o : objects) expected.emplace(d->kivID(), o->kivID());
    EXPECT_EQ(*paths, expected);
    // No object uses 999, so the set passed in comes back unchanged; without one the result would
    // be absent.
    auto given = kivWorkResource::objectPathListForResource(999, kivWorkResource::PathSet{{1, 2}});
    EXPECT_EQ(given, (kivWorkResource::PathSet{{1, 2}}));
}

TEST_F(WorkResourceUsage, PendingUpdateReachesUsersOnSave) {
    // The links must be in the database before the resource is saved, as its users are looked up
    // there.
    kivDiagramm::saveDiagramms();
    used->setIsNeedUpdate(true);
    // The pending update is passed on as part of a save, so the entry is marked dirty as well.
    used->setIsNeedSave(true);
    used->save();
    EXPECT_FALSE(used->isNeedUpdate());  // told its objects

    // A resource that no object uses is written and stays pending: nobody was told.
    auto unused = make("Unused");
    kivWorkResource::addWorkResource(unused);
    unused->setIsNeedUpdate(true);
    unused->setIsNeedSave(true);
    unused->save();
    EXPECT_FALSE(unused->isNeedSave());
    EXPECT_TRUE(unused->isNeedUpdate());
}

TEST_F(WorkResourceUsage, ColourChangeReachesAssignedGroups) {
    auto group = kivObject::kivObjectByType(303);
    group->setRect(platform::Rect{500, 500, 100, 100});
    d->addObject(group);
    group->addAssignment(assignmentOf(used));
    group->validateObject();
    // Saving clears the group's dirty flag, so that the flag found after colorChanged can come
    // from that call alone.
    kivDiagramm::saveDiagramms();
    ASSERT_FALSE(group->isNeedSave());
    platform::Clock::set(coretest::kNow + 10);
    used->setColorRed(1);
    // The colour setter is followed by this call, which marks and stamps the resource and passes
    // the change on to the groups assigned to it.
    used->colorChanged();
    EXPECT_TRUE(used->isNeedSave());
    EXPECT_EQ(used->timestamp(), coretest::kNow + 10);
    EXPECT_TRUE(group->isNeedSave());
    EXPECT_FALSE(objects[1]->isNeedSave());  // not a group: not touched
}

}  // namespace
