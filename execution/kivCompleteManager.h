#pragma once
// The single completion manager: collects the diagrams completed in the current timing mode
// between two completion overlays, newest first, each once. While it is disabled nothing is
// recorded (a stop that closes a drill-down is no completion).
#include <cstdint>
#include <memory>
#include <vector>

class kivDiagramm;

class kivCompleteManager {
public:
    using DiagramList = std::vector<std::shared_ptr<kivDiagramm>>;

    static kivCompleteManager& sharedManager();

    // Records the diagram when the mode is the global timing mode.
    void addDiagramm(const std::shared_ptr<kivDiagramm>& d, int32_t mode);
    void addDiagramm(const std::shared_ptr<kivDiagramm>& d);
    // Failed diagrams are passed on in the global timing mode only, and not recorded.
    void addFailedDiagramm(const std::shared_ptr<kivDiagramm>& d, int32_t mode);
    void addFailedDiagramm(const std::shared_ptr<kivDiagramm>& d);
    void clearDiagramms();

    // The listed diagrams still in memory, newest first.
    DiagramList completedDiagramms() const;
    DiagramList failedDiagramms() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; }

private:
    using WeakList = std::vector<std::weak_ptr<kivDiagramm>>;
    static DiagramList live(const WeakList& list);

    // Weak: a diagram deleted before the overlay shows drops out of the list.
    WeakList completed_, failed_;
    bool enabled_ = true;
};
