#pragma once
// The single task-queue manager.

#include <memory>

class kivDiagramm;

class kivTaskQueueManager {
public:
    static void saveState();
    static kivTaskQueueManager& queueManager();
    void addFolderDiagramm(const std::shared_ptr<kivDiagramm>& d);
    void removeFolderDiagramm(const std::shared_ptr<kivDiagramm>& d);
    void addDiagramm(const std::shared_ptr<kivDiagramm>& d, bool withFolders);
};
