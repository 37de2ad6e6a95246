// The object's row in kiv_object: write, read, look-ups by id and GUID, delete.
//
// Statements are prepared once, held for the life of the connection and reset after each
// use. A save succeeds only on "done": a failed write is reported, leaves the record marked
// as needing a save and gives it no row id.
#include <cstdio>

#include "core/AppDelegate_Base.h"
#include "platform/foundation/log/Log.h"
#include "core/ErrorTexts.h"
#include "core/ObjectColumns.h"
#include "core/RegistrySupport.h"
#include "core/RowSupport.h"
#include "core/SaveJournal.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "core/kivObjectLink.h"
#include "execution/kivProxyWatch.h"
#include "execution/kivTiming.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/archives/KeyedArchiver.h"

namespace {

constexpr const char* kInsert =
    "INSERT INTO kiv_object (" KIV_OBJECT_COLUMNS ")VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
    "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
constexpr const char* kUpdate =
    "UPDATE kiv_object SET kiv_type=?,diagramm_id=?,name=?,description=?,timing=?,plan_timing=?,"
    "object_flags=?,complete_bonus=?,alt_count=?,string_a=?,string_b=?,string_c=?,string_d=?,object_date=?,"
    "object_period_type=?,object_period_length=?,drilldown_id=?,rect_x=?,rect_y=?,rect_width=?,rect_height=?,"
    "calendar_event_id=?,time_units=?,expected_time=?,optimistic_time=?,pessimistic_time=?,most_likely_time=?,"
    "late_start_time=?,calendar_id=?,link_title=?,link_ref=?,number_parm1=?,number_parm2=?,color_red=?,"
    "color_green=?,color_blue=?,color_alpha=?,list_order=?,name_font_name=?,name_font_size=?,desc_font_name=?,"
    "desc_font_size=?,desc_label_font_name=?,desc_label_font_size=?,image=?,object_guid=?,ref_object_guid=?,"
    "queue_priority=?,object_timestamp=?,layers=?,flow_mode=? where object_id=?";
constexpr const char* kSelectByID = "SELECT object_id," KIV_OBJECT_COLUMNS " FROM kiv_object WHERE object_id=?";
constexpr const char* kSelectByGUID = "SELECT object_id," KIV_OBJECT_COLUMNS " FROM kiv_object WHERE object_guid=?";
constexpr const char* kSelectByRefGUID =
    "SELECT object_id," KIV_OBJECT_COLUMNS " FROM kiv_object WHERE ref_object_guid=?";
constexpr const char* kDelete = "DELETE FROM kiv_object WHERE object_id=?";
constexpr const char* kDuplicateGUID = "GUID Have dublicates: %@";
constexpr const char* kDuplicateChosen = "D ID: %li";

platform::HeldStatement& insertStatement() {
    static platform::HeldStatement st(kInsert);
    return st;
}
platform::HeldStatement& updateStatement() {
    static platform::HeldStatement st(kUpdate);
    return st;
}
platform::HeldStatement& selectByIDStatement() {
    static platform::HeldStatement st(kSelectByID);
    return st;
}
platform::HeldStatement& selectByGUIDStatement() {
    static platform::HeldStatement st(kSelectByGUID);
    return st;
}
platform::HeldStatement& selectByRefGUIDStatement() {
    static platform::HeldStatement st(kSelectByRefGUID);
    return st;
}
platform::HeldStatement& deleteStatement() {
    static platform::HeldStatement st(kDelete);
    return st;
}

using rowsupport::database;
using rowsupport::reportPrepareFailure;

using registry::bindDate;
using registry::readDate;

void systemLog(const std::string& text) { platform::log::warning(text); }

}  // namespace

