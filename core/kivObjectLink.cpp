// The generic object-link record: owner, row in kiv_object_link and keyed archive.
#include "core/kivObjectLink.h"

#include <mutex>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/RowSupport.h"
#include "core/RowTable.h"
#include "core/RowWriter.h"
#include "core/SaveJournal.h"
#include "core/SaveSet.h"
#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramLayer.h"
#include "core/kivFolderVersion.h"
#include "core/kivMaterialUsage.h"
#include "core/kivObject.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"

namespace {

// flags&1 puts rows with the lowest flag bit clear before those with it set, within one type and
// subtype; linked_id settles the rest. Rows equal in all four terms come in no promised order.
constexpr const char* kByOwner = "WHERE ol_object_id=? ORDER BY link_type,link_subtype,flags&1,linked_id";
constexpr const char* kObjectLinksByDiagram =
    "WHERE ol_object_id IN (SELECT object_id FROM kiv_object WHERE diagramm_id=?)"
    " ORDER BY ol_object_id,link_type,link_subtype,flags&1,linked_id";
// The same order, for the owners in a span of ids (of any diagram).
constexpr const char* kObjectLinksBySpan =
    "WHERE ol_object_id BETWEEN ? AND ? ORDER BY ol_object_id,link_type,link_subtype,flags&1,linked_id";

namespace olkey {
// These strings are the archive's format: encodeWithCoder writes under them and initWithCoder asks
// for the same ones, so a respelled key no longer finds values archived before.
constexpr const char* kivID = "kivObjectLink-kivID";
constexpr const char* kivObjectID = "kivObjectLink-kivObjectID";
constexpr const char* linkType = "kivObjectLink-linkType";
constexpr const char* subtype = "kivObjectLink-subtype";
constexpr const char* flags = "kivObjectLink-flags";
constexpr const char* linkID = "kivObjectLink-linkID";
constexpr const char* linkGUID = "kivObjectLink-linkGUID";
// The array index is the slot number, though slot 0 has no digit in its key: floatParm[2] is
// kivObjectLink-floatParm2. Reordering an array would put archived values into other slots.
constexpr const char* floatParm[6] = {"kivObjectLink-floatParm",  "kivObjectLink-floatParm1",
                                      "kivObjectLink-floatParm2", "kivObjectLink-floatParm3",
                                      "kivObjectLink-floatParm4", "kivObjectLink-floatParm5"};
constexpr const char* intParm[6] = {"kivObjectLink-intParm",  "kivObjectLink-intParm1", "kivObjectLink-intParm2",
                                    "kivObjectLink-intParm3", "kivObjectLink-intParm4", "kivObjectLink-intParm5"};
constexpr const char* strParm[4] = {"kivObjectLink-strParm", "kivObjectLink-strParm1", "kivObjectLink-strParm2",
                                    "kivObjectLink-strParm3"};
}  // namespace olkey

RowWriter<kivObjectLink>& objectLinkWriter() {
    static RowWriter<kivObjectLink> writer(kivObjectLink::rowTable());
    return writer;
}
platform::HeldStatement& selectByOwnerStatement() {
    static platform::HeldStatement st(kivObjectLink::rowTable().selectSQL(kByOwner));
    return st;
}
platform::HeldStatement& selectByDiagramStatement() {
    static platform::HeldStatement st(kivObjectLink::rowTable().selectSQL(kObjectLinksByDiagram));
    return st;
}
platform::HeldStatement& selectBySpanStatement() {
    static platform::HeldStatement st(kivObjectLink::rowTable().selectSQL(kObjectLinksBySpan));
    return st;
}

using rowsupport::database;
using rowsupport::reportPrepareFailure;

}  // namespace

// Each kind's constructor passes through here as well, so whichever record is made first registers
// the whole family.
kivObjectLink::kivObjectLink() { registerCodingClasses(); }

std::shared_ptr<kivObjectLink> kivObjectLink::create() { return makeObjectLink<kivObjectLink>(); }

