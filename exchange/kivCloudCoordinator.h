#pragma once
// The single cloud coordinator of shared folders.
#include <memory>

class kivDiagramm;

class kivCloudCoordinator {
public:
    static kivCloudCoordinator& coordinator();
    void syncDiagrams();
    void pauseFilePresenting();
    void activateFilePresenting();
    void diagrammNeedSync(const std::shared_ptr<kivDiagramm>& d);
};
