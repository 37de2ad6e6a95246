#pragma once
// The single cloud coordinator of shared folders.
#include <cstdint>
#include <memory>

class kivDiagramm;

// Posted when version sync replaced cached diagrams. User info: for each replaced diagram,
// its identifier in decimal as the key and the replacing std::shared_ptr<kivDiagramm>.
inline constexpr const char* DiagramReplacedNotification = "zendrak.Plenvio:Diagram_replaced";

class kivCloudCoordinator {
public:
    static kivCloudCoordinator& coordinator();
    void syncDiagrams();
    void pauseFilePresenting();
    void activateFilePresenting();
    void diagrammNeedSync(const std::shared_ptr<kivDiagramm>& d);
    // 1 while cloud sharing runs.
    int32_t status() const;
    static int32_t cloudStatus();
    void removeFromCloud(const std::shared_ptr<kivDiagramm>& d);
};
