/*
 * Plays a sync tool by plain file operations on a list of folders, addressed by index. Reads take
 * a document's whole bytes, and new content goes through one write routine that decides what an
 * observer of the folder can see in between. Copying is a read on one side followed by that write
 * on the other; a conflict combines it with renames so that both contents survive. Everything runs
 * at once in the calling thread.
 */
#include "tests/exchange/CloudCopier.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace cloudtest {
namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const uint8_t* data, size_t size) {
    // The stream closes on return, so a rename that follows moves the complete file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

CloudCopier::CloudCopier(std::vector<fs::path> folders) : folders_(std::move(folders)) {
    for (const auto& f : folders_) fs::create_directories(f);
}

std::vector<uint8_t> CloudCopier::bytes(int side, const std::string& name) const {
    std::ifstream in(document(side, name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> CloudCopier::names(int side) const {
    std::vector<std::string> list;
    for (const auto& e : fs::directory_iterator(folders_[side]))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') list.push_back(e.path().filename().string());
    // Directory iteration has no specified order; sorting makes copyAll repeatable.
    std::sort(list.begin(), list.end());
    return list;
}

void CloudCopier::put(int side, const std::string& name, const std::vector<uint8_t>& data, Arrival how) {
    const fs::path target = document(side, name);
    if (how == Arrival::HalfWritten) {
        // Visible (and closed) half-way, as a tool that writes in place leaves it for a moment.
        writeFile(target, data.data(), data.size() / 2);
        // Starts again from the first byte: 5 bytes appear as 2, then as all 5.
        writeFile(target, data.data(), data.size());
        return;
    }
    // The leading dot keeps the unfinished file out of names(), and staying in the same folder
    // lets the rename replace the target in one step.
    const fs::path temp = folders_[side] / (".syncthing." + name + ".tmp");
    writeFile(temp, data.data(), data.size());
    std::error_code none;
    // Must precede the rename, which discards the old file and its date.
    if (how == Arrival::SameDate && fs::exists(target, none)) fs::last_write_time(temp, fs::last_write_time(target));
    fs::rename(temp, target);
}

void CloudCopier::copy(int from, int to, const std::string& name, Arrival how) { put(to, name, bytes(from, name), how); }

void CloudCopier::copyAll(int from, int to, Arrival how) {
    for (const auto& name : names(from))
        if (bytes(from, name) != bytes(to, name)) copy(from, to, name, how);
}

std::string CloudCopier::conflictName(const std::string& name, const std::string& device) {
    const fs::path p(name);
    return p.stem().string() + ".sync-conflict-20261214-101010-" + device + p.extension().string();
}

std::string CloudCopier::conflict(int side, const std::string& name, bool theirsWins, ConflictOrder order) {
    // Works for sides 0 and 1 only.
    const int other = 1 - side;
    const auto mine = bytes(side, name), theirs = bytes(other, name);
    // The copy carries the losing side: for side 0, SIDE0 when theirs wins, otherwise SIDE1.
    const std::string copyName = conflictName(name, theirsWins ? "SIDE" + std::to_string(side) : "SIDE" + std::to_string(other));
    auto keepCopy = [&] {
        if (theirsWins) fs::rename(document(side, name), document(side, copyName));
        else put(side, copyName, theirs);
    };
    if (order == ConflictOrder::CopyFirst) keepCopy();
    if (theirsWins) {
        // Winner first: the loser is kept under a hidden name until the copy takes its name.
        const fs::path aside = folders_[side] / (".loser." + name);
        if (order == ConflictOrder::WinnerFirst) writeFile(aside, mine.data(), mine.size());
        put(side, name, theirs);
        if (order == ConflictOrder::WinnerFirst) fs::rename(aside, document(side, copyName));
    } else if (order == ConflictOrder::WinnerFirst) {
        // This side's file already holds the winner, so both orders only add the copy.
        keepCopy();
    }
    return copyName;
}

void CloudCopier::remove(int side, const std::string& name) { fs::remove(document(side, name)); }

}  // namespace cloudtest
