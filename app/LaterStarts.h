#pragma once
// What the running application does when a later start for the same data folder hands over
// its arguments: the window comes to the front, and each argument that a first start would
// open opens as a URL that arrives while the application runs does: a URL of the
// application's scheme shows its diagram or object; a file URL of a local document to import
// is taken into the import queue (checked, and kept in its list file) before the start is
// answered, and imported in its turn. Anything else is refused and logged, with the outside
// text quoted and cut short; nothing handed over is ever run or passed to another program.
// The start is told whether everything it handed over was taken in.
#include <string>
#include <vector>

#include "platform/host/HandOver.h"

namespace platform::host {
class Host;
}

// Whether a later start's argument is one the application opens.
bool isOpenableLaterStartArgument(const std::string& argument);

// Main thread, from the hand-over's handler. URLs of the scheme open once the model lock is
// free; files are taken into the import queue at once.
platform::host::HandOver::Reply openLaterStart(const std::vector<std::string>& arguments, platform::host::Host& host);
