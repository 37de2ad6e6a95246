#pragma once
// An object's priority in the task queues. Stored with the object as `queuePriority`
// (0 = none yet); these two keep the rules about it in one place.
#include <cstdint>

class kivObject;

// Stores the priority and marks the object for saving when it changes.
void resetQueuePriority(kivObject& obj, int64_t priority);
// The priority the queues route by: an object never queued counts as 1001.
int64_t realQueuePriority(const kivObject& obj);
