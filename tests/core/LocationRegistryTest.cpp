// The location registry: rows, archives, the merge, role texts and role slot counts.
#include <gtest/gtest.h>

#include "core/kivLocation.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/RegistryTestSupport.h"

using coretest::CoreTest;
using coretest::exec;
using coretest::scalar;

namespace {

// Fills locations, passes them through a row, an archive or a merge, and checks what arrives on
// the other side. The registry is shared state reached through static calls, so tests add, load
// and delete there and look at the table with plain SQL to see what was written. Role masks are
// checked without the registry, as texts, letters and icon slots. The last tests cover what a
// delete does to objects that use the location, and how the registry behaves when a write or a
// read fails.
class LocationRegistry : public CoreTest {};

using L = kivLocation;

TEST_F(LocationRegistry, RowRoundTrip) {
    auto l = L::create();
    l->setKivParentLocationID(3);
    l->setLocationType(1);
    l->setLocationRoles(L::kHome | L::kSource);
    l->setFlags(5);
    l->setName("Depot");
    l->setShortName("D");
    l->setKey("K-D");
    l->setAddress("1 Road");
    l->setLatitude(52.5);
    l->setLongitude(13.4);
    l->setAccuracy(10);
    l->setIcon(coretest::smallIcon());
    l->setIsNeedSave(true);
    // Adding also writes the row, which is why the id is set right after.
    L::addLocation(l);
    ASSERT_NE(l->kivID(), 0u);
    // The registry is read from the table again, so the checks below see what the row holds rather
    // than the object filled above.
    L::loadLocations();
    auto back = L::locations().at(0);
    EXPECT_EQ(back->kivID(), l->kivID());
    // No location with id 3 exists here; the parent is kept as a plain number and is not looked
    // up.
    EXPECT_EQ(back->kivParentLocationID(), 3u);
    EXPECT_EQ(back->locationType(), 1);
    EXPECT_EQ(back->locationRoles(), L::kHome | L::kSource);
    EXPECT_EQ(back->flags(), 5);
    EXPECT_EQ(back->name(), "Depot");
    EXPECT_EQ(back->shortName(), "D");
    EXPECT_EQ(back->key(), "K-D");
    EXPECT_EQ(back->address(), "1 Road");
    EXPECT_DOUBLE_EQ(back->latitude(), 52.5);
    EXPECT_DOUBLE_EQ(back->longitude(), 13.4);
    EXPECT_DOUBLE_EQ(back->accuracy(), 10);
    EXPECT_NE(back->icon(), nullptr);
    // The test sets no timestamp, so this value has to come from the location code and the fixed
    // time of the test.
    EXPECT_EQ(back->timestamp(), coretest::kNow);
    EXPECT_FALSE(back->isNeedSave());
    // With the key removed the identifier is built from the application's own one, the mark LOC
    // and the row id.
    back->setKey(std::nullopt);
    EXPECT_EQ(back->kivGUID(), *AppDelegate_Base::kivGUID() + "-LOC-" + std::to_string(back->kivID()));
    EXPECT_EQ(L::locationByString("Depot", 1), back);
    EXPECT_EQ(L::locationByID(back->kivID()), back);
}

TEST_F(LocationRegistry, ArchiveRoundTrip) {
    auto l = L::create();
    // Unlike a link, a location keeps its id through an archive, and it still comes back dirty.
    l->setKivID(8);
    l->setKivParentLocationID(2);
    l->setLocationType(2);
    l->setLocationRoles(L::kLandmark);
    l->setName("Here");
    l->setAddress("Street");
    l->setLatitude(1.25);
    l->setAccuracy(3);
    // Differs from the fixed test time, so a decoder that stamped the location anew would be
    // noticed.
    l->setTimestamp(77.0);
    auto back = coretest::archiveRoundTrip(l, "kivLocation");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->kivID(), 8u);
    EXPECT_EQ(back->kivParentLocationID(), 2u);
    EXPECT_EQ(back->locationType(), 2);
    EXPECT_EQ(back->locationRoles(), L::kLandmark);
    EXPECT_EQ(back->name(), "Here");
    EXPECT_EQ(back->address(), "Street");
    EXPECT_DOUBLE_EQ(back->latitude(), 1.25);
    EXPECT_DOUBLE_EQ(back->accuracy(), 3);
    EXPECT_EQ(back->timestamp(), 77.0);
    EXPECT_TRUE(back->isNeedSave());
}

