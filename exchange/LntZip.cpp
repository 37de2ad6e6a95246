#include "exchange/LntZip.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/foundation/files/OutsideFile.h"
#include "platform/foundation/time/Clock.h"

namespace lntzip {

constexpr int kCompressionLevel = 9;
constexpr const char* kTempSuffix = ".partial";

zip_fileinfo entryInfo() {
    zip_fileinfo info{};
    const std::time_t now = static_cast<std::time_t>(platform::Clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    return info;
}

}  // namespace lntzip

LntZipWriter::LntZipWriter(std::string path) : path_(std::move(path)), tempPath_(path_ + lntzip::kTempSuffix) {
    std::error_code ec;
    std::filesystem::remove(tempPath_, ec);
    zip_ = zipOpen64(tempPath_.c_str(), APPEND_STATUS_CREATE);
    if (zip_ == nullptr) error_ = "cannot create " + path_;
}

LntZipWriter::~LntZipWriter() { discard(); }

void LntZipWriter::discard() {
    if (zip_ != nullptr) {
        zipClose(static_cast<zipFile>(zip_), nullptr);
        zip_ = nullptr;
    }
    std::error_code ec;
    std::filesystem::remove(tempPath_, ec);
}

bool LntZipWriter::addEntry(const std::string& name, const std::vector<uint8_t>& bytes) {
    return addBytes(name, bytes.data(), bytes.size());
}

bool LntZipWriter::addEntry(const std::string& name, const std::string& text) {
    return addBytes(name, text.data(), text.size());
}

namespace lntzip {

constexpr int kMemoryLevel = 8;          // zlib's default, as minizip deflates
constexpr size_t kDeflatePiece = 1u << 20;
constexpr size_t kWritePiece = 1u << 30;  // minizip takes an unsigned count

enum class Packing { Deflated, Stored, Failed };

// The raw deflate stream of `size` bytes at `data` into `packed`, the archive's earlier entries
// having unpacked to `unpackedBefore` bytes from `packedBefore`; Stored when a prefix of the
// bytes would pass the reader's bound (LntZipReader::unpackBound) of the stream before it, for
// the entry alone or for the archive so far (the entry is then stored as it is). Before each
// piece goes in, the bytes taken so far and that piece must be within the bound of the stream
// written so far: the reader, to have unpacked any byte of the piece, has read more of the
// stream than that, so it finds the entry within its bounds wherever it looks. An entry or
// archive past what the reader takes at all (kMaxEntryBytes, kMaxTotalBytes) is deflated.
Packing deflateWithinBound(const void* data, size_t size, uint64_t unpackedBefore, uint64_t packedBefore,
                           std::vector<uint8_t>& packed) {
    z_stream z{};
    if (deflateInit2(&z, kCompressionLevel, Z_DEFLATED, -MAX_WBITS, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return Packing::Failed;
    const bool entryRead = size <= LntZipReader::kMaxEntryBytes;
    const bool archiveRead = unpackedBefore + size <= LntZipReader::kMaxTotalBytes;
    const auto* in = static_cast<const Bytef*>(data);
    std::vector<Bytef> out(1u << 16);
    size_t fed = 0;
    Packing result = Packing::Deflated;
    for (bool finished = false; !finished && result == Packing::Deflated;) {
        const size_t piece = std::min(size - fed, kDeflatePiece);
        if ((entryRead && fed + piece > LntZipReader::unpackBound(packed.size())) ||
            (archiveRead && unpackedBefore + fed + piece > LntZipReader::unpackBound(packedBefore + packed.size()))) {
            result = Packing::Stored;
            break;
        }
        z.next_in = const_cast<Bytef*>(in + fed);
        z.avail_in = static_cast<uInt>(piece);
        fed += piece;
        const int flush = fed == size ? Z_FINISH : Z_NO_FLUSH;
        int step = Z_OK;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            step = deflate(&z, flush);
            if (step == Z_STREAM_ERROR) result = Packing::Failed;
            packed.insert(packed.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (result == Packing::Deflated && (z.avail_out == 0 || (flush == Z_FINISH && step != Z_STREAM_END)));
        finished = step == Z_STREAM_END;
    }
    deflateEnd(&z);
    if (result != Packing::Deflated) packed.clear();
    return result;
}

uint32_t crcOf(const void* data, size_t size) {
    return static_cast<uint32_t>(crc32_z(0, static_cast<const Bytef*>(data), size));
}

// Writes `size` bytes to the entry minizip has open, in the pieces it takes.
bool writeAll(zipFile zf, const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    for (size_t left = size; left > 0;) {
        const unsigned piece = static_cast<unsigned>(std::min(left, kWritePiece));
        if (zipWriteInFileInZip(zf, p, piece) != ZIP_OK) return false;
        p += piece;
        left -= piece;
    }
    return true;
}

}  // namespace lntzip

bool LntZipWriter::addBytes(const std::string& name, const void* data, size_t size) {
    if (zip_ == nullptr || failed_) return false;
    std::vector<uint8_t> packed;
    const lntzip::Packing packing = lntzip::deflateWithinBound(data, size, unpacked_, packed_, packed);
    const bool deflated = packing == lntzip::Packing::Deflated;
    const void* bytes = deflated ? static_cast<const void*>(packed.data()) : data;
    const size_t count = deflated ? packed.size() : size;
    if (packing == lntzip::Packing::Failed || !addRaw(name, deflated, bytes, count, size, lntzip::crcOf(data, size))) {
        failed_ = true;
        if (error_.empty()) error_ = "cannot write " + name;
        return false;
    }
    unpacked_ += size;
    packed_ += count;
    return true;
}

bool LntZipWriter::addRaw(const std::string& name, bool deflated, const void* bytes, size_t count, size_t size,
                          uint32_t crc) {
    auto* zf = static_cast<zipFile>(zip_);
    const zip_fileinfo info = lntzip::entryInfo();
    const int zip64 = size >= 0xffffffffu ? 1 : 0;
    const int method = deflated ? Z_DEFLATED : 0;
    const int level = deflated ? lntzip::kCompressionLevel : 0;
    if (zipOpenNewFileInZip2_64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 1, zip64) !=
        ZIP_OK) {
        error_ = "cannot add " + name;
        return false;
    }
    const bool written = lntzip::writeAll(zf, bytes, count);
    return zipCloseFileInZipRaw64(zf, size, crc) == ZIP_OK && written;
}

bool LntZipWriter::finish() {
    if (zip_ == nullptr || failed_) {
        discard();
        return false;
    }
    const int closed = zipClose(static_cast<zipFile>(zip_), nullptr);
    zip_ = nullptr;
    if (closed != ZIP_OK) {
        error_ = "cannot close " + path_;
        discard();
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(tempPath_, path_, ec);
    if (ec) {
        error_ = "cannot write " + path_ + ": " + ec.message();
        discard();
        return false;
    }
    return true;
}

// minizip's file functions, but the archive is the one OutsideFile opened and checked: minizip
// gets its own descriptor to that file, never the path to open again.
voidpf ZCALLBACK openChecked(voidpf opaque, const void*, int) {
    const int fd = ::dup(static_cast<platform::OutsideFile*>(opaque)->descriptor());
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) ::close(fd);
    return f;
}

// The archive at `path` opened for minizip (only a regular file within the bound: minizip reads
// its own descriptor to it), with the file's size; nullptr with `error` set when it cannot be.
namespace lntzip {

constexpr size_t kLookPiece = 1u << 16;
constexpr size_t kReadPiece = 1u << 20;

unzFile openArchive(const std::string& path, uint64_t& fileSize, std::string& error) {
    platform::OutsideFile file = platform::OutsideFile::open(path, LntZipReader::kMaxFileBytes);
    if (!file) {
        error = file.error();
        return nullptr;
    }
    fileSize = file.size();
    zlib_filefunc64_def functions{};
    fill_fopen64_filefunc(&functions);
    functions.zopen64_file = openChecked;
    functions.opaque = &file;
    unzFile uf = unzOpen2_64(path.c_str(), &functions);
    if (uf == nullptr) error = "not a zip archive";
    return uf;
}

// What the entries read so far unpacked to and took from the file.
struct Tally {
    uint64_t unpacked = 0, packed = 0;
};

// The entry minizip has open, unpacked within its bounds (LntZipReader::unpackBound): after every
// piece, what it unpacked is within the bound of the packed bytes minizip has taken from the file
// (its place in the entry, which runs ahead of the inflater by at most one read of 16 KB), and,
// with the archive's earlier entries (`before`), within the bound of all their packed bytes. So
// the bounds hold whatever the directory claims the entry's packed size is.
class Unpacking {
public:
    Unpacking(unzFile uf, const Tally* before) : uf_(uf), before_(before), start_(unzGetCurrentFileZStreamPos64(uf)) {}

    // Up to `size` bytes into `into`: their count, 0 at the entry's end, less than 0 when the
    // entry is damaged or past a bound (pastBound()).
    int read(void* into, size_t size) {
        const int n = unzReadCurrentFile(uf_, into, static_cast<unsigned>(size));
        if (n <= 0) return n;
        unpacked_ += static_cast<uint64_t>(n);
        const uint64_t taken = packed();
        pastBound_ = unpacked_ > std::min(LntZipReader::kMaxEntryBytes, LntZipReader::unpackBound(taken)) ||
                     (before_ != nullptr &&
                      before_->unpacked + unpacked_ >
                          std::min(LntZipReader::kMaxTotalBytes, LntZipReader::unpackBound(before_->packed + taken)));
        return pastBound_ ? -1 : n;
    }
    bool pastBound() const { return pastBound_; }
    // The packed bytes minizip has taken from the file for the entry so far.
    uint64_t packed() const {
        const uint64_t at = unzGetCurrentFileZStreamPos64(uf_);
        return at > start_ ? at - start_ : 0;
    }

private:
    unzFile uf_;
    const Tally* before_;
    uint64_t start_;
    uint64_t unpacked_ = 0;
    bool pastBound_ = false;
};

// Hands the look's entry to it in pieces; why the archive is not read further, empty when it is.
std::string stream(unzFile uf, const LntZipReader::Look& look, const std::function<bool()>& keepGoing) {
    // Case-sensitive, from the first entry: the one open() keeps of a repeated name.
    if (unzLocateFile(uf, look.entry.c_str(), 1) != UNZ_OK) return {};  // no such entry: nothing to hand
    if (unzOpenCurrentFile(uf) != UNZ_OK) return "cannot open entry " + look.entry;
    Unpacking entry(uf, nullptr);
    std::vector<char> buffer(kLookPiece);
    std::string failure;
    for (;;) {
        if (keepGoing && !keepGoing()) {
            failure = "stopped";
            break;
        }
        const int n = entry.read(buffer.data(), buffer.size());
        if (n < 0) {
            failure = (entry.pastBound() ? "entry too large: " : "damaged entry ") + look.entry;
            break;
        }
        if (n == 0) break;
        if (!look.piece(std::string_view(buffer.data(), static_cast<size_t>(n)))) {
            failure = "refused";
            break;
        }
    }
    unzCloseCurrentFile(uf);
    return failure;
}

}  // namespace lntzip

bool LntZipReader::open(const std::string& path, const std::function<bool()>& keepGoing, const Look* look) {
    entries_.clear();
    error_.clear();
    uint64_t fileSize = 0;
    unzFile uf = lntzip::openArchive(path, fileSize, error_);
    if (uf == nullptr) return false;
    if (look) {
        if (std::string refused = lntzip::stream(uf, *look, keepGoing); !refused.empty()) {
            unzClose(uf);
            error_ = refused;
            return false;
        }
    }
    std::map<std::string, std::vector<uint8_t>> read;
    lntzip::Tally tally;
    std::string failure;
    int step = unzGoToFirstFile(uf);
    while (step == UNZ_OK && failure.empty()) {
        if (keepGoing && !keepGoing()) {
            failure = "stopped";
            break;
        }
        unz_file_info64 info{};
        char name[1024];
        if (unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            failure = "damaged entry directory";
            break;
        }
        name[sizeof name - 1] = '\0';
        if (read.size() >= kMaxEntries) {
            failure = "too many entries";
            break;
        }
        // The declared size is believed no further than the bound of the packed size, which the
        // file's own size bounds in turn.
        if (info.uncompressed_size > std::min(kMaxEntryBytes, unpackBound(std::min<uint64_t>(info.compressed_size, fileSize))) ||
            tally.unpacked + info.uncompressed_size > kMaxTotalBytes) {
            failure = std::string("entry too large: ") + name;
            break;
        }
        if (unzOpenCurrentFile(uf) != UNZ_OK) {
            failure = std::string("cannot open entry ") + name;
            break;
        }
        lntzip::Unpacking entry(uf, &tally);
        // One byte more than declared shows an entry that is longer than its directory says. The
        // room is reserved, not touched: memory follows what is unpacked.
        const size_t wanted = static_cast<size_t>(info.uncompressed_size) + 1;
        std::vector<uint8_t> bytes;
        bytes.reserve(wanted);
        int n = 0;
        while (bytes.size() < wanted && (!keepGoing || keepGoing())) {
            const size_t got = bytes.size();
            bytes.resize(got + std::min(wanted - got, lntzip::kReadPiece));
            n = entry.read(bytes.data() + got, bytes.size() - got);
            bytes.resize(got + static_cast<size_t>(std::max(n, 0)));
            if (n <= 0) break;
        }
        const uint64_t taken = entry.packed();  // asked before the entry closes
        const int closed = unzCloseCurrentFile(uf);
        if (keepGoing && !keepGoing()) {
            failure = "stopped";
            break;
        }
        if (entry.pastBound()) {
            failure = std::string("entry too large: ") + name;
            break;
        }
        const size_t got = bytes.size();
        if (n < 0 || got != info.uncompressed_size || closed != UNZ_OK) {
            failure = std::string("damaged entry ") + name;
            break;
        }
        tally.unpacked += got;
        tally.packed += taken;
        read.emplace(name, std::move(bytes));  // a repeated name keeps the first entry
        step = unzGoToNextFile(uf);
    }
    if (failure.empty() && step != UNZ_END_OF_LIST_OF_FILE) failure = "damaged entry directory";
    unzClose(uf);
    if (!failure.empty()) {
        error_ = failure;
        return false;
    }
    entries_ = std::move(read);
    return true;
}

const std::vector<uint8_t>* LntZipReader::entry(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}
