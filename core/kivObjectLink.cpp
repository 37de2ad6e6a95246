// The generic object-link record: owner, row in kiv_object_link and keyed archive.
#include "core/kivObjectLink.h"

#include <mutex>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/RowSupport.h"
#include "core/SaveJournal.h"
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

#define KIV_OBJECT_LINK_COLUMNS                                                                          \
    "ol_object_id,link_type,link_subtype,linked_id,linked_guid,flags,ol_int_parm,ol_int_parm1,"         \
    "ol_int_parm2,ol_int_parm3,ol_int_parm4,ol_int_parm5,ol_float_parm,ol_float_parm1,ol_float_parm2," \
    "ol_float_parm3,ol_float_parm4,ol_float_parm5,ol_string,ol_string1,ol_string2,ol_string3"

constexpr const char* kInsert = "INSERT INTO kiv_object_link (" KIV_OBJECT_LINK_COLUMNS
                                ")VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
constexpr const char* kUpdate =
    "UPDATE kiv_object_link SET ol_object_id=?,link_type=?,link_subtype=?,linked_id=?,linked_guid=?,flags=?,"
    "ol_int_parm=?,ol_int_parm1=?,ol_int_parm2=?,ol_int_parm3=?,ol_int_parm4=?,ol_int_parm5=?,ol_float_parm=?,"
    "ol_float_parm1=?,ol_float_parm2=?,ol_float_parm3=?,ol_float_parm4=?,ol_float_parm5=?,ol_string=?,"
    "ol_string1=?,ol_string2=?,ol_string3=? where object_link_id=?";
constexpr const char* kSelectByOwner =
    "SELECT object_link_id," KIV_OBJECT_LINK_COLUMNS
    " FROM kiv_object_link WHERE ol_object_id=? ORDER BY link_type,link_subtype,flags&1,linked_id";
constexpr const char* kSelectByDiagram =
    "SELECT object_link_id," KIV_OBJECT_LINK_COLUMNS
    " FROM kiv_object_link WHERE ol_object_id IN (SELECT object_id FROM kiv_object WHERE diagramm_id=?)"
    " ORDER BY ol_object_id,link_type,link_subtype,flags&1,linked_id";
constexpr const char* kDelete = "DELETE FROM kiv_object_link WHERE object_link_id=?";

#undef KIV_OBJECT_LINK_COLUMNS

namespace key {
constexpr const char* kivID = "kivObjectLink-kivID";
constexpr const char* kivObjectID = "kivObjectLink-kivObjectID";
constexpr const char* linkType = "kivObjectLink-linkType";
constexpr const char* subtype = "kivObjectLink-subtype";
constexpr const char* flags = "kivObjectLink-flags";
constexpr const char* linkID = "kivObjectLink-linkID";
constexpr const char* linkGUID = "kivObjectLink-linkGUID";
constexpr const char* floatParm[6] = {"kivObjectLink-floatParm",  "kivObjectLink-floatParm1",
                                      "kivObjectLink-floatParm2", "kivObjectLink-floatParm3",
                                      "kivObjectLink-floatParm4", "kivObjectLink-floatParm5"};
constexpr const char* intParm[6] = {"kivObjectLink-intParm",  "kivObjectLink-intParm1", "kivObjectLink-intParm2",
                                    "kivObjectLink-intParm3", "kivObjectLink-intParm4", "kivObjectLink-intParm5"};
constexpr const char* strParm[4] = {"kivObjectLink-strParm", "kivObjectLink-strParm1", "kivObjectLink-strParm2",
                                    "kivObjectLink-strParm3"};
}  // namespace key

platform::HeldStatement& insertStatement() {
    static platform::HeldStatement st(kInsert);
    return st;
}
platform::HeldStatement& updateStatement() {
    static platform::HeldStatement st(kUpdate);
    return st;
}
platform::HeldStatement& selectByOwnerStatement() {
    static platform::HeldStatement st(kSelectByOwner);
    return st;
}
platform::HeldStatement& selectByDiagramStatement() {
    static platform::HeldStatement st(kSelectByDiagram);
    return st;
}
platform::HeldStatement& deleteStatement() {
    static platform::HeldStatement st(kDelete);
    return st;
}