TEST_F(LocationRegistry, MergeTakesCoordinatesOnlyWithAccuracy) {
    auto mine = L::create();
    mine->setName("Old");
    mine->setLatitude(1);
    mine->setLongitude(2);
    mine->setAccuracy(5);
    mine->setLocationRoles(L::kHome);
    mine->setKivParentLocationID(4);
    mine->setTimestamp(100.0);
    auto theirs = L::create();
    theirs->setName("New");
    theirs->setAddress("Addr");
    theirs->setLatitude(9);
    theirs->setLongitude(9);
    // Zero accuracy marks the coordinates as unusable: the two 9s must not arrive, while name,
    // address and type do.
    theirs->setAccuracy(0);
    theirs->setLocationType(1);
    theirs->setLocationRoles(L::kWarehouse);
    // A later timestamp than mine is what lets the merge happen at all.
    theirs->setTimestamp(200.0);
    mine->updateFrom(*theirs);
    EXPECT_EQ(mine->name(), "New");
    EXPECT_EQ(mine->address(), "Addr");
    EXPECT_EQ(mine->locationType(), 1);
    EXPECT_DOUBLE_EQ(mine->latitude(), 1);
    EXPECT_DOUBLE_EQ(mine->accuracy(), 5);
    EXPECT_EQ(mine->locationRoles(), L::kHome);  // roles, parent and flags stay
    EXPECT_EQ(mine->kivParentLocationID(), 4u);

    theirs->setAccuracy(2);
    // Raised again, so that this side is still the newer one whatever time the first merge left
    // behind. The accuracy of 2 now lets the coordinates through, although other fields are the
    // same as before.
    theirs->setTimestamp(300.0);
    mine->updateFrom(*theirs);
    EXPECT_DOUBLE_EQ(mine->latitude(), 9);
    EXPECT_DOUBLE_EQ(mine->longitude(), 9);
    EXPECT_DOUBLE_EQ(mine->accuracy(), 2);

    auto older = L::create();
    older->setName("Older");
    // Earlier than the other side, so the whole merge is skipped and the name stays.
    older->setTimestamp(10.0);
    mine->updateFrom(*older);
    EXPECT_EQ(mine->name(), "New");
}

TEST_F(LocationRegistry, RoleTexts) {
    // The list follows a fixed order of roles, not the order in which they are written in the
    // mask.
    EXPECT_EQ(L::locationRolesList(L::kDestination | L::kWarehouse), "Warehouse, Destination");
    // Asked for one name, a mask with several roles gives just one of them; Landmark goes before
    // Source.
    EXPECT_EQ(L::locationRoleName(L::kSource | L::kLandmark), "Landmark");
    EXPECT_EQ(L::locationRoleName(0), "");
    EXPECT_EQ(L::locationRolesList(0), "");
    EXPECT_EQ(L::locationRolesLetters(L::kWarehouse | L::kWorkplace | L::kHome | L::kSource | L::kDestination | L::kLandmark),
              "WPHLSD");
    EXPECT_EQ(L::locationTypeName(0), "Geographical place");
    EXPECT_EQ(L::locationTypeName(1), "Information location");
    EXPECT_EQ(L::locationTypeName(2), "Logical position");
    EXPECT_EQ(L::locationTypeName(3), "Unknown type");
}

TEST_F(LocationRegistry, RoleIconCounts) {
    struct Case {
        uint64_t mask;
        int64_t slots;
    };
    // Source and destination share one slot. Warehouse, workplace and landmark take three, but
    // home next to warehouse and workplace adds none, so those three take 2. Home alone still
    // needs a slot, and a bit that is no known role counts for nothing.
    const Case cases[] = {
        {0, 0},
        {L::kSource | L::kDestination, 1},
        {L::kHome | L::kSource, 2},
        {L::kWarehouse | L::kWorkplace | L::kLandmark, 3},
        {L::kHome | L::kWarehouse | L::kWorkplace, 2},
        {L::kHome, 1},
        {1u << 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(L::locationRoleIconCount(c.mask), c.slots);
    }
}

TEST_F(LocationRegistry, ShortestNameAndDelete) {
    auto l = L::create();
    // With no name or short name set, the key is the text that remains.
    l->setKey("only-key");
    EXPECT_EQ(l->shortestName(), "only-key");
    L::addLocation(l);
    // Taken before the delete, so the lookup does not depend on what deleting does to the object's
    // own id.
    uint64_t id = l->kivID();
    L::deleteLocation(l);
    EXPECT_EQ(L::locationByID(id), nullptr);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_location"), 0);
    EXPECT_TRUE(delegate->reportedErrors().empty());
}

}  // namespace

