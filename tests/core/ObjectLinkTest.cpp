// The object-link record: its row, load order by owner, owner bookkeeping, archive and the
// failure paths of save and delete.
#include <gtest/gtest.h>

#include "core/kivDiagramLayer.h"
#include "core/kivObject.h"
#include "core/kivObjectLink.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "tests/core/CoreTestSupport.h"

using coretest::CoreTest;
using coretest::exec;
using coretest::scalar;
using coretest::text;

namespace {

// The base fixture supplies db(), used for raw SQL beside the record's own calls, and the delegate
// that collects reported errors.
class ObjectLink : public CoreTest {};

// Fills the slots with values that differ, so that two swapped columns show up in a comparison.
// Several are edge cases: a negative integer, a number too wide for 32 bits, non-ASCII text, an
// empty text and an absent one. The fractions are exact in binary, so they can be compared for
// equality.
std::shared_ptr<kivObjectLink> filledLink() {
    auto l = kivObjectLink::create();
    l->setKivObjectID(42);
    l->setSubtype(3);
    l->setLinkID(77);
    l->setLinkGUID("G-77");
    l->setFlags(0x105);
    l->setIntParm(-1);
    l->setIntParm1(11);
    l->setIntParm2(12);
    l->setIntParm3(13);
    l->setIntParm4(14);
    // 2^40 would become 0 if the value were cut to 32 bits on its way to the row or back.
    l->setIntParm5(int64_t{1} << 40);
    l->setFloatParm(0.5);
    l->setFloatParm1(1.5);
    l->setFloatParm2(2.5);
    l->setFloatParm3(3.5);
    l->setFloatParm4(4.5);
    l->setFloatParm5(-5.25);
    l->setStrParm("zero");
    l->setStrParm1("один");
    l->setStrParm2("");
    l->setStrParm3(std::nullopt);
    return l;
}

// Compares the stored content, owner identifier included, but leaves out the row identifier and
// the need-save mark. Those may rightly differ, as they do between a record and its decoded copy.
void expectSameSlots(const kivObjectLink& a, const kivObjectLink& b) {
    EXPECT_EQ(a.kivObjectID(), b.kivObjectID());
    EXPECT_EQ(a.subtype(), b.subtype());
    EXPECT_EQ(a.linkID(), b.linkID());
    EXPECT_EQ(a.linkGUID(), b.linkGUID());
    EXPECT_EQ(a.flags(), b.flags());
    EXPECT_EQ(a.intParm(), b.intParm());
    EXPECT_EQ(a.intParm1(), b.intParm1());
    EXPECT_EQ(a.intParm2(), b.intParm2());
    EXPECT_EQ(a.intParm3(), b.intParm3());
    EXPECT_EQ(a.intParm4(), b.intParm4());
    EXPECT_EQ(a.intParm5(), b.intParm5());
    EXPECT_EQ(a.floatParm(), b.floatParm());
    EXPECT_EQ(a.floatParm1(), b.floatParm1());
    EXPECT_EQ(a.floatParm2(), b.floatParm2());
    EXPECT_EQ(a.floatParm3(), b.floatParm3());
    EXPECT_EQ(a.floatParm4(), b.floatParm4());
    EXPECT_EQ(a.floatParm5(), b.floatParm5());
    EXPECT_EQ(a.strParm(), b.strParm());
    EXPECT_EQ(a.strParm1(), b.strParm1());
    EXPECT_EQ(a.strParm2(), b.strParm2());
    EXPECT_EQ(a.strParm3(), b.strParm3());
}

// Writes a row with plain SQL, without the record class, so a test can choose types and orders
// freely. The arguments are integers, so the joined text needs no quoting.
void insertRow(platform::Database& db, int owner, int type, int subtype, int flags, int linked) {
    exec(db, "INSERT INTO kiv_object_link (ol_object_id,link_type,link_subtype,flags,linked_id) VALUES (" +
                 std::to_string(owner) + "," + std::to_string(type) + "," + std::to_string(subtype) + "," +
                 std::to_string(flags) + "," + std::to_string(linked) + ")");
}

TEST_F(ObjectLink, RowRoundTripKeepsEverySlotAndAbsentTexts) {
    auto l = filledLink();
    l->setIsNeedSave(false);  // never saved: written anyway
    l->save();
    ASSERT_NE(l->kivID(), 0u);
    EXPECT_FALSE(l->isNeedSave());
    // An absent text is stored as NULL and an empty one as ''. If the two were merged, the loaded
    // record could not tell them apart.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE ol_string3 IS NULL AND ol_string2=''"), 1);

    auto back = kivObjectLink::loadObjectLinks(42);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->kivID(), l->kivID());
    EXPECT_FALSE(back[0]->isNeedSave());
    expectSameSlots(*l, *back[0]);

