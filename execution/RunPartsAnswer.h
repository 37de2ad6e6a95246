#pragma once
// What a diagram's code in core asks of the run engine (core/RunParts.h), answered by the
// completion index and the task-queue manager; registerModelParts registers it.
class RunParts;

RunParts& runPartsAnswer();
