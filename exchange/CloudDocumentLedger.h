#pragma once
// What this installation has exchanged through the cloud folder lately: a fingerprint of each
// document body it merged or wrote, kept in the user defaults across launches (the newest
// kLedgerSize of them). A body seen again — its own write reported back, a conflict copy of
// something merged already, the same file gathered at the next launch — is not merged again,
// so a merge of a document already merged is a no-op.
//
// Any thread; the ledger has its own lock and takes no other.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace clouddocuments {

inline constexpr size_t kLedgerSize = 256;
// User-defaults key of the ledger (an array of fingerprints, oldest first).
inline constexpr const char* kLedgerKey = "zendrak.Plenvio:cloud_exchanged_documents";

// Size and two checksums of the bytes: equal bodies give equal fingerprints.
std::string fingerprint(const std::vector<uint8_t>& bytes);
bool isKnown(const std::string& fingerprint);
void remember(const std::string& fingerprint);
// Whether the file at `path` holds the body of `fingerprint`. A file of another size is not
// read, so asking costs no read of a large document.
bool fileHolds(const std::string& path, const std::string& fingerprint);

}  // namespace clouddocuments
