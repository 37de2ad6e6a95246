#pragma once
// The timing control's test bed: the run engine's fixture, an owner and a host that record
// every call in one list (so the order of effects shows), and the object kinds the control
// tells apart.
#include <memory>
#include <string>
#include <vector>

#include "inspector/kivTimingDelegate.h"
#include "objects/kivDecisionStep.h"
#include "tests/execution/RunEngineFixture.h"

namespace timingtest {

using Calls = std::vector<std::string>;

// The canvas's part: names the object, records dismissTiming, updateTiming, showTimingDetail,
// with the object's progress at the time ("dismissTiming 1").
class RecordingOwner : public kivTimingDelegate {
public:
    explicit RecordingOwner(Calls* calls) : calls_(calls) {}
    std::shared_ptr<kivObject> object() override { return item; }
    void dismissTiming() override { note("dismissTiming"); }
    void updateTiming() override { note("updateTiming"); }
    void showTimingDetail() override { note("showTimingDetail"); }
    std::shared_ptr<kivObject> item;

private:
    void note(const std::string& what) {
        auto t = item ? item->timing() : nullptr;
        calls_->push_back(what + " " + (t ? std::to_string(static_cast<int>(t->progress() * 100)) : "-"));
    }
    Calls* calls_;
};

class RecordingHost : public kivTimingControlDelegate {
public:
    explicit RecordingHost(Calls* calls) : calls_(calls) {}
    void close() override { calls_->push_back("close"); }

private:
    Calls* calls_;
};

class TimingTest : public runtest::RunEngineTest {
protected:
    static constexpr int32_t kReal = runtest::kReal, kPlan = runtest::kPlan;
    static constexpr int32_t kNone = runtest::kNone, kRunning = runtest::kRunning, kDone = runtest::kDone,
                             kStopped = runtest::kStopped, kFailed = runtest::kFailed;

    void SetUp() override {
        RunEngineTest::SetUp();
        owner = std::make_shared<RecordingOwner>(&calls);
    }
    // A decision point with options named by `texts`.
    std::shared_ptr<kivObject> decision(const std::vector<std::string>& texts) {
        auto d = object("Choose", ObjectTypeDecisionPoint);
        d->setAltCount(texts.size());
        const std::vector<void (kivObject::*)(const OptString&)> setters{&kivObject::setStringA, &kivObject::setStringB,
                                                                         &kivObject::setStringC, &kivObject::setStringD};
        for (std::size_t i = 0; i < texts.size(); ++i) ((*d).*setters[i])(texts[i]);
        return d;
    }
    // The object started now in the real mode.
    void start(const std::shared_ptr<kivObject>& o) { o->runOn(now(), kReal, std::nullopt); }

    Calls calls;
    RecordingHost host{&calls};
    std::shared_ptr<RecordingOwner> owner;
};

}  // namespace timingtest