// Picks the class only, so that a kind's overrides are in place before slots are filled in. An
// unlisted number is no error and falls to the plain record.
std::shared_ptr<kivObjectLink> kivObjectLink::objectLinkByType(int32_t linkType) {
    switch (linkType) {
        case ObjectLinkTypeAssignment:
            return kivAssignment::create();
        case ObjectLinkTypeFolderVersion:
            return kivFolderVersion::create();
        case ObjectLinkTypeMaterialUsage:
            return kivMaterialUsage::create();
        case ObjectLinkTypeAllocation:
            return kivAllocation::create();
        case ObjectLinkTypeDiagramLayer:
            return kivDiagramLayer::create();
        default:
            return create();
    }
}

// call_once makes a second thread wait until the first has registered everything, so no caller
// goes on with half the list. The list beside each name gives the ancestors, nearest first, ending
// in NSObject.
void kivObjectLink::registerCodingClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::CodingRegistry::registerClass<kivObjectLink>("kivObjectLink", {"NSObject"});
        platform::CodingRegistry::registerClass<kivDiagramLayer>("kivDiagramLayer", {"kivObjectLink", "NSObject"});
        platform::CodingRegistry::registerClass<kivFolderVersion>("kivFolderVersion", {"kivObjectLink", "NSObject"});
        platform::CodingRegistry::registerClass<kivAssignment>("kivAssignment", {"kivObjectLink", "NSObject"});
        platform::CodingRegistry::registerClass<kivAllocation>("kivAllocation", {"kivObjectLink", "NSObject"});
        platform::CodingRegistry::registerClass<kivMaterialUsage>("kivMaterialUsage", {"kivObjectLink", "NSObject"});
    });
}

// isNeedSave_ is set directly and not through setIsNeedSave, so a reset tells no owner; setObject
// does that once the record is attached.
void kivObjectLink::init() {
    kivID_ = kivObjectID_ = linkID_ = subtype_ = flags_ = 0;
    linkType_ = 0;
    linkGUID_.reset();
    for (auto& v : intParm_) v = 0;
    for (auto& v : floatParm_) v = 0;
    for (auto& v : strParm_) v.reset();
    isTemporaryID_ = false;
    isNeedSave_ = true;
    object_.reset();
}

// Reads the source's fields directly, so its flags_ is copied and not what an overridden flags()
// would give. Both owner fields are cleared: with kivObjectID_ left in place, object() would find
// the source's owner for the copy. isTemporaryID_ keeps its value.
void kivObjectLink::initWithLink(const kivObjectLink& other) {
    linkType_ = other.linkType_;
    subtype_ = other.subtype_;
    flags_ = other.flags_;
    linkID_ = other.linkID_;
    linkGUID_ = other.linkGUID_;
    for (int i = 0; i < 6; ++i) intParm_[i] = other.intParm_[i];
    for (int i = 0; i < 6; ++i) floatParm_[i] = other.floatParm_[i];
    for (int i = 0; i < 4; ++i) strParm_[i] = other.strParm_[i];
    kivID_ = 0;
    kivObjectID_ = 0;
    object_.reset();
    isNeedSave_ = true;
}

// ---- owner ----

std::shared_ptr<kivObject> kivObjectLink::object() {
    // The looked-up owner is kept for later calls, but only weakly, so it is the caller's
    // shared_ptr that holds it. When the look-up finds nothing, object_ stays empty and the next
    // call asks again.
    auto owner = object_.lock();
    if (!owner && kivObjectID_ != 0) {
        owner = kivObject::objectByID(kivObjectID_);
        object_ = owner;
    }
    return owner;
}

// object_ is set first, so that the marking below reaches the new owner; the former one is not
// told. An equal id on a clean stored record changes nothing more, which lets a loader attach
// records without dirtying them. A new record needs the second branch: attached to an owner
// without a row, both ids are 0 and compare equal, yet the owner must hear of it. A null owner
// turns a stored id into 0 and marks the record.
void kivObjectLink::setObject(const std::shared_ptr<kivObject>& owner) {
    object_ = owner;
    uint64_t ownerID = owner ? owner->kivID() : 0;
    if (ownerID != kivObjectID_) {
        kivObjectID_ = ownerID;
        setIsNeedSave(true);
    } else if (isNeedSave_ || kivID_ == 0) {
        noteOwner();
    }
}

void kivObjectLink::setIsNeedSave(bool v) {
    isNeedSave_ = v;
    if (v) noteOwner();
}

