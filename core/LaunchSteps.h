#pragma once
// What the delegate's launch, its state save and the application's return ask of the model's
// parts above core (the styles, the watches, the task queues, the root's planning run), which
// core does not include. The model's top answers with its start list (registerModelParts,
// execution/ModelParts.cpp); until it does, a launch starts nothing above core.
class AppDelegate_Base;

class LaunchSteps {
public:
    virtual ~LaunchSteps() = default;

    // A later launch has read the stored state and the defaults; no diagram is loaded yet.
    virtual void stateLoaded() = 0;
    // Every launch, once its content stands and before saves are allowed.
    virtual void launched(AppDelegate_Base& delegate) = 0;
    // The application comes back to the front.
    virtual void becameActive() = 0;
    // The delegate saved its state: what the parts keep in the user defaults follows.
    virtual void stateSaved() = 0;
};

// The registered answer, or one that does nothing.
LaunchSteps& launchSteps();
// Registers the answer (nothing: none), for the life of the process. Test resets keep it: it
// is wiring, not state.
void registerLaunchSteps(LaunchSteps* steps);
