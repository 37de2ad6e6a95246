#pragma once
// Opens external URLs and files with the desktop's opener (xdg-open), started with an
// argument vector, never through a shell. Only the schemes http, https, mailto, file and
// the application's own scheme are opened; anything else is refused with a reason. Files
// (also of file: URLs, which must name this machine) are opened to be shown: desktop
// entries, executables and programs for other systems are refused. Mail links carry only
// their addresses, subject and body: any other header (an attachment) is refused.
// Tests switch the opener to recording: requests are kept instead of started.
#include <string>
#include <vector>

namespace platform {

struct OpenResult {
    bool opened = false;
    std::string reason;  // why it was refused or failed; empty when opened
    explicit operator bool() const { return opened; }
};

class Opener {
public:
    static OpenResult openURL(const std::string& url);
    // A local file or folder (made absolute before it is handed over).
    static OpenResult openFile(const std::string& path);

    // Starts a program the user configured (a mail program) with an argument vector.
    // Recording keeps "program arg1 arg2 ..." instead.
    static OpenResult openWith(const std::string& program, const std::vector<std::string>& arguments);

    // The application's own scheme, "plenvio" unless set.
    static void setOwnScheme(const std::string& scheme);
    static std::string ownScheme();

    // The program started for a request ("xdg-open" unless set; looked up in PATH).
    static void setProgram(const std::string& program);

    // Recording: accepted requests are appended to recorded() and nothing is started.
    // resetProcessState() (which only tests call) clears the records, restores the
    // scheme and the program, and leaves recording on, so no test starts a desktop program.
    static void setRecording(bool recording);
    static bool isRecording();
    static std::vector<std::string> recorded();
};

}  // namespace platform
