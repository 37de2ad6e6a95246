#pragma once
// The user's folders. Each call reads the environment again (tests change PLENVIO_HOME
// between tests) and creates the folder when it is missing.
//   PLENVIO_HOME set:  $PLENVIO_HOME/config, /data, /data/Documents, /cache, /tmp
//   otherwise:         $XDG_CONFIG_HOME/plenvio (~/.config/plenvio), $XDG_DATA_HOME/plenvio
//                      (~/.local/share/plenvio), its Documents, $XDG_CACHE_HOME/plenvio
//                      (~/.cache/plenvio), and $TMPDIR/plenvio-<uid>
#include <string>

namespace platform {

class Paths {
public:
    static std::string configFolder();     // user defaults and suites
    static std::string dataFolder();       // the application's data
    static std::string documentsFolder();  // the user's documents (the database lives here)
    static std::string cachesFolder();
    static std::string temporaryFolder();
};

}  // namespace platform
