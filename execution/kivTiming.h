#pragma once
// One real or plan run record of an object. The fields below are the ones the object model
// reads; the record's row and the run operations come with the run engine.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class kivObject;

class kivTiming {
public:
    // Execution contexts: "/"-separated levels naming one run of an enclosing diagram; an
    // empty context counts as none.
    static std::optional<std::string> trueContext(const std::optional<std::string>& context);
    static std::optional<std::string> parentContextFor(const std::optional<std::string>& context);
    static std::optional<std::string> childContextFor(const std::optional<std::string>& context);
    static bool isParentFlow(const std::optional<std::string>& context);

    // A new record for the object, owned by the caller.
    static std::shared_ptr<kivTiming> newTimingFor(const std::shared_ptr<kivObject>& obj);

    uint64_t kivID() const { return kivID_; }
    // A new record with the same run fields, without a row.
    std::shared_ptr<kivTiming> copy() const;
    void deleteFromBase();

    const std::optional<double>& start() const { return start_; }
    void setStart(const std::optional<double>& d) { start_ = d; }
    const std::optional<double>& end() const { return end_; }
    void setEnd(const std::optional<double>& d) { end_ = d; }
    float progress() const { return progress_; }
    void setProgress(float p) { progress_ = p; }
    bool isStopped() const { return isStopped_; }
    void setIsStopped(bool v) { isStopped_ = v; }
    int64_t outPort() const { return outPort_; }
    void setOutPort(int64_t p) { outPort_ = p; }
    int32_t mode() const { return mode_; }
    void setMode(int32_t m) { mode_ = m; }
    const std::optional<std::string>& context() const { return context_; }
    void setContext(const std::optional<std::string>& c) { context_ = c; }

private:
    uint64_t kivID_ = 0;
    std::optional<double> start_, end_;
    float progress_ = 0;
    bool isStopped_ = false;
    int64_t outPort_ = 0;
    int32_t mode_ = 0;
    std::optional<std::string> context_;
};
