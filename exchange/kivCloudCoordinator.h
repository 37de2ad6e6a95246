#pragma once
// The single cloud coordinator of shared folders.
#include <cstdint>
#include <memory>

class kivDiagramm;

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