    // A clean record with a row is not written again; a dirty one updates its row.
    exec(db(), "UPDATE kiv_object_link SET linked_id=5");
    back[0]->save();
    EXPECT_EQ(scalar(db(), "SELECT linked_id FROM kiv_object_link"), 5);
    back[0]->setLinkGUID(std::nullopt);
    // Marked by hand, so the update below does not depend on whether the slot's setter marks the
    // record.
    back[0]->setIsNeedSave(true);
    back[0]->save();
    EXPECT_EQ(scalar(db(), "SELECT linked_id FROM kiv_object_link"), 77);
    EXPECT_EQ(scalar(db(), "SELECT linked_guid IS NULL FROM kiv_object_link"), 1);
    // Still one row: the dirty record updated its own row and did not insert another.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link"), 1);
    EXPECT_TRUE(delegate->reportedErrors().empty());
}

TEST_F(ObjectLink, LoadOrderIsTypeSubtypeConsumptionFirstThenLinkedItem) {
    insertRow(db(), 9, 4, 0, 0, 1);   // allocation
    insertRow(db(), 9, 3, 0, 1, 2);   // producing usage
    insertRow(db(), 9, 3, 0, 0, 8);   // consuming usage
    insertRow(db(), 9, 1, 0, 0, 3);   // assignment
    insertRow(db(), 9, 3, 0, 0, 4);   // consuming usage, lower linked id
    insertRow(db(), 9, 1, 1, 0, 0);   // inherited assignment
    insertRow(db(), 10, 1, 0, 0, 99); // another owner
    auto links = kivObjectLink::loadObjectLinks(9);
    std::vector<uint64_t> linked;
    for (auto& l : links) linked.push_back(l->linkID());
    // Type 1 comes first with subtypes 0 and 1 (linked 3, then 0), then type 3, then type 4
    // (linked 1). Within type 3 the flag outranks the linked identifier: the consuming rows 4 and
    // 8 precede the producing row 2, although 2 is the smallest number. The row of owner 10 stays
    // out.
    EXPECT_EQ(linked, (std::vector<uint64_t>{3, 0, 4, 8, 2, 1}));
    EXPECT_TRUE(kivObjectLink::loadObjectLinks(11).empty());
}

// The row's type selects the class, and the object then reports the type of that class. Type 5
// gives a layer, while 77 has no class and gives a plain record whose type reads 0. The load order
// puts 5 before 77, hence the indexes.
TEST_F(ObjectLink, KindComesFromTheFactoryNotFromTheRow) {
    insertRow(db(), 9, 77, 0, 0, 1);
    insertRow(db(), 9, 5, 0, 0, 2);
    auto links = kivObjectLink::loadObjectLinks(9);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<kivDiagramLayer>(links[0]), nullptr);
    EXPECT_EQ(links[0]->linkType(), 5);
    EXPECT_EQ(std::dynamic_pointer_cast<kivDiagramLayer>(links[1]), nullptr);
    EXPECT_EQ(links[1]->linkType(), 0);  // a type without a kind loads as a plain record
}

TEST_F(ObjectLink, OwnerBookkeeping) {
    auto owner = kivObject::createWithName("owner", platform::Rect{});
    auto l = kivObjectLink::create();
    l->setIsNeedSave(false);

    // An owner without a row leaves a stored 0 alone and marks nothing.
    l->setObject(owner);
    EXPECT_FALSE(l->isNeedSave());
    EXPECT_EQ(l->kivObjectID(), 0u);

    // The save binds the owner's identifier of that moment.
    owner->setDiagrammID(1);
    owner->save();
    ASSERT_NE(owner->kivID(), 0u);
    l->save();
    EXPECT_EQ(scalar(db(), "SELECT ol_object_id FROM kiv_object_link"), static_cast<int64_t>(owner->kivID()));
    EXPECT_EQ(l->object(), owner);

    // Cleared before each step, so that a mark seen afterwards comes from setObject alone.
    l->setIsNeedSave(false);
    l->setObject(owner);  // now with a row: stored and marked
    EXPECT_TRUE(l->isNeedSave());

    l->setIsNeedSave(false);
    // Null detaches the link: the stored owner identifier returns to 0, and the record is marked
    // so that the change gets written.
    l->setObject(nullptr);
    EXPECT_TRUE(l->isNeedSave());
    EXPECT_EQ(l->kivObjectID(), 0u);

    // The back reference does not keep the owner alive.
    l->setObject(owner);
    std::weak_ptr<kivObject> weak = owner;
    // This drops the test's own reference. The link still points at the owner, so the weak pointer
    // expires only if that link is not a strong one.
    owner.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(ObjectLink, DecodedRecordHasTemporaryIdentityUntilInserted) {
    auto l = filledLink();
    l->save();
    ASSERT_NE(l->kivID(), 0u);
    auto data = platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::shared_ptr<platform::Coding>(l)));
    auto decoded = platform::KeyedUnarchiver::unarchivedObject<kivObjectLink>(data, {"kivObjectLink"});
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    auto d = decoded.value();
    ASSERT_NE(d, nullptr);
    expectSameSlots(*l, *d);
    // The row identifier does not travel in the archive. The decoded record counts as new, so
    // saving it inserts a second row and leaves the original's row alone.
    EXPECT_EQ(d->kivID(), 0u);
    EXPECT_TRUE(d->isTemporaryID());
    EXPECT_TRUE(d->isNeedSave());
    d->save();
    EXPECT_NE(d->kivID(), 0u);
    EXPECT_NE(d->kivID(), l->kivID());
    EXPECT_FALSE(d->isTemporaryID());

    // A layer decodes as its kind with its name and number.
    auto layer = kivDiagramLayer::create();
    layer->setName("Top");
    layer->setOrderNo(2);
    auto ldata =
        platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::shared_ptr<platform::Coding>(layer)));
    // The list of accepted classes names the base record as well as the layer.
    auto lback = platform::KeyedUnarchiver::unarchivedObject<kivDiagramLayer>(
        ldata, {"kivObjectLink", "kivDiagramLayer"});
    ASSERT_TRUE(lback.ok()) << lback.error();
    EXPECT_EQ(lback.value()->name(), "Top");
    EXPECT_EQ(lback.value()->orderNo(), 2);
    EXPECT_EQ(lback.value()->linkType(), 5);
}

