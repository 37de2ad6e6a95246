#include "execution/kivTriggerWatch.h"

#include <algorithm>
#include <cmath>

#include "core/AppDelegate_Base.h"
#include "core/ErrorTexts.h"
#include "core/kivDiagramm.h"
#include "execution/kivTiming.h"
#include "execution/kivTrigger.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/Clock.h"

namespace {

// The diagrams holding a date or delay trigger whose current real run is neither complete
// nor stopped.
constexpr const char* kPendingDiagramsSQL =
    "SELECT distinct diagramm_id FROM kiv_object,kiv_timing WHERE kiv_type=400 and alt_count!=1 and alt_count!=4 "
    "and timing=timing_id and progress<1 and timing_flags&1==0";
// The timer's interval: it only ever fires at the dates it is moved to.
constexpr double kTimerInterval = 1000000;
constexpr const char* kDisarmed =
    "The trigger \"%@\" cannot fire: its fire date does not come after the start of its run. It is no longer "
    "watched; check its date or delay.";

}  // namespace

kivTriggerWatch& kivTriggerWatch::sharedWatch() {
    static kivTriggerWatch made;
    return made;
}

kivTriggerWatch::kivTriggerWatch() {
    triggers_.reserve(10);
    platform::registerReset("kivTriggerWatch", [this] { reset(); });
}

void kivTriggerWatch::reset() {
    if (triggerTimer_) triggerTimer_->invalidate();
    triggerTimer_.reset();
    triggers_.clear();
}

void kivTriggerWatch::initFromBase() {
    auto delegate = AppDelegate_Base::sharedDelegate();
    if (!delegate || !delegate->database().isOpen()) return;
    std::vector<uint64_t> ids;
    {
        platform::DatabaseLock lock;
        platform::Statement st = delegate->database().prepare(kPendingDiagramsSQL);
        if (!st) {
            delegate->ReportError(
                errortext::make(errortext::kPrepareStatement, st.prepareResult().message(), st.sql()));
            return;
        }
        while (st.step().isRow()) {
            const auto id = static_cast<uint64_t>(st.columnInt64(0));
            if (id != 0) ids.push_back(id);
        }
    }
    for (uint64_t id : ids) kivDiagramm::loadByID(id);
}

void kivTriggerWatch::addTrigger(const std::shared_ptr<kivTrigger>& trigger) {
    if (!trigger) return;
    const auto& t = trigger->realTiming();
    if (!t || t->isStopped()) return;
    if (std::find(triggers_.begin(), triggers_.end(), trigger) == triggers_.end()) triggers_.push_back(trigger);
    setTimerDate();
}

void kivTriggerWatch::removeTrigger(const std::shared_ptr<kivTrigger>& trigger) {
    triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), trigger), triggers_.end());
    setTimerDate();
}

void kivTriggerWatch::setTimerDate() {
    std::optional<double> earliest;
    const auto list = triggers_;
    for (const auto& trigger : list) {
        for (const auto& t : trigger->realTimings()) {
            // A timing that fired already waits for nothing; counting its past date would
            // bring the timer back at once after every pass.
            if (t->isStopped() || t->progress() >= 1.0f) continue;
            const auto f = trigger->fireDate(kivTiming::kReal, t->context());
            if (f && std::isfinite(*f) && (!earliest || *f < *earliest)) earliest = f;
        }
    }
    if (!earliest) return;
    if (!triggerTimer_) {
        triggerTimer_ = platform::Timer::scheduledAt(*earliest, kTimerInterval, true,
                                                     [this](platform::Timer& timer) { timerFireMethod(timer); });
        triggerTimer_->setUsesModel(true);
    }
    triggerTimer_->setFireDate(*earliest);
}

void kivTriggerWatch::timerFireMethod(platform::Timer&) {
    std::vector<std::shared_ptr<kivTrigger>> drop;
    auto dropTrigger = [&drop](const std::shared_ptr<kivTrigger>& x) {
        if (std::find(drop.begin(), drop.end(), x) == drop.end()) drop.push_back(x);
    };
    // By index, reading the length each time: completions during the pass may register
    // further triggers, which this pass visits too.
    for (size_t i = 0; i < triggers_.size(); ++i) {
        const auto x = triggers_[i];
        const int64_t type = x->triggerType();
        if (type == TriggerTypeManual || type == TriggerTypePort) {
            dropTrigger(x);
            continue;
        }
        const TimingList timings = x->realTimings();
        if (timings.empty()) {
            dropTrigger(x);
            continue;
        }
        for (const auto& t : timings) {
            auto current = x->realTiming();
            if (!current || current->progress() == 1.0f || current->isStopped()) {
                dropTrigger(x);
                continue;
            }
            x->checkTriggerFromTimer(false, t);
            current = x->realTiming();
            if (current && current->progress() == 1.0f) {
                dropTrigger(x);
                continue;
            }
            if (type == TriggerTypeDate) {
                const auto f = x->fireDate(kivTiming::kReal, t->context());
                if (!x->objectDate() || (t->start() && (!f || *t->start() > *f))) dropTrigger(x);
            }
        }
    }
    // A pass comes when the earliest fire date is due, and the checks fire every timing whose
    // date has come: a waiting timing whose date is still not ahead of now (before its start,
    // or not a date at all) would bring the timer back at once, without end. Such a trigger
    // is disarmed, and the user told.
    const double now = platform::Clock::now();
    for (const auto& x : triggers_) {
        if (std::find(drop.begin(), drop.end(), x) != drop.end()) continue;
        for (const auto& t : x->realTimings()) {
            if (t->isStopped() || t->progress() >= 1.0f) continue;
            const auto f = x->fireDate(kivTiming::kReal, t->context());
            if (!f || (std::isfinite(*f) && *f > now)) continue;
            dropTrigger(x);
            AppDelegate_Base::reportShared(platform::format(platform::localized(kDisarmed), x->safeName()));
            break;
        }
    }
    for (const auto& x : drop) triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), x), triggers_.end());
    setTimerDate();
    if (auto delegate = AppDelegate_Base::sharedDelegate()) delegate->updateDiagrammView();
}
