#pragma once
// What the application asks of the host it runs in, whichever it is: open for the device the
// settings describe, start showing and taking input on the main run loop, and close after the
// loop ends. main() chooses one host and talks to it only through this interface.
#include <string>

#include "platform/host/HostSettings.h"

namespace platform::host {

class Host {
public:
    virtual ~Host() = default;

    // Sets the device up from the settings and makes the host ready. False, with `error` set,
    // when the host cannot run here (no display, no window).
    virtual bool open(const HostSettings& settings, std::string* error) = 0;
    // Begins showing the key window and taking input; the caller then runs the main loop.
    virtual void start() = 0;
    // Lets go of what open() took (the window, the display connection).
    virtual void close() = 0;
    // Whether what the host shows is on a screen (a picture of it is then optional).
    virtual bool showsOnScreen() const = 0;
    // Brings the window to the front, out of its minimised state (a later start of the
    // application asked for it). Nothing to raise where nothing is shown.
    virtual void raise() {}
};

}  // namespace platform::host
