// The object's row in kiv_object: write, read, look-ups by id and GUID, delete.
//
// Statements are prepared once, held for the life of the connection and reset after each
// use. A save succeeds only on "done": a failed write is reported, leaves the record marked
// as needing a save and gives it no row id.
#include <algorithm>
#include <cstdio>

#include "core/AppDelegate_Base.h"
#include "platform/foundation/log/Log.h"
#include "core/ErrorTexts.h"
#include "core/RegistrySupport.h"
#include "core/RowSupport.h"
#include "core/RowTable.h"
#include "core/RowWriter.h"
#include "core/SaveJournal.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivMaterialUsage.h"
#include "core/kivObjectLink.h"
#include "execution/kivProxyWatch.h"
#include "execution/kivTiming.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/archives/KeyedArchiver.h"

namespace {

constexpr const char* kDuplicateGUID = "GUID Have dublicates: %@";
constexpr const char* kDuplicateChosen = "D ID: %li";

RowWriter<kivObject>& objectWriter() {
    static RowWriter<kivObject> writer(kivObject::rowTable());
    return writer;
}
platform::HeldStatement& selectByIDStatement() {
    static platform::HeldStatement st(kivObject::rowTable().selectSQL("WHERE object_id=?"));
    return st;
}
platform::HeldStatement& selectByGUIDStatement() {
    static platform::HeldStatement st(kivObject::rowTable().selectSQL("WHERE object_guid=?"));
    return st;
}
platform::HeldStatement& selectByRefGUIDStatement() {
    static platform::HeldStatement st(kivObject::rowTable().selectSQL("WHERE ref_object_guid=?"));
    return st;
}

using rowsupport::database;
using rowsupport::reportPrepareFailure;

using registry::bindDate;
using registry::readDate;

void systemLog(const std::string& text) { platform::log::warning(text); }

}  // namespace