void kivObject::save() {
    if (isTransientObject_) return;
    if (isNeedSave_ || kivID_ == 0) {
        // The row is only complete once its diagram has an id; until then it stays marked.
        auto attached = diagramm_.lock();
        bool complete = attached ? attached->kivID() != 0 : diagrammID_ != 0;

        platform::Database* db = database();
        if (db == nullptr) return;
        bool update = kivID_ != 0;
        auto use = (update ? updateStatement() : insertStatement()).use(*db);
        if (!use) {
            reportPrepareFailure(use);
            return;
        }
        platform::Statement& st = *use;

        uint64_t containerID;
        if (kivType_ == ObjectTypeDiagram) {
            auto p = parent_.lock();
            containerID = (p && p->kivID() != 0) ? p->kivID() : diagrammID_;
        } else {
            containerID = attached ? attached->kivID() : diagrammID_;
        }
        st.bindInt64(1, kivType_);
        st.bindInt64(2, static_cast<int64_t>(containerID));
        st.bindTextOrNull(3, name_);
        st.bindTextOrNull(4, description_);
        st.bindInt64(5, realTiming_ ? static_cast<int64_t>(realTiming_->kivID()) : 0);
        st.bindInt64(6, planTiming_ ? static_cast<int64_t>(planTiming_->kivID()) : 0);
        st.bindInt64(7, static_cast<int64_t>(flags()));
        st.bindInt64(8, completeBonus_);
        st.bindInt64(9, static_cast<int64_t>(altCount()));
        st.bindTextOrNull(10, stringA());
        st.bindTextOrNull(11, stringB_);
        st.bindTextOrNull(12, stringC_);
        st.bindTextOrNull(13, stringD_);
        bindDate(st, 14, objectDate_);
        st.bindInt64(15, objectPeriodType_);
        st.bindDouble(16, objectPeriodLenght_);
        st.bindInt64(17, static_cast<int64_t>(drillDown_ ? drillDown_->kivID() : drillDownID_));
        st.bindDouble(18, rect_.x);
        st.bindDouble(19, rect_.y);
        st.bindDouble(20, rect_.width);
        st.bindDouble(21, rect_.height);
        st.bindTextOrNull(22, calendarEventID_);
        st.bindInt64(23, timeUnitType_);
        st.bindDouble(24, expectedTime_);
        st.bindDouble(25, optimisticTime_);
        st.bindDouble(26, pessimisticTime_);
        st.bindDouble(27, mostLikelyTime_);
        st.bindDouble(28, lateStartTime_);
        st.bindInt64(29, static_cast<int64_t>(calendarID_));
        st.bindTextOrNull(30, linkTitle_);
        st.bindTextOrNull(31, linkRef_);
        st.bindDouble(32, numberParm1_);
        st.bindDouble(33, numberParm2_);
        st.bindDouble(34, colorRed_);
        st.bindDouble(35, colorGreen_);
        st.bindDouble(36, colorBlue_);
        st.bindDouble(37, colorAlpha_);
        st.bindInt64(38, listOrder_);
        st.bindTextOrNull(39, nameFontFace_);
        st.bindInt64(40, nameFontSize_);
        st.bindTextOrNull(41, descriptionFontFace_);
        st.bindInt64(42, descriptionFontSize_);
        st.bindTextOrNull(43, descriptionLabelFontFace_);
        st.bindInt64(44, descriptionLabelFontSize_);
        if (image_) {
            st.bindBlob(45, image_->pngData());
        } else {
            st.bindNull(45);
        }
        st.bindTextOrNull(46, kivGUID());
        st.bindTextOrNull(47, kivRefGUID());
        st.bindInt64(48, queuePriority_);
        bindDate(st, 49, objectTimestamp_);
        st.bindInt64(50, static_cast<int64_t>(layers_));
        st.bindInt64(51, flowMode_);

        auto id = rowsupport::runSave(st, update, 52, kivID_);
        if (!id) {
            if (!update) {
                if (realTiming_) realTiming_->deleteFromBase();
                if (planTiming_) planTiming_->deleteFromBase();
            }
            return;
        }
        // Undone when the save's transaction does not commit: the row is then not in the file.
        SaveJournal::remember([weak = weak_from_this(), oldID = kivID_, temporary = isTemporaryID_, guid = kivGUID_] {
            if (auto self = weak.lock()) {
                self->kivID_ = oldID;
                self->isTemporaryID_ = temporary;
                self->kivGUID_ = guid;  // a GUID made from the id taken back goes with it
                self->isNeedSave_ = true;
            }
        });
        kivID_ = *id;
        identityChanged();
        if (!update) isTemporaryID_ = false;
        if (complete) isNeedSave_ = false;
        timingID_ = realTiming_ ? realTiming_->kivID() : 0;
        planTimingID_ = planTiming_ ? planTiming_->kivID() : 0;
    }
    saveTimings();
    saveAssignments();
    saveMaterialUsages();
    // A current timing that got its row only now is named by the object's row in a second
    // write; otherwise a reload would take an older timing as the current one.
    const uint64_t realID = realTiming_ ? realTiming_->kivID() : 0;
    const uint64_t planID = planTiming_ ? planTiming_->kivID() : 0;
    if (kivID_ != 0 && !isNeedSave_ && (realID != timingID_ || planID != planTimingID_)) {
        isNeedSave_ = true;
        save();
    }
}

