#include "exchange/LntZip.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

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

bool LntZipWriter::addBytes(const std::string& name, const void* data, size_t size) {
    if (zip_ == nullptr || failed_) return false;
    auto* zf = static_cast<zipFile>(zip_);
    const zip_fileinfo info = lntzip::entryInfo();
    const int zip64 = size >= 0xffffffffu ? 1 : 0;
    if (zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              lntzip::kCompressionLevel, zip64) != ZIP_OK) {
        failed_ = true;
        error_ = "cannot add " + name;
        return false;
    }
    // Written in pieces: the library takes an unsigned count.
    const auto* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    while (ok && left > 0) {
        const unsigned piece = static_cast<unsigned>(std::min<size_t>(left, 1u << 30));
        ok = zipWriteInFileInZip(zf, p, piece) == ZIP_OK;
        p += piece;
        left -= piece;
    }
    ok = zipCloseFileInZip(zf) == ZIP_OK && ok;
    if (!ok) {
        failed_ = true;
        error_ = "cannot write " + name;
    }
    return ok;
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
// its own descriptor to it); nullptr with `error` set when it cannot be.
namespace lntzip {

constexpr size_t kLookPiece = 1u << 16;
unzFile openArchive(const std::string& path, std::string& error) {
    platform::OutsideFile file = platform::OutsideFile::open(path, LntZipReader::kMaxFileBytes);
    if (!file) {
        error = file.error();
        return nullptr;
    }
    zlib_filefunc64_def functions{};
    fill_fopen64_filefunc(&functions);
    functions.zopen64_file = openChecked;
    functions.opaque = &file;
    unzFile uf = unzOpen2_64(path.c_str(), &functions);
    if (uf == nullptr) error = "not a zip archive";
    return uf;
}

// Hands the look's entry to it in pieces; why the archive is not read further, empty when it is.
std::string stream(unzFile uf, const LntZipReader::Look& look, const std::function<bool()>& keepGoing) {
    // Case-sensitive, from the first entry: the one open() keeps of a repeated name.
    if (unzLocateFile(uf, look.entry.c_str(), 1) != UNZ_OK) return {};  // no such entry: nothing to hand
    if (unzOpenCurrentFile(uf) != UNZ_OK) return "cannot open entry " + look.entry;
    std::vector<char> buffer(kLookPiece);
    std::string failure;
    uint64_t total = 0;
    for (;;) {
        if (keepGoing && !keepGoing()) {
            failure = "stopped";
            break;
        }
        const int n = unzReadCurrentFile(uf, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            failure = "damaged entry " + look.entry;
            break;
        }
        total += static_cast<uint64_t>(n);
        if (n == 0) break;
        if (total > LntZipReader::kMaxEntryBytes) {
            failure = "entry too large: " + look.entry;
            break;
        }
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
    unzFile uf = lntzip::openArchive(path, error_);
    if (uf == nullptr) return false;
    if (look) {
        if (std::string refused = lntzip::stream(uf, *look, keepGoing); !refused.empty()) {
            unzClose(uf);
            error_ = refused;
            return false;
        }
    }
    std::map<std::string, std::vector<uint8_t>> read;
    uint64_t total = 0;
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
        if (info.uncompressed_size > kMaxEntryBytes || total + info.uncompressed_size > kMaxTotalBytes) {
            failure = std::string("entry too large: ") + name;
            break;
        }
        if (unzOpenCurrentFile(uf) != UNZ_OK) {
            failure = std::string("cannot open entry ") + name;
            break;
        }
        // One byte more than declared shows an entry that is longer than its directory says.
        std::vector<uint8_t> bytes(static_cast<size_t>(info.uncompressed_size) + 1);
        size_t got = 0;
        int n = 0;
        while (got < bytes.size() && (!keepGoing || keepGoing()) &&
               (n = unzReadCurrentFile(uf, bytes.data() + got, static_cast<unsigned>(std::min<size_t>(
                                                                    bytes.size() - got, 1u << 20)))) > 0) {
            got += static_cast<size_t>(n);
        }
        const int closed = unzCloseCurrentFile(uf);
        if (keepGoing && !keepGoing()) {
            failure = "stopped";
            break;
        }
        if (n < 0 || got != info.uncompressed_size || closed != UNZ_OK) {
            failure = std::string("damaged entry ") + name;
            break;
        }
        bytes.resize(got);
        total += got;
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
