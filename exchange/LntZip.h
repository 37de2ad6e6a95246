#pragma once
// The zip container of the exchange file, over minizip.
//
// Writing: entries go to a temporary file beside the target, each deflated at level 9 with
// the current date (or stored, see LntZipReader::unpackBound); `finish` closes the archive and
// renames it over the target, so a failed export leaves an earlier file of that name as it was.
// Reading: `open` opens the file once; it may first stream one entry to a look (which may
// refuse the archive), then reads every entry whole and checks it (CRC, declared sizes, the
// bounds below) before anything is handed out, so a damaged or truncated archive is refused at
// once and a later look-up cannot fail half-way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LntZipWriter {
public:
    explicit LntZipWriter(std::string path);
    ~LntZipWriter();  // not finished: the temporary file is removed
    LntZipWriter(const LntZipWriter&) = delete;
    LntZipWriter& operator=(const LntZipWriter&) = delete;

    bool isOpen() const { return zip_ != nullptr; }
    bool addEntry(const std::string& name, const std::vector<uint8_t>& bytes);
    bool addEntry(const std::string& name, const std::string& text);
    // Closes the archive and puts it in place; NO when anything failed.
    bool finish();
    const std::string& error() const { return error_; }

private:
    bool addBytes(const std::string& name, const void* data, size_t size);
    // One entry as it goes in the archive, `count` bytes at `bytes`: the raw deflate stream of the
    // entry's `size` bytes, or (not `deflated`) those bytes stored as they are; `crc` is theirs.
    bool addRaw(const std::string& name, bool deflated, const void* bytes, size_t count, size_t size, uint32_t crc);
    void discard();

    std::string path_, tempPath_;
    void* zip_ = nullptr;
    uint64_t unpacked_ = 0, packed_ = 0;  // of the entries written, in their order
    bool failed_ = false;
    std::string error_;
};

class LntZipReader {
public:
    // Bounds a hostile archive cannot pass.
    static constexpr size_t kMaxEntries = 100000;
    static constexpr uint64_t kMaxEntryBytes = 256ull << 20;
    static constexpr uint64_t kMaxTotalBytes = 1024ull << 20;

    // The largest archive file read: every entry stored uncompressed, with room for headers.
    static constexpr uint64_t kMaxFileBytes = kMaxTotalBytes + (64ull << 20);

    // What entries may unpack to, by the packed bytes they took from the file: 16 MB, and 64
    // times the packed bytes past that. Deflate packs a run of one byte about 1,000 to 1; the
    // program's documents pack about 25 to 1 (identifiers and numbers differ from record to
    // record) and its images hardly at all. 64 leaves them more than twice that room while a
    // file of 1 MB unpacks to no more than 80 MB. The reader keeps the bound as it unpacks, after
    // every piece, against the packed bytes taken from the file so far (whatever the entry
    // directory claims): for each entry alone (within kMaxEntryBytes), and for the entries read so
    // far together, in their order (within kMaxTotalBytes). So a file of F bytes unpacks to at
    // most 16 MB + 64 F, and one of runs of a byte is refused after about 20 MB, however many
    // entries it holds. The writer keeps both on every prefix (an entry that would pass either is
    // stored as it is), so every file the program writes reads again.
    static constexpr uint64_t kUnpackAllowance = 16ull << 20;
    static constexpr uint64_t kUnpackRatio = 64;
    static constexpr uint64_t unpackBound(uint64_t packed) {
        return kUnpackAllowance + kUnpackRatio * std::min(packed, kMaxFileBytes);
    }

    // What open() hands of one entry as it streams, before any entry is read whole: `piece`
    // gets the entry of that name (the first one, as open() keeps) in pieces, and answers
    // false to refuse the archive there.
    struct Look {
        std::string entry;
        std::function<bool(std::string_view)> piece;
    };

    // Reads the archive at `path` (only a regular file, at most kMaxFileBytes, opened once):
    // the look's entry, streamed to it holding none of it, then every entry whole, within the
    // bounds above as they unpack (an entry whose directory declares more than the bound of its
    // packed size, counted up to the file's size, is not unpacked at all). On failure `error()`
    // says why ("refused" when the look refused, "entry too large: NAME" past a bound) and no
    // entry is held. `keepGoing`,
    // when given, is asked between pieces: false stops the reading (a failure).
    bool open(const std::string& path, const std::function<bool()>& keepGoing = {}, const Look* look = nullptr);
    const std::string& error() const { return error_; }
    // The bytes of the entry of that name, or nothing.
    const std::vector<uint8_t>* entry(const std::string& name) const;
    size_t entryCount() const { return entries_.size(); }

private:
    std::map<std::string, std::vector<uint8_t>> entries_;
    std::string error_;
};