std::shared_ptr<kivObject> kivObject::loadFrom(platform::Statement* st, bool withObjectLinks) {
    if (st == nullptr) return nullptr;
    auto obj = kivObjectByType(static_cast<int32_t>(st->columnInt64(1)));
    if (!obj) {
        // The row stays in the file untouched; the user learns that part of a diagram is missing.
        AppDelegate_Base::reportShared(
            errortext::make(errortext::kUnknownObjectType, st->columnInt64(1), st->columnInt64(0)));
        return nullptr;
    }
    obj->isLoadingInProcess_ = true;

    obj->setKivID(static_cast<uint64_t>(st->columnInt64(0)));
    obj->setDiagrammID(static_cast<uint64_t>(st->columnInt64(2)));
    obj->setName(st->columnText(3).value_or(""));
    obj->setDescription(st->columnText(4).value_or(""));
    obj->setTimingID(static_cast<uint64_t>(st->columnInt64(5)));
    obj->setPlanTimingID(static_cast<uint64_t>(st->columnInt64(6)));
    obj->setFlags(static_cast<uint64_t>(st->columnInt64(7)));
    obj->setCompleteBonusDirect(st->columnInt64(8));
    obj->setAltCount(static_cast<uint64_t>(st->columnInt64(9)));
    obj->setStringA(st->columnText(10));
    obj->setStringB(st->columnText(11));
    obj->setStringC(st->columnText(12));
    obj->setStringD(st->columnText(13));
    if (auto d = readDate(*st, 14)) obj->setObjectDate(d);
    obj->setObjectPeriodType(static_cast<int32_t>(st->columnInt64(15)));
    obj->setObjectPeriodLenght(static_cast<float>(st->columnDouble(16)));
    obj->setDrillDownID(static_cast<uint64_t>(st->columnInt64(17)));
    obj->setCalendarEventID(st->columnText(22));
    obj->setTimeUnitType(static_cast<int32_t>(st->columnInt64(23)));
    obj->setExpectedTimeDirect(st->columnDouble(24));
    obj->setOptimisticTimeDirect(st->columnDouble(25));
    obj->setPessimisticTimeDirect(st->columnDouble(26));
    obj->setMostLikelyTimeDirect(st->columnDouble(27));
    obj->setLateStartTimeDirect(st->columnDouble(28));
    obj->setCalendarID(static_cast<uint64_t>(st->columnInt64(29)));
    obj->setLinkTitleDirect(st->columnText(30));
    obj->setLinkRefDirect(st->columnText(31));
    obj->setNumberParm1(st->columnDouble(32));
    obj->setNumberParm2(st->columnDouble(33));
    obj->setColorRed(st->columnDouble(34));
    obj->setColorGreen(st->columnDouble(35));
    obj->setColorBlue(st->columnDouble(36));
    obj->setColorAlpha(st->columnDouble(37));
    obj->setListOrderDirect(st->columnInt64(38));
    obj->setNameFontFace(st->columnText(39));
    obj->setNameFontSize(st->columnInt64(40));
    obj->setDescriptionFontFace(st->columnText(41));
    obj->setDescriptionFontSize(st->columnInt64(42));
    obj->setDescriptionLabelFontFace(st->columnText(43));
    obj->setDescriptionLabelFontSize(st->columnInt64(44));
    if (!st->columnIsNull(45)) {
        if (auto img = platform::Image::fromPNG(st->columnBlob(45))) {
            obj->setImage(std::make_shared<platform::Image>(*img));
        }
    }
    obj->setKivGUID(st->columnText(46));
    obj->setKivRefGUID(st->columnText(47));
    obj->setQueuePriority(st->columnInt64(48));
    if (auto d = readDate(*st, 49)) obj->setObjectTimestamp(d);
    obj->setLayers(static_cast<uint64_t>(st->columnInt64(50)));
    obj->setFlowMode(static_cast<int32_t>(st->columnInt64(51)));
    obj->setRect(platform::Rect{st->columnDouble(18), st->columnDouble(19), st->columnDouble(20),
                                st->columnDouble(21)});

    obj->loadTimings();
    if (withObjectLinks && obj->kivID() != 0) obj->loadObjectLinks();
    obj->isNeedLink_ = true;
    obj->setIsNeedSave(false);
    obj->isLoadingInProcess_ = false;
    return obj;
}