using rowsupport::database;
using rowsupport::reportPrepareFailure;

}  // namespace

kivObjectLink::kivObjectLink() { registerCodingClasses(); }

std::shared_ptr<kivObjectLink> kivObjectLink::create() { return makeObjectLink<kivObjectLink>(); }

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
    auto owner = object_.lock();
    if (!owner && kivObjectID_ != 0) {
        owner = kivObject::objectByID(kivObjectID_);
        object_ = owner;
    }
    return owner;
}

void kivObjectLink::setObject(const std::shared_ptr<kivObject>& owner) {
    object_ = owner;
    uint64_t ownerID = owner ? owner->kivID() : 0;
    if (ownerID != kivObjectID_) {
        kivObjectID_ = ownerID;
        setIsNeedSave(true);
    }
}

uint64_t kivObjectLink::kivObjectID() const {
    if (kivObjectID_ != 0) return kivObjectID_;
    if (auto owner = object_.lock()) return owner->kivID();
    return 0;
}

// ---- database ----

void kivObjectLink::save() {
    prepareToSave();
    if (!isNeedSave_ && kivID_ != 0) return;
    platform::Database* db = database();
    if (db == nullptr) return;

    bool update = kivID_ != 0;
    auto use = (update ? updateStatement() : insertStatement()).use(*db);
    if (!use) {
        reportPrepareFailure(use);
        return;
    }
    platform::Statement& st = *use;
    st.bindInt64(1, static_cast<int64_t>(kivObjectID()));
    st.bindInt64(2, linkType_);
    st.bindInt64(3, static_cast<int64_t>(subtype_));
    st.bindInt64(4, static_cast<int64_t>(linkID_));
    st.bindTextOrNull(5, linkGUID_);
    st.bindInt64(6, static_cast<int64_t>(flags()));
    for (int i = 0; i < 6; ++i) st.bindInt64(7 + i, intParm_[i]);
    for (int i = 0; i < 6; ++i) st.bindDouble(13 + i, floatParm_[i]);
    for (int i = 0; i < 4; ++i) st.bindTextOrNull(19 + i, strParm_[i]);

    auto id = rowsupport::runSave(st, update, 23, kivID_);
    if (!id) return;
    // Undone when the save's transaction does not commit; the owner and item ids that the
    // row took are read afresh from the records at the next save.
    SaveJournal::remember([weak = weak_from_this(), oldID = kivID_, temporary = isTemporaryID_] {
        if (auto self = weak.lock()) {
            self->kivID_ = oldID;
            self->isTemporaryID_ = temporary;
            self->isNeedSave_ = true;
        }
    });
    kivID_ = *id;
    if (!update) isTemporaryID_ = false;
    isNeedSave_ = false;
}

std::shared_ptr<kivObjectLink> kivObjectLink::loadFrom(platform::Statement* st) {
    if (st == nullptr) return nullptr;
    auto link = objectLinkByType(static_cast<int32_t>(st->columnInt64(2)));
    link->setKivID(static_cast<uint64_t>(st->columnInt64(0)));
    link->setKivObjectID(static_cast<uint64_t>(st->columnInt64(1)));
    link->setSubtype(static_cast<uint64_t>(st->columnInt64(3)));
    link->setLinkID(static_cast<uint64_t>(st->columnInt64(4)));
    link->setLinkGUID(st->columnText(5));
    link->setFlags(static_cast<uint64_t>(st->columnInt64(6)));
    for (int i = 0; i < 6; ++i) link->intParm_[i] = st->columnInt64(7 + i);
    for (int i = 0; i < 6; ++i) link->floatParm_[i] = st->columnDouble(13 + i);
    for (int i = 0; i < 4; ++i) link->strParm_[i] = st->columnText(19 + i);
    link->setIsNeedSave(false);
    return link;
}

