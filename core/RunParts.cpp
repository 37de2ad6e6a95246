#include "core/RunParts.h"

#include "core/RegisteredAnswer.h"

// A diagram kept without them would complete and queue wrongly.
RunParts& runParts() { return RegisteredAnswer<RunParts>::required("the run engine's parts"); }

void registerRunParts(RunParts* parts) { RegisteredAnswer<RunParts>::set(parts); }