void kivObjectLink::noteOwner() {
    // lock() and not object(), so that marking never looks an owner up by id. A record with
    // neither owner nor row is passed over: setObject tells the owner when it gets one.
    if (auto owner = object_.lock()) {
        owner->noteUnsaved();
    } else if (kivID_ != 0) {
        // A stored record without its owner: only a walk of every diagram is sure to find it.
        SaveSet::distrustAll();
    }
}

uint64_t kivObjectLink::kivObjectID() const {
    // The stored id comes first. It stays 0 when setObject met an owner without a row; the live
    // owner is then asked, so once that owner is saved as, say, 42, this gives 42. For the row to
    // take that id, the owner must be written before its links.
    if (kivObjectID_ != 0) return kivObjectID_;
    if (auto owner = object_.lock()) return owner->kivID();
    return 0;
}

// ---- database ----

const rowtable::Table<kivObjectLink>& kivObjectLink::rowTable() {
    using St = platform::Statement;
    using L = kivObjectLink;
    // The numbered slots: the column's digit is the slot (none for slot 0).
    static const rowtable::Table<kivObjectLink> table("kiv_object_link", "object_link_id", {
        {"ol_object_id", [](L& l, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(l.kivObjectID())); },
         [](L& l, const St& st, int c) { l.setKivObjectID(static_cast<uint64_t>(st.columnInt64(c))); }},
        // The type is read before the record exists: it chooses the record's class.
        {"link_type", [](L& l, St& st, int i) { st.bindInt64(i, l.linkType_); }, nullptr},
        {"link_subtype", [](L& l, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(l.subtype_)); },
         [](L& l, const St& st, int c) { l.setSubtype(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"linked_id", [](L& l, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(l.linkID_)); },
         [](L& l, const St& st, int c) { l.setLinkID(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"linked_guid", [](L& l, St& st, int i) { st.bindTextOrNull(i, l.linkGUID_); },
         [](L& l, const St& st, int c) { l.setLinkGUID(st.columnText(c)); }},
        {"flags", [](L& l, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(l.flags())); },
         [](L& l, const St& st, int c) { l.setFlags(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"ol_int_parm", [](L& l, St& st, int i) { st.bindInt64(i, l.intParm_[0]); },
         [](L& l, const St& st, int c) { l.intParm_[0] = st.columnInt64(c); }},
        {"ol_int_parm1", [](L& l, St& st, int i) { st.bindInt64(i, l.intParm_[1]); },
         [](L& l, const St& st, int c) { l.intParm_[1] = st.columnInt64(c); }},
        {"ol_int_parm2", [](L& l, St& st, int i) { st.bindInt64(i, l.intParm_[2]); },
         [](L& l, const St& st, int c) { l.intParm_[2] = st.columnInt64(c); }},
        {"ol_int_parm3", [](L& l, St& st, int i) { st.bindInt64(i, l.intParm_[3]); },
         [](L& l, const St& st, int c) { l.intParm_[3] = st.columnInt64(c); }},
        {"ol_int_parm4", [](L& l, St& st, int i) { st.bindInt64(i, l.intParm_[4]); },
         [](L& l, const St& st, int c) { l.intParm_[4] = st.columnInt64(c); }},
        {"ol_int_parm5", [](L& l, St& st, int i) { st.bindInt64(i, l.intParm_[5]); },
         [](L& l, const St& st, int c) { l.intParm_[5] = st.columnInt64(c); }},
        {"ol_float_parm", [](L& l, St& st, int i) { st.bindDouble(i, l.floatParm_[0]); },
         [](L& l, const St& st, int c) { l.floatParm_[0] = st.columnDouble(c); }},
        {"ol_float_parm1", [](L& l, St& st, int i) { st.bindDouble(i, l.floatParm_[1]); },
         [](L& l, const St& st, int c) { l.floatParm_[1] = st.columnDouble(c); }},
        {"ol_float_parm2", [](L& l, St& st, int i) { st.bindDouble(i, l.floatParm_[2]); },
         [](L& l, const St& st, int c) { l.floatParm_[2] = st.columnDouble(c); }},
        {"ol_float_parm3", [](L& l, St& st, int i) { st.bindDouble(i, l.floatParm_[3]); },
         [](L& l, const St& st, int c) { l.floatParm_[3] = st.columnDouble(c); }},
        {"ol_float_parm4", [](L& l, St& st, int i) { st.bindDouble(i, l.floatParm_[4]); },
         [](L& l, const St& st, int c) { l.floatParm_[4] = st.columnDouble(c); }},
        {"ol_float_parm5", [](L& l, St& st, int i) { st.bindDouble(i, l.floatParm_[5]); },
         [](L& l, const St& st, int c) { l.floatParm_[5] = st.columnDouble(c); }},
        {"ol_string", [](L& l, St& st, int i) { st.bindTextOrNull(i, l.strParm_[0]); },
         [](L& l, const St& st, int c) { l.strParm_[0] = st.columnText(c); }},
        {"ol_string1", [](L& l, St& st, int i) { st.bindTextOrNull(i, l.strParm_[1]); },
         [](L& l, const St& st, int c) { l.strParm_[1] = st.columnText(c); }},
        {"ol_string2", [](L& l, St& st, int i) { st.bindTextOrNull(i, l.strParm_[2]); },
         [](L& l, const St& st, int c) { l.strParm_[2] = st.columnText(c); }},
        {"ol_string3", [](L& l, St& st, int i) { st.bindTextOrNull(i, l.strParm_[3]); },
         [](L& l, const St& st, int c) { l.strParm_[3] = st.columnText(c); }},
    },
    // The columns the store's indexes hold (core/DatabaseSchema.cpp).
    {"ol_object_id", "link_type", "linked_id", "linked_guid"});
    // One table serves the writer, the three selects and the reads, so their columns cannot drift
    // apart. A new slot needs one entry with its bind and its read.
    return table;
}

void kivObjectLink::save() {
    // Before the test below, so that a slot a kind refreshes here, and the flag it may raise,
    // still count for this save.
    prepareToSave();
    if (!isNeedSave_ && kivID_ != 0) return;
    const bool update = kivID_ != 0;
    // An id of 0 means an insert, another value an update of that row. An empty result returns
    // early with the flag and the id as they were.
    auto id = objectLinkWriter().write(*this, kivID_);
    if (!id) return;
    // Undone when the save's transaction does not commit; the owner and item ids that the
    // row took are read afresh from the records at the next save.
    SaveJournal::remember([weak = weak_from_this(), oldID = kivID_, temporary = isTemporaryID_] {
        // The captured pointer is weak, so the journal keeps no record alive, and one already gone
        // is skipped. After an undone insert the id is 0 again, which makes the next save insert;
        // the owner is told again so that this save comes to the record.
        if (auto self = weak.lock()) {
            self->kivID_ = oldID;
            self->isTemporaryID_ = temporary;
            self->isNeedSave_ = true;
            self->noteOwner();
        }
    });
    kivID_ = *id;
    if (!update) isTemporaryID_ = false;
    isNeedSave_ = false;
}

std::shared_ptr<kivObjectLink> kivObjectLink::loadFrom(platform::Statement* st) {
    if (st == nullptr) return nullptr;
    // The position is looked up once, so the statement must select rowTable's columns in their
    // order, with the row id at kRowIDColumn.
    static const int typeColumn = rowTable().column("link_type");
    auto link = objectLinkByType(static_cast<int32_t>(st->columnInt64(typeColumn)));
    link->setKivID(static_cast<uint64_t>(st->columnInt64(rowtable::kRowIDColumn)));
    rowTable().read(*link, *st);
    // init left the record marked for saving, so without this every loaded row would be written
    // again at the next save. object_ is still empty here; only the owner's id is known, and
    // object() resolves it when asked.
    link->setIsNeedSave(false);
    return link;
}

std::vector<std::shared_ptr<kivObjectLink>> kivObjectLink::loadObjectLinks(uint64_t objectID) {
    std::vector<std::shared_ptr<kivObjectLink>> links;
    platform::Database* db = database();
    // No database and a failed prepare both give an empty list, the same as an owner without
    // links, so the result alone does not tell them apart.
    if (db == nullptr) return links;
    auto use = selectByOwnerStatement().use(*db);
    if (!use) {
        reportPrepareFailure(use);
        return links;
    }
    use->bindInt64(1, static_cast<int64_t>(objectID));
    platform::SqlResult step;
    while ((step = use->step()).isRow()) {
        // Reserved on the first row, so that an owner without links costs no allocation.
        if (links.empty()) links.reserve(10);
        if (auto link = loadFrom(&*use)) links.push_back(std::move(link));
    }
    // The loop ends alike after the last row and on a failed step, so the final result is passed
    // on. Rows read before a failure stay in the list.
    rowsupport::endOfRows(step);
    return links;
}

void kivObjectLink::loadDiagramObjectLinks(
    uint64_t diagramID, const rowsupport::OwnerSpan& owners,
    const std::function<void(uint64_t, const std::shared_ptr<kivObjectLink>&)>& visit) {
    platform::Database* db = database();
    if (db == nullptr) return;
    // The span select compares owner ids alone and needs no look into kiv_object. Both statements
    // go through one loop, as they share the columns and the order.
    auto use = (owners.usable() ? selectBySpanStatement() : selectByDiagramStatement()).use(*db);
    if (!use) {
        reportPrepareFailure(use);
        return;
    }
    owners.bind(*use, diagramID);
    const int ownerColumn = rowTable().column("ol_object_id");
    platform::SqlResult step;
    while ((step = use->step()).isRow()) {
        const auto owner = static_cast<uint64_t>(use->columnInt64(ownerColumn));
        if (auto link = loadFrom(&*use)) visit(owner, link);
    }
    rowsupport::endOfRows(step);
}

void kivObjectLink::deleteFromBase() {
    // The record stays in memory with its slots and owner, so a later save inserts it as a new
    // row. A record never stored has nothing to delete.
    if (kivID_ == 0) return;
    objectLinkWriter().deleteRow(kivID_);
    // Zeroed even when the delete failed: the record then counts as new.
    kivID_ = 0;
    noteOwner();
}

// ---- keyed archive ----

void kivObjectLink::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // Kinds refresh the slots that mirror other records before they are written.
    const_cast<kivObjectLink*>(this)->prepareToSave();
    coder.encodeInt64(olkey::kivID, static_cast<int64_t>(kivID_));
    // The method and not the field, so that an owner saved after it was attached is archived with
    // its id.
    coder.encodeInt64(olkey::kivObjectID, static_cast<int64_t>(kivObjectID()));
    coder.encodeInt64(olkey::linkType, linkType_);
    coder.encodeInt64(olkey::subtype, static_cast<int64_t>(subtype_));
    coder.encodeInt64(olkey::flags, static_cast<int64_t>(flags()));
    coder.encodeInt64(olkey::linkID, static_cast<int64_t>(linkID_));
    coder.encodeOptionalString(olkey::linkGUID, linkGUID_);
    for (int i = 0; i < 6; ++i) coder.encodeDouble(olkey::floatParm[i], floatParm_[i]);
    for (int i = 0; i < 6; ++i) coder.encodeInt64(olkey::intParm[i], intParm_[i]);
    for (int i = 0; i < 4; ++i) coder.encodeOptionalString(olkey::strParm[i], strParm_[i]);
}

bool kivObjectLink::initWithCoder(platform::KeyedUnarchiver& coder) {
    init();
    (void)coder.decodeInt64(olkey::kivID);  // the row belongs to another database
    // Only the id is restored: object_ stays empty, so object() looks the owner up under the
    // archived number.
    kivObjectID_ = static_cast<uint64_t>(coder.decodeInt64(olkey::kivObjectID));
    linkType_ = static_cast<int32_t>(coder.decodeInt64(olkey::linkType));
    subtype_ = static_cast<uint64_t>(coder.decodeInt64(olkey::subtype));
    setFlags(static_cast<uint64_t>(coder.decodeInt64(olkey::flags)));
    linkID_ = static_cast<uint64_t>(coder.decodeInt64(olkey::linkID));
    linkGUID_ = coder.decodeOptionalString(olkey::linkGUID);
    for (int i = 0; i < 6; ++i) floatParm_[i] = coder.decodeDouble(olkey::floatParm[i]);
    for (int i = 0; i < 6; ++i) intParm_[i] = coder.decodeInt64(olkey::intParm[i]);
    for (int i = 0; i < 4; ++i) strParm_[i] = coder.decodeOptionalString(olkey::strParm[i]);
    kivID_ = 0;
    isTemporaryID_ = true;
    isNeedSave_ = true;
    return true;
}