const rowtable::Table<kivObject>& kivObject::rowTable() {
    using St = platform::Statement;
    using O = kivObject;
    static const rowtable::Table<kivObject> table("kiv_object", "object_id", {
        // The type is read before the record exists: it chooses the record's class.
        {"kiv_type", [](O& o, St& st, int i) { st.bindInt64(i, o.kivType_); }, nullptr},
        {"diagramm_id",
         [](O& o, St& st, int i) {
             // A diagram row names its parent object's diagram, any other its own diagram.
             uint64_t containerID;
             if (o.kivType_ == ObjectTypeDiagram) {
                 auto p = o.parent_.lock();
                 containerID = (p && p->kivID() != 0) ? p->kivID() : o.diagrammID_;
             } else {
                 auto attached = o.diagramm_.lock();
                 containerID = attached ? attached->kivID() : o.diagrammID_;
             }
             st.bindInt64(i, static_cast<int64_t>(containerID));
         },
         [](O& o, const St& st, int c) { o.setDiagrammID(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"name", [](O& o, St& st, int i) { st.bindTextOrNull(i, o.name_); },
         [](O& o, const St& st, int c) { o.setName(st.columnText(c).value_or("")); }},
        {"description", [](O& o, St& st, int i) { st.bindTextOrNull(i, o.description_); },
         [](O& o, const St& st, int c) { o.setDescription(st.columnText(c).value_or("")); }},
        {"timing",
         [](O& o, St& st, int i) { st.bindInt64(i, o.realTiming_ ? static_cast<int64_t>(o.realTiming_->kivID()) : 0); },
         [](O& o, const St& st, int c) { o.setTimingID(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"plan_timing",
         [](O& o, St& st, int i) { st.bindInt64(i, o.planTiming_ ? static_cast<int64_t>(o.planTiming_->kivID()) : 0); },
         [](O& o, const St& st, int c) { o.setPlanTimingID(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"object_flags", [](O& o, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(o.flags())); },
         [](O& o, const St& st, int c) { o.setFlags(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"complete_bonus", [](O& o, St& st, int i) { st.bindInt64(i, o.completeBonus_); },
         [](O& o, const St& st, int c) { o.setCompleteBonusDirect(st.columnInt64(c)); }},
        {"alt_count", [](O& o, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(o.altCount())); },
         [](O& o, const St& st, int c) { o.setAltCount(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"string_a", [](O& o, St& st, int i) { st.bindTextOrNull(i, o.stringA()); },
         [](O& o, const St& st, int c) { o.setStringA(st.columnText(c)); }},
        {"string_b", [](O& o, St& st, int i) { st.bindTextOrNull(i, o.stringB()); },
         [](O& o, const St& st, int c) { o.setStringB(st.columnText(c)); }},
        {"string_c", [](O& o, St& st, int i) { st.bindTextOrNull(i, o.stringC()); },
         [](O& o, const St& st, int c) { o.setStringC(st.columnText(c)); }},
        {"string_d", [](O& o, St& st, int i) { st.bindTextOrNull(i, o.stringD()); },
         [](O& o, const St& st, int c) { o.setStringD(st.columnText(c)); }},
        {"object_date", [](O& o, St& st, int i) { bindDate(st, i, o.objectDate()); },
         [](O& o, const St& st, int c) {
             if (auto d = readDate(st, c)) o.setObjectDate(d);
         }},
        {"object_period_type", [](O& o, St& st, int i) { st.bindInt64(i, o.objectPeriodType_); },
         [](O& o, const St& st, int c) { o.setObjectPeriodType(static_cast<int32_t>(st.columnInt64(c))); }},
        {"object_period_length", [](O& o, St& st, int i) { st.bindDouble(i, o.objectPeriodLenght_); },
         [](O& o, const St& st, int c) { o.setObjectPeriodLenght(static_cast<float>(st.columnDouble(c))); }},
        {"drilldown_id",
         [](O& o, St& st, int i) {
             st.bindInt64(i, static_cast<int64_t>(o.drillDown_ ? o.drillDown_->kivID() : o.drillDownID_));
         },
         [](O& o, const St& st, int c) { o.setDrillDownID(static_cast<uint64_t>(st.columnInt64(c))); }},
        // The rectangle is read whole by loadFrom.
        {"rect_x", [](O& o, St& st, int i) { st.bindDouble(i, o.rect_.x); }, nullptr},
        {"rect_y", [](O& o, St& st, int i) { st.bindDouble(i, o.rect_.y); }, nullptr},
        {"rect_width", [](O& o, St& st, int i) { st.bindDouble(i, o.rect_.width); }, nullptr},
        {"rect_height", [](O& o, St& st, int i) { st.bindDouble(i, o.rect_.height); }, nullptr},
        {"calendar_event_id", [](O& o, St& st, int i) { st.bindTextOrNull(i, o.calendarEventID()); },
         [](O& o, const St& st, int c) { o.setCalendarEventID(st.columnText(c)); }},
        {"time_units", [](O& o, St& st, int i) { st.bindInt64(i, o.timeUnitType_); },
         [](O& o, const St& st, int c) { o.setTimeUnitType(static_cast<int32_t>(st.columnInt64(c))); }},
        {"expected_time", [](O& o, St& st, int i) { st.bindDouble(i, o.expectedTime_); },
         [](O& o, const St& st, int c) { o.setExpectedTimeDirect(st.columnDouble(c)); }},
        {"optimistic_time", [](O& o, St& st, int i) { st.bindDouble(i, o.optimisticTime_); },
         [](O& o, const St& st, int c) { o.setOptimisticTimeDirect(st.columnDouble(c)); }},
        {"pessimistic_time", [](O& o, St& st, int i) { st.bindDouble(i, o.pessimisticTime_); },
         [](O& o, const St& st, int c) { o.setPessimisticTimeDirect(st.columnDouble(c)); }},
        {"most_likely_time", [](O& o, St& st, int i) { st.bindDouble(i, o.mostLikelyTime_); },
         [](O& o, const St& st, int c) { o.setMostLikelyTimeDirect(st.columnDouble(c)); }},
        {"late_start_time", [](O& o, St& st, int i) { st.bindDouble(i, o.lateStartTime_); },
         [](O& o, const St& st, int c) { o.setLateStartTimeDirect(st.columnDouble(c)); }},
        {"calendar_id", [](O& o, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(o.calendarID_)); },
         [](O& o, const St& st, int c) { o.setCalendarID(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"link_title", [](O& o, St& st, int i) { st.bindTextOrNull(i, o.linkTitle()); },
         [](O& o, const St& st, int c) { o.setLinkTitleDirect(st.columnText(c)); }},
        {"link_ref", [](O& o, St& st, int i) { st.bindTextOrNull(i, o.linkRef()); },
         [](O& o, const St& st, int c) { o.setLinkRefDirect(st.columnText(c)); }},
        {"number_parm1", [](O& o, St& st, int i) { st.bindDouble(i, o.numberParm1_); },
         [](O& o, const St& st, int c) { o.setNumberParm1(st.columnDouble(c)); }},
        {"number_parm2", [](O& o, St& st, int i) { st.bindDouble(i, o.numberParm2_); },
         [](O& o, const St& st, int c) { o.setNumberParm2(st.columnDouble(c)); }},
        {"color_red", [](O& o, St& st, int i) { st.bindDouble(i, o.colorRed_); },
         [](O& o, const St& st, int c) { o.setColorRed(st.columnDouble(c)); }},
        {"color_green", [](O& o, St& st, int i) { st.bindDouble(i, o.colorGreen_); },
         [](O& o, const St& st, int c) { o.setColorGreen(st.columnDouble(c)); }},
        {"color_blue", [](O& o, St& st, int i) { st.bindDouble(i, o.colorBlue_); },
         [](O& o, const St& st, int c) { o.setColorBlue(st.columnDouble(c)); }},
        {"color_alpha", [](O& o, St& st, int i) { st.bindDouble(i, o.colorAlpha_); },
         [](O& o, const St& st, int c) { o.setColorAlpha(st.columnDouble(c)); }},
        {"list_order", [](O& o, St& st, int i) { st.bindInt64(i, o.listOrder_); },
         [](O& o, const St& st, int c) { o.setListOrderDirect(st.columnInt64(c)); }},
        {"name_font_name", [](O& o, St& st, int i) { st.bindTextOrNull(i, o.nameFontFace()); },
         [](O& o, const St& st, int c) { o.setNameFontFace(st.columnText(c)); }},
        {"name_font_size", [](O& o, St& st, int i) { st.bindInt64(i, o.nameFontSize_); },
         [](O& o, const St& st, int c) { o.setNameFontSize(st.columnInt64(c)); }},
        {"desc_font_name", [](O& o, St& st, int i) { st.bindTextOrNull(i, o.descriptionFontFace()); },
         [](O& o, const St& st, int c) { o.setDescriptionFontFace(st.columnText(c)); }},
        {"desc_font_size", [](O& o, St& st, int i) { st.bindInt64(i, o.descriptionFontSize_); },
         [](O& o, const St& st, int c) { o.setDescriptionFontSize(st.columnInt64(c)); }},
        {"desc_label_font_name", [](O& o, St& st, int i) { st.bindTextOrNull(i, o.descriptionLabelFontFace()); },
         [](O& o, const St& st, int c) { o.setDescriptionLabelFontFace(st.columnText(c)); }},
        {"desc_label_font_size", [](O& o, St& st, int i) { st.bindInt64(i, o.descriptionLabelFontSize_); },
         [](O& o, const St& st, int c) { o.setDescriptionLabelFontSize(st.columnInt64(c)); }},
        {"image",
         [](O& o, St& st, int i) {
             if (o.image_) {
                 st.bindBlob(i, o.image_->pngData());
             } else {
                 st.bindNull(i);
             }
         },
         [](O& o, const St& st, int c) {
             if (st.columnIsNull(c)) return;
             if (auto img = platform::Image::fromPNG(st.columnBlob(c))) {
                 o.setImage(std::make_shared<platform::Image>(*img));
             }
         }},
        {"object_guid", [](O& o, St& st, int i) { st.bindTextOrNull(i, o.kivGUID()); },
         [](O& o, const St& st, int c) { o.setKivGUID(st.columnText(c)); }},
        {"ref_object_guid", [](O& o, St& st, int i) { st.bindTextOrNull(i, o.kivRefGUID()); },
         [](O& o, const St& st, int c) { o.setKivRefGUID(st.columnText(c)); }},
        {"queue_priority", [](O& o, St& st, int i) { st.bindInt64(i, o.queuePriority_); },
         [](O& o, const St& st, int c) { o.setQueuePriority(st.columnInt64(c)); }},
        {"object_timestamp", [](O& o, St& st, int i) { bindDate(st, i, o.objectTimestamp_); },
         [](O& o, const St& st, int c) {
             if (auto d = readDate(st, c)) o.setObjectTimestamp(d);
         }},
        {"layers", [](O& o, St& st, int i) { st.bindInt64(i, static_cast<int64_t>(o.layers_)); },
         [](O& o, const St& st, int c) { o.setLayers(static_cast<uint64_t>(st.columnInt64(c))); }},
        {"flow_mode", [](O& o, St& st, int i) { st.bindInt64(i, o.flowMode_); },
         [](O& o, const St& st, int c) { o.setFlowMode(static_cast<int32_t>(st.columnInt64(c))); }},
    },
    // The columns the store's indexes hold (core/DatabaseSchema.cpp).
    {"diagramm_id", "object_guid", "ref_object_guid", "calendar_id", "string_a", "kiv_type"});
    return table;
}

void kivObject::save() {
    if (isTransientObject_) return;
    // A member whose diagram is gone is no diagram's record any more: what it wrote could go
    // over what the diagram's next load shows, or bring back a row deleted since. It stays
    // owed, and that load takes it back (core/ReleasedRecords.h) and writes it.
    if (kivType_ != ObjectTypeDiagram && hasLostItsDiagram()) return;
    // The row was deleted while the object stayed in memory (a deletion that was undone): it is
    // written again, under its own id while that id is free, so that links, object links and
    // addresses naming the id stay right.
    bool restore = kivID_ != 0 && isTemporaryID_;
    if (isNeedSave_ || kivID_ == 0 || restore) {
        // The row is only complete once what it names as its container has an id (its diagram;
        // a diagram's, its parent object, and a diagram without one names none); until then
        // it stays marked.
        bool complete;
        if (kivType_ == ObjectTypeDiagram) {
            auto p = parent_.lock();
            complete = !p || p->kivID() != 0;
        } else {
            auto attached = diagramm_.lock();
            complete = attached ? attached->kivID() != 0 : diagrammID_ != 0;
        }

        // Its delete was not written yet (held for a paste, or refused by the store): the row
        // is still there and still the object's, so it is written in place.
        if (restore && takeBackRowDelete()) restore = false;
        const bool update = kivID_ != 0 && !restore;
        // Before this write the row was not in the file (deleted, or never written).
        bool notInFile = isTemporaryID_ || kivID_ == 0;
        std::optional<uint64_t> id;
        if (restore) {
            id = objectWriter().restore(*this, kivID_);
            if (!id) return;
            // Another row took the id meanwhile: a new id is taken below.
            if (*id == 0) id.reset();
        }
        if (!id) {
            bool refused = false, rowWasMissing = false;
            id = objectWriter().write(
                *this, update ? kivID_ : 0,
                [&refused](std::optional<uint64_t> got) {
                    refused = !got;
                    return got;
                },
                &rowWasMissing);
            notInFile = notInFile || rowWasMissing;
            if (!id) {
                // A refused insert (not one that never prepared) lets go of the timing rows.
                if (!update && refused) {
                    if (realTiming_) realTiming_->deleteFromBase();
                    if (planTiming_) planTiming_->deleteFromBase();
                }
                return;
            }
            if (restore) {
                // What hangs on the object names it by the new id.
                if (assignments_)
                    for (const auto& a : *assignments_) a->setKivObjectID(*id);
                if (materialUsages_)
                    for (const auto& u : *materialUsages_) u->setKivObjectID(*id);
            }
        }
        // Undone when the save's transaction does not commit: the row is then as it was before.
        // A row rewritten under its own id leaves the id, the GUID and the flags as they were;
        // one that was not in the file is not there again.
        if (update && *id == kivID_ && !notInFile) {
            SaveJournal::rememberRewrite(weak_from_this(), [](void* self) { static_cast<kivObject*>(self)->markUnsaved(); });
        } else {
            SaveJournal::remember([weak = weak_from_this(), oldID = kivID_, temporary = notInFile && kivID_ != 0, guid = kivGUID_] {
                if (auto self = weak.lock()) {
                    self->kivID_ = oldID;
                    self->isTemporaryID_ = temporary;
                    self->kivGUID_ = guid;  // a GUID made from the id taken back goes with it
                    self->markUnsaved();
                }
            });
        }
        // Assignments name their group by its row: with a new one, each diagram's next save
        // asks all its records, as prepareToSave brings them up to date.
        if (kivType_ == ObjectTypeGroup && *id != kivID_) SaveSet::distrustAll();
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
        // The row alone: what a diagram or a folder saves besides is being saved now.
        kivObject::save();
    }
}

bool kivObject::hasUnsavedRows() const {
    if (isNeedSave_ || kivID_ == 0 || isTemporaryID_) return true;
    auto timingOwed = [](const std::shared_ptr<kivTiming>& t) { return t && t->isNeedSave(); };
    if (timingOwed(realTiming_) || timingOwed(planTiming_)) return true;
    if (kivTimings_ && std::any_of(kivTimings_->begin(), kivTimings_->end(), timingOwed)) return true;
    // Over-asks (an allocation another object owns): the object then stays in the set.
    auto linkOwed = [](const auto& l) { return l && (l->isNeedSave() || l->kivID() == 0); };
    if (linkOwed(allocation_) || linkOwed(destinationAllocation_)) return true;
    if (assignments_ && std::any_of(assignments_->begin(), assignments_->end(), linkOwed)) return true;
    return materialUsages_ && std::any_of(materialUsages_->begin(), materialUsages_->end(), linkOwed);
}

int64_t kivObject::unsavedRowCount() const {
    int64_t n = 0;
    // The current timings are usually in the list too: each counted once.
    auto timingOwed = [](const std::shared_ptr<kivTiming>& t) { return t && t->isNeedSave(); };
    if (kivTimings_) n += std::count_if(kivTimings_->begin(), kivTimings_->end(), timingOwed);
    for (const auto* t : {&realTiming_, &planTiming_}) {
        const bool listed = kivTimings_ && std::find(kivTimings_->begin(), kivTimings_->end(), *t) != kivTimings_->end();
        if (!listed && timingOwed(*t)) ++n;
    }
    auto owed = [](const auto& r) { return r && (r->isNeedSave() || r->kivID() == 0); };
    // As saveAssignments writes them: an allocation only by the object that owns it.
    if (allocation_ && allocation_->object().get() == this && owed(allocation_)) ++n;
    if (owed(destinationAllocation_)) ++n;
    if (assignments_) n += std::count_if(assignments_->begin(), assignments_->end(), owed);
    if (materialUsages_) n += std::count_if(materialUsages_->begin(), materialUsages_->end(), owed);
    return n;
}

std::shared_ptr<kivObject> kivObject::loadFrom(platform::Statement* st, bool withObjectLinks, TimingList* timings,
                                               platform::RecordArena* arena) {
    if (st == nullptr) return nullptr;
    // Looked up once: a diagram load reads every object through here.
    static const int typeColumn = rowTable().column("kiv_type");
    static const int rectColumns[] = {rowTable().column("rect_x"), rowTable().column("rect_y"),
                                      rowTable().column("rect_width"), rowTable().column("rect_height")};
    auto obj = kivObjectByType(static_cast<int32_t>(st->columnInt64(typeColumn)), arena);
    if (!obj) {
        // The row stays in the file untouched; the user learns that part of a diagram is missing.
        AppDelegate_Base::reportShared(errortext::make(errortext::kUnknownObjectType, st->columnInt64(typeColumn),
                                                       st->columnInt64(rowtable::kRowIDColumn)));
        return nullptr;
    }
    obj->isLoadingInProcess_ = true;

    obj->setKivID(static_cast<uint64_t>(st->columnInt64(rowtable::kRowIDColumn)));
    rowTable().read(*obj, *st);
    // The rectangle last, once every field it may depend on is in place.
    obj->setRect(platform::Rect{st->columnDouble(rectColumns[0]), st->columnDouble(rectColumns[1]),
                                st->columnDouble(rectColumns[2]), st->columnDouble(rectColumns[3])});

    if (timings) {
        obj->loadTimings(std::move(*timings));
    } else {
        obj->loadTimings();
    }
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
    if (use->columnInt64(rowTable().column("kiv_type")) == ObjectTypeDiagram) return id;
    return static_cast<uint64_t>(use->columnInt64(rowTable().column("diagramm_id")));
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
    static const int diagramColumn = rowTable().column("diagramm_id");
    uint64_t first = 0, inDiagram = 0;
    int rows = 0;
    platform::SqlResult step;
    while ((step = use->step()).isRow()) {
        ++rows;
        auto id = static_cast<uint64_t>(use->columnInt64(rowtable::kRowIDColumn));
        if (rows == 1) first = id;
        if (rows == 2) {
            systemLog(platform::format(kDuplicateGUID, *guid));
            systemLog(platform::format(kDuplicateChosen, static_cast<int64_t>(first)));
        }
        if (inDiagram == 0 && use->columnInt64(diagramColumn) != 0) inDiagram = id;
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
    return static_cast<uint64_t>(use->columnInt64(rowtable::kRowIDColumn));
}

std::shared_ptr<kivObject> kivObject::objectByID(uint64_t id) {
    if (id == 0) return nullptr;
    auto d = kivDiagramm::loadByObjectID(id);
    if (!d) return nullptr;
    if (d->kivID() == id) return d;
    return d->objectByID(id);
}

void kivObject::deleteObjectByID(uint64_t id) { objectWriter().deleteRow(id); }

std::vector<uint64_t> kivObject::owedRowDeletes() { return objectWriter().owedDeletes(); }

bool kivObject::takeBackRowDelete() {
    if (kivID_ == 0 || !isTemporaryID_ || isTransientObject_) return false;
    if (!objectWriter().forgetDelete(kivID_)) return false;
    // The delete was never written: the row is in the file, and the object's.
    isTemporaryID_ = false;
    return true;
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
        if (drillDown_) setDrillDownData(platform::KeyedArchiver::archivedData(platform::ArchiveValue(drillDown_)));
        deleteDrillDown();
    }
    removeFromTaskQueue();
    if (isHaveProxy_) {
        if (auto* watch = kivProxyWatch::proxyWatch()) watch->removeObject(self);
    }
    // A row deleted already (its object came back by an undo and is deleted again before a
    // save) is not the object's to delete: its id may name another row by now.
    if (kivID_ != 0 && !isTemporaryID_) {
        deleteObjectByID(kivID_);
        isTemporaryID_ = true;
        // Still a member (its diagram's rows go with it), it would be written again.
        noteUnsaved();
    }
}