TEST_F(ObjectLink, FailedWritesAreReportedAndStayDirty) {
    // The trigger makes SQLite abort the insert with a known message, which the test then finds in
    // the reported error.
    exec(db(), "create trigger no_insert before insert on kiv_object_link begin select raise(abort,'blocked'); end;");
    auto l = filledLink();
    l->save();
    EXPECT_EQ(l->kivID(), 0u);
    // The record stays dirty and without an identifier, so the same save call can be repeated once
    // the cause is gone, as happens below.
    EXPECT_TRUE(l->isNeedSave());
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_NE(delegate->reportedErrors()[0].find("Failed to insert into the database with message 'blocked'"),
              std::string::npos);
    exec(db(), "drop trigger no_insert;");
    l->save();
    ASSERT_NE(l->kivID(), 0u);

    // The record has a row now, so this save takes the update path and reports a different
    // message.
    exec(db(), "create trigger no_update before update on kiv_object_link begin select raise(abort,'frozen'); end;");
    l->setIsNeedSave(true);
    l->save();
    EXPECT_TRUE(l->isNeedSave());
    // The insert error is still in the collected list, so the newest entry is the one to read.
    EXPECT_NE(delegate->reportedErrors().back().find("Failed to update database with message 'frozen'"),
              std::string::npos);
}

TEST_F(ObjectLink, DeleteZeroesTheIdentifierEvenWhenItFails) {
    auto a = filledLink();
    auto b = filledLink();
    a->save();
    b->save();
    a->deleteFromBase();
    EXPECT_EQ(a->kivID(), 0u);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link"), 1);

    exec(db(), "create trigger no_delete before delete on kiv_object_link begin select raise(abort,'kept'); end;");
    b->deleteFromBase();
    // The identifier is cleared even though the row is still there, so after a failed deletion the
    // record no longer refers to that row. The error report is the sign that it was left behind.
    EXPECT_EQ(b->kivID(), 0u);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link"), 1);
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_NE(delegate->reportedErrors()[0].find("Failed to delete from the database with message 'kept'"),
              std::string::npos);
}

// The display name falls back in steps: a name with text wins, otherwise the number gives "Layer
// 4", and a fresh layer is the base layer. An empty name counts the same as none.
TEST_F(ObjectLink, LayerRecord) {
    auto layer = kivDiagramLayer::create();
    EXPECT_EQ(layer->linkType(), 5);
    EXPECT_EQ(layer->safeName(), "Base layer");
    layer->setOrderNo(4);
    EXPECT_EQ(layer->safeName(), "Layer 4");
    layer->setName("");
    EXPECT_EQ(layer->safeName(), "Layer 4");
    layer->setName("Walls");
    EXPECT_EQ(layer->safeName(), "Walls");

    // The layer gets an owner and a row first, so the copy below has both to leave out.
    layer->setKivObjectID(3);
    layer->save();
    layer->setIsNeedSave(false);
    layer->setName("Roof");
    EXPECT_TRUE(layer->isNeedSave());  // named setters mark the record

    // A copy keeps the name and the number but starts as a new record: no row, no owner, and
    // marked for saving.
    auto copy = layer->copy();
    EXPECT_EQ(copy->name(), "Roof");
    EXPECT_EQ(copy->orderNo(), 4);
    EXPECT_EQ(copy->kivID(), 0u);
    EXPECT_EQ(copy->kivObjectID(), 0u);
    EXPECT_EQ(copy->object(), nullptr);
    EXPECT_TRUE(copy->isNeedSave());
}

}  // namespace
