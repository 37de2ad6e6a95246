#pragma once
// The temporary files that atomic writes cut short by a kill leave behind (AtomicFile's
// ".NAME.XXXXXX"), taken away at a start, in the folders only this program writes: the
// configuration folder with its suites, the data folder, the outbox, the Documents folder and
// the temporary folder. Never in the cloud folder, which a sync tool and other installations
// share, nor in a folder the user picked.
//
// Run by the process that holds the store's lock (the one running copy of the data folder), so
// no other copy writes there but one that could not take it; a write under way holds its own
// file's lock, which the sweep respects, so no write of any process loses its file.
#include <cstddef>
#include <string>

// `documents`: the Documents folder, the store's. Answers how many files went.
std::size_t removeWriteLeftovers(const std::string& documents);