std::vector<std::shared_ptr<kivObjectLink>> kivObjectLink::loadObjectLinks(uint64_t objectID) {
    std::vector<std::shared_ptr<kivObjectLink>> links;
    platform::Database* db = database();
    if (db == nullptr) return links;
    auto use = selectByOwnerStatement().use(*db);
    if (!use) {
        reportPrepareFailure(use);
        return links;
    }
    use->bindInt64(1, static_cast<int64_t>(objectID));
    platform::SqlResult step;
    while ((step = use->step()).isRow()) {
        if (links.empty()) links.reserve(10);
        if (auto link = loadFrom(&*use)) links.push_back(std::move(link));
    }
    rowsupport::endOfRows(step);
    return links;
}

void kivObjectLink::loadDiagramObjectLinks(
    uint64_t diagramID, const std::function<void(uint64_t, const std::shared_ptr<kivObjectLink>&)>& visit) {
    platform::Database* db = database();
    if (db == nullptr) return;
    auto use = selectByDiagramStatement().use(*db);
    if (!use) {
        reportPrepareFailure(use);
        return;
    }
    use->bindInt64(1, static_cast<int64_t>(diagramID));
    platform::SqlResult step;
    while ((step = use->step()).isRow()) {
        const auto owner = static_cast<uint64_t>(use->columnInt64(1));
        if (auto link = loadFrom(&*use)) visit(owner, link);
    }
    rowsupport::endOfRows(step);
}

void kivObjectLink::deleteFromBase() {
    if (kivID_ == 0) return;
    platform::Database* db = database();
    if (db != nullptr) {
        auto use = deleteStatement().use(*db);
        if (!use) {
            reportPrepareFailure(use);
        } else {
            use->bindInt64(1, static_cast<int64_t>(kivID_));
            if (auto r = use->execute(); !r) {
                AppDelegate_Base::reportShared(errortext::make(errortext::kDelete, r.message()));
            }
        }
    }
    // Zeroed even when the delete failed: the record then counts as new.
    kivID_ = 0;
}

// ---- keyed archive ----

void kivObjectLink::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // Kinds refresh the slots that mirror other records before they are written.
    const_cast<kivObjectLink*>(this)->prepareToSave();
    coder.encodeInt64(key::kivID, static_cast<int64_t>(kivID_));
    coder.encodeInt64(key::kivObjectID, static_cast<int64_t>(kivObjectID()));
    coder.encodeInt64(key::linkType, linkType_);
    coder.encodeInt64(key::subtype, static_cast<int64_t>(subtype_));
    coder.encodeInt64(key::flags, static_cast<int64_t>(flags()));
    coder.encodeInt64(key::linkID, static_cast<int64_t>(linkID_));
    coder.encodeOptionalString(key::linkGUID, linkGUID_);
    for (int i = 0; i < 6; ++i) coder.encodeDouble(key::floatParm[i], floatParm_[i]);
    for (int i = 0; i < 6; ++i) coder.encodeInt64(key::intParm[i], intParm_[i]);
    for (int i = 0; i < 4; ++i) coder.encodeOptionalString(key::strParm[i], strParm_[i]);
}

bool kivObjectLink::initWithCoder(platform::KeyedUnarchiver& coder) {
    init();
    (void)coder.decodeInt64(key::kivID);  // the row belongs to another database
    kivObjectID_ = static_cast<uint64_t>(coder.decodeInt64(key::kivObjectID));
    linkType_ = static_cast<int32_t>(coder.decodeInt64(key::linkType));
    subtype_ = static_cast<uint64_t>(coder.decodeInt64(key::subtype));
    setFlags(static_cast<uint64_t>(coder.decodeInt64(key::flags)));
    linkID_ = static_cast<uint64_t>(coder.decodeInt64(key::linkID));
    linkGUID_ = coder.decodeOptionalString(key::linkGUID);
    for (int i = 0; i < 6; ++i) floatParm_[i] = coder.decodeDouble(key::floatParm[i]);
    for (int i = 0; i < 6; ++i) intParm_[i] = coder.decodeInt64(key::intParm[i]);
    for (int i = 0; i < 4; ++i) strParm_[i] = coder.decodeOptionalString(key::strParm[i]);
    kivID_ = 0;
    isTemporaryID_ = true;
    isNeedSave_ = true;
    return true;
}
