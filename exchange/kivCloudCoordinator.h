#pragma once
// The single cloud coordinator of shared folders.

class kivCloudCoordinator {
public:
    static kivCloudCoordinator& coordinator();
    void syncDiagrams();
    void pauseFilePresenting();
    void activateFilePresenting();
};
