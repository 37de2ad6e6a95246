#pragma once
// What the running application does when a later start for the same data folder hands over
// its arguments: the window comes to the front, and each argument that a first start would
// open (a URL of the application's scheme, or a file URL of a local document) opens as a URL
// that arrives while the application runs does (the diagram or object shown, the document
// imported). Anything else is refused and logged; nothing handed over is ever run or passed to
// another program.
#include <string>
#include <vector>

namespace platform::host {
class Host;
}

// Whether a later start's argument is one the application opens.
bool isOpenableLaterStartArgument(const std::string& argument);

// Main thread, from the hand-over's handler; the opening waits for the model lock in the queue.
void openLaterStart(const std::vector<std::string>& arguments, platform::host::Host& host);
