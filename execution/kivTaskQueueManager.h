#pragma once
// The single task-queue manager.

class kivTaskQueueManager {
public:
    static void saveState();
};
