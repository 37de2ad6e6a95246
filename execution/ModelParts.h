#pragma once
// Registers with core what the model's folders above it bring, from one list: the typed
// object classes (their rows of the type table and their archive names, core/ObjectTypes.h),
// the run record's archive name, the working calendars (core/WorkCalendars.h), the run
// engine's parts a diagram asks for (core/RunParts.h) and the start list of a launch
// (core/LaunchSteps.h). Every program that runs the model calls it once at the start of main,
// before the store is opened (registerModelServices does, for the programs with screens);
// calling it again changes nothing. A type code of ObjectTypesWithClass (core/Vocabulary.h)
// whose class is left out of the list stops the program here, naming the code, in every build.
void registerModelParts();