#include "core/kivAllocation.h"
#include "core/kivDiagramm.h"

namespace {

TEST_F(LocationRegistry, DeletingALocationTakesItOffEveryObject) {
    auto place = L::create();
    place->setName("Place");
    auto kept = L::create();
    kept->setName("Kept");
    L::addLocation(place);
    L::addLocation(kept);
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{0, 0, 1000, 1000});
    // Makes a new allocation for each call and ties object and location together in it. The last
    // argument chooses which of the object's two places receives it.
    auto allocate = [](const std::shared_ptr<kivObject>& o, const std::shared_ptr<L>& l, bool destination) {
        auto a = kivAllocation::create();
        a->setObject(o);
        a->setLocation(l);
        if (destination) {
            o->setDestinationAllocation(a);
        } else {
            o->setAllocation(a);
        }
    };
    auto logistics = kivObject::kivObjectByType(102);
    logistics->setRect(platform::Rect{0, 0, 50, 50});
    auto process = kivObject::kivObjectByType(100);
    process->setRect(platform::Rect{400, 0, 50, 50});
    auto elsewhere = kivObject::kivObjectByType(100);
    elsewhere->setRect(platform::Rect{800, 0, 50, 50});
    for (const auto& o : {logistics, process, elsewhere}) d->addObject(o);
    // The first object uses the location in both places, so a delete that cleared only one of them
    // would be caught.
    allocate(logistics, place, false);
    allocate(logistics, place, true);
    allocate(process, place, false);
    allocate(elsewhere, kept, false);

    L::deleteLocation(place);
    // The message reads the first error only when the check fails, and then the list has one.
    ASSERT_TRUE(delegate->reportedErrors().empty()) << delegate->reportedErrors()[0];
    EXPECT_EQ(logistics->allocation(), nullptr);
    EXPECT_EQ(logistics->destinationAllocation(), nullptr);
    EXPECT_EQ(process->allocation(), nullptr);
    // The object at the other location must keep its allocation. Its link row is the one left of
    // four.
    ASSERT_NE(elsewhere->allocation(), nullptr);
    EXPECT_EQ(elsewhere->allocation()->location(), kept);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link"), 1);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_location"), 1);
}

}  // namespace

namespace {

TEST_F(LocationRegistry, FailedLoadKeepsTheRowsAndFailedWriteStaysDirty) {
    // The row is inserted past the registry and no load is called, so the first use of locations()
    // has to read it.
    exec(db(), "INSERT INTO kiv_location (l_name) VALUES ('Depot')");
    // The trigger refuses updates but lets reads through, so only the write fails here.
    exec(db(), "CREATE TRIGGER no_update BEFORE UPDATE ON kiv_location BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto l = L::locations().at(0);
    l->setName("Store");
    l->setIsNeedSave(true);
    L::saveLocations();
    EXPECT_TRUE(l->isNeedSave());
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_NE(delegate->reportedErrors()[0].find("Failed to update database"), std::string::npos);

    // Renaming a column makes the registry's own query fail while the table and its row stay
    // intact.
    exec(db(), "ALTER TABLE kiv_location RENAME COLUMN l_address TO l_address_old");
    L::loadLocations();
    EXPECT_TRUE(L::locations().empty());
    // The failed read is reported. It says nothing of damage, so the store stays writable,
    // and saving the registry's empty list leaves the row it could not read in place.
    ASSERT_GE(delegate->reportedErrors().size(), 2u);
    // The refused update is error 0, so the failed read comes at index 1.
    EXPECT_NE(delegate->reportedErrors()[1].find("no such column"), std::string::npos);
    EXPECT_FALSE(delegate->isReadOnly());
    L::saveLocations();
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_location"), 1);
}

}  // namespace
