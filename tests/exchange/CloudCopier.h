#pragma once
// Stands in for a sync tool between cloud folders in the cloud tests: it copies documents
// from one folder to another as such tools do — late (only when told), written under a
// hidden name and renamed into place (perhaps with the date of the file it replaces), or
// written in two halves with the file visible half-way — leaves conflict copies named as syncthing names them ("NAME.sync-conflict-YYYYMMDD-
// HHMMSS-DEVICEID.fpvn") before or after the winning file is in place, and brings back a file
// that was deleted.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cloudtest {

enum class Arrival {
    RenamedIntoPlace,
    HalfWritten,
    // Renamed into place with the modification date of the file it replaces: made within the
    // same tick of the file system's clock, or by a tool that gives a copy its sender's date.
    SameDate,
};
enum class ConflictOrder { CopyFirst, WinnerFirst };

class CloudCopier {
public:
    // The Documents folders of the cloud folders (0, 1, ...).
    explicit CloudCopier(std::vector<std::filesystem::path> folders);
    int count() const { return static_cast<int>(folders_.size()); }

    std::filesystem::path folder(int side) const { return folders_[side]; }
    std::filesystem::path document(int side, const std::string& name) const { return folders_[side] / name; }
    // The bytes of a document; empty when it is not there.
    std::vector<uint8_t> bytes(int side, const std::string& name) const;
    // The documents of a folder (conflict copies too), by name.
    std::vector<std::string> names(int side) const;

    // Puts `bytes` at `name` in the folder of `side`.
    void put(int side, const std::string& name, const std::vector<uint8_t>& bytes, Arrival how = Arrival::RenamedIntoPlace);
    // Brings the document `name` from one folder to the other.
    void copy(int from, int to, const std::string& name, Arrival how = Arrival::RenamedIntoPlace);
    // Brings every document that differs (conflict copies too), in name order.
    void copyAll(int from, int to, Arrival how = Arrival::RenamedIntoPlace);
    // Folders 0 and 1 both changed `name`: in the folder of `side` the other folder's copy wins when
    // `theirsWins`, and the losing content is kept beside it as a conflict copy (its name
    // returned); the copy appears before or after the winning file.
    std::string conflict(int side, const std::string& name, bool theirsWins, ConflictOrder order);
    void remove(int side, const std::string& name);

    static std::string conflictName(const std::string& name, const std::string& device);

private:
    std::vector<std::filesystem::path> folders_;
};

}  // namespace cloudtest