void kivObject::loadObjectLinks() {
    if (kivID_ == 0) return;
    for (const auto& link : kivObjectLink::loadObjectLinks(kivID_)) loadObjectLink(link);
}

bool kivObject::loadObjectLink(const std::shared_ptr<kivObjectLink>& link) {
    if (!link) return false;
    if (loadAssignmentLink(link)) return true;
    return loadMaterialUsageLink(link);
}

std::shared_ptr<kivObject> kivObject::loadByID(uint64_t id) {
    platform::Database* db = database();
    if (db == nullptr) return nullptr;
    auto use = selectByIDStatement().use(*db);
    if (!use) {
        reportPrepareFailure(use);
        return nullptr;
    }
    use->bindInt64(1, static_cast<int64_t>(id));
    if (!use->step().isRow()) return nullptr;
    return loadFrom(&*use);
}

uint64_t kivObject::diagramIDbyObjectID(uint64_t id) {
    platform::Database* db = database();
    if (db == nullptr) return 0;
    auto use = selectByIDStatement().use(*db);
    if (!use) {
        reportPrepareFailure(use);
        return 0;
    }
    use->bindInt64(1, static_cast<int64_t>(id));
    if (!use->step().isRow()) return 0;
    if (use->columnInt64(1) == 1) return id;
    return static_cast<uint64_t>(use->columnInt64(2));
}

uint64_t kivObject::kivIDbyObjectGID(const OptString& guid) {
    if (!guid) return 0;
    platform::Database* db = database();
    if (db == nullptr) return 0;
    auto use = selectByGUIDStatement().use(*db);
    if (!use) {
        reportPrepareFailure(use);
        return 0;
    }
    use->bindText(1, *guid);
    uint64_t first = 0, inDiagram = 0;
    int rows = 0;
    platform::SqlResult step;
    while ((step = use->step()).isRow()) {
        ++rows;
        auto id = static_cast<uint64_t>(use->columnInt64(0));
        if (rows == 1) first = id;
        if (rows == 2) {
            systemLog(platform::format(kDuplicateGUID, *guid));
            systemLog(platform::format(kDuplicateChosen, static_cast<int64_t>(first)));
        }
        if (inDiagram == 0 && use->columnInt64(2) != 0) inDiagram = id;
    }
    if (!rowsupport::endOfRows(step)) return 0;
    return inDiagram != 0 ? inDiagram : first;
}

uint64_t kivObject::kivIDbyRefObjectGID(const OptString& guid) {
    if (!guid) return 0;
    platform::Database* db = database();
    if (db == nullptr) return 0;
    auto use = selectByRefGUIDStatement().use(*db);
    if (!use) {
        reportPrepareFailure(use);
        return 0;
    }
    use->bindText(1, *guid);
    if (!use->step().isRow()) return 0;
    return static_cast<uint64_t>(use->columnInt64(0));
}

std::shared_ptr<kivObject> kivObject::objectByID(uint64_t id) {
    if (id == 0) return nullptr;
    auto d = kivDiagramm::loadByObjectID(id);
    if (!d) return nullptr;
    if (d->kivID() == id) return d;
    return d->objectByID(id);
}

void kivObject::deleteObjectByID(uint64_t id) {
    platform::Database* db = database();
    if (db == nullptr) return;
    auto use = deleteStatement().use(*db);
    if (!use) {
        reportPrepareFailure(use);
        return;
    }
    use->bindInt64(1, static_cast<int64_t>(id));
    if (auto r = use->execute(); !r) AppDelegate_Base::reportShared(errortext::make(errortext::kDelete, r.message()));
}

void kivObject::deleteFromBase() {
    auto self = shared_from_this();
    setIsCalendarPost(false);
    deleteAllTimings();
    clearFocusObject(self);
    deleteAssignmentsFromBase();
    deleteMaterialUsagesFromBase();
    if (haveDrillDown()) {
        // Kept so that the drill-down comes back if the object is added to a diagram again.
        if (drillDown_) drillDownData_ = platform::KeyedArchiver::archivedData(platform::ArchiveValue(drillDown_));
        deleteDrillDown();
    }
    removeFromTaskQueue();
    if (isHaveProxy_) {
        if (auto* watch = kivProxyWatch::proxyWatch()) watch->removeObject(self);
    }
    if (kivID_ != 0) {
        deleteObjectByID(kivID_);
        isTemporaryID_ = true;
    }
}
