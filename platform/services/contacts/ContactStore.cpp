#include "platform/services/contacts/ContactStore.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <memory>

#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/OutsideFile.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/time/Locale.h"
#include "platform/services/ServiceChoice.h"
#include "platform/services/contacts/ContactRecords.h"
#include "platform/services/contacts/VCard.h"

namespace fs = std::filesystem;

namespace platform::services {
namespace {

ServiceChoice<ContactStore>& choice() {
    static ServiceChoice<ContactStore> c("ContactStore", [] { return std::make_shared<ContactStore>(); });
    return c;
}

// The most of one card file that is read. The contacts are read where a screen asks for them,
// on the main thread, so the bound keeps that short (a tenth of a second): an address book of
// hundreds of cards with their photos fits; a larger file (or a sparse one) is left out with a
// warning.
constexpr std::uint64_t kMaxCardFileBytes = std::uint64_t{16} << 20;

std::mutex& recordMutex() {
    static std::mutex m;
    return m;
}

// The record numbers' file is ours, but it lies in the user's folder: it is read as an outside
// file, bounded before it is read. Its lines are some tens of bytes a contact.
constexpr std::uint64_t kMaxRecordFileBytes = std::uint64_t{16} << 20;

std::string recordFile() { return (fs::path(Paths::configFolder()) / "ContactRecordIDs.txt").string(); }

// Gives every identifier its number, adding new ones above all given so far.
void assignRecords(std::vector<Contact>& contacts) {
    std::lock_guard<std::mutex> lock(recordMutex());
    const std::string file = recordFile();
    ContactRecords records;
    OutsideFile in = OutsideFile::open(file, kMaxRecordFileBytes);
    std::string text;
    if (auto read = in.readAll(text)) {
        records = ContactRecords::parse(text);
    } else if (in.refusal() != OutsideFile::Refusal::Missing) {
        // Numbers given afresh could hand a contact the number another had, and a stored link
        // would then name someone else: none are given, and the file stays as it is.
        log::warning("Contacts: " + read.error + " The contacts have no record numbers while it cannot be read.");
        return;
    }
    for (const auto& problem : records.problems) log::warning("Contacts: " + file + ", " + problem + "; skipped.");
    bool added = false;
    for (auto& c : contacts) c.recordID = records.numberFor(c.identifier, added);
    if (!added && !records.needsRewrite) return;
    if (auto written = AtomicFile::write(file, records.text()); !written) log::error("Contacts: " + written.error);
}

// What a card without a UID holds that tells it from others: its name and first e-mail
// address. It stays the same wherever the card moves in its file; an edit of either makes it
// another card (the old link is then missing, never someone else).
std::string identityOf(const Contact& c) {
    std::string id = "card:" + c.fullName();
    if (!c.organizationName.empty()) id += " / " + c.organizationName;
    if (!c.emailAddresses.empty()) id += " <" + c.emailAddresses.front() + ">";
    return id;
}

// Orders contacts as the user's language does (ICU collation for the current locale): by
// family name (given name, else organisation, when there is none), given and middle name.
void sortByName(std::vector<Contact>& all) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, void (*)(UCollator*)> collator(ucol_open(currentLocaleIdentifier().c_str(), &status),
                                                              ucol_close);
    if (U_FAILURE(status)) collator.reset();
    auto compare = [&](const std::string& a, const std::string& b) {
        if (!collator) return a.compare(b);
        UErrorCode e = U_ZERO_ERROR;
        const UCollationResult r = ucol_strcollUTF8(collator.get(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                    static_cast<int32_t>(b.size()), &e);
        return U_FAILURE(e) ? a.compare(b) : static_cast<int>(r);
    };
    auto first = [](const Contact& c) -> const std::string& {
        return !c.familyName.empty() ? c.familyName : !c.givenName.empty() ? c.givenName : c.organizationName;
    };
    std::stable_sort(all.begin(), all.end(), [&](const Contact& a, const Contact& b) {
        if (int r = compare(first(a), first(b))) return r < 0;
        if (int r = compare(a.givenName, b.givenName)) return r < 0;
        return compare(a.middleName, b.middleName) < 0;
    });
}

void reportMissing(const std::string& which) {
    log::warning("Contacts: no card is " + which + " any more (removed, or its UID, name or e-mail changed).");
}

}  // namespace

ContactStore::ContactStore(std::string folder) : folder_(std::move(folder)) {}

std::string ContactStore::folder() const {
    if (!folder_.empty()) return folder_;
    auto chosen = UserDefaults::standard().stringForKey(kContactsFolderKey);
    if (chosen && !chosen->empty()) return *chosen;
    return (fs::path(Paths::dataFolder()) / "Contacts").string();
}

std::vector<Contact> ContactStore::contacts() {
    std::vector<Contact> all;
    std::string dir = folder();
    auto entries = FileManager::contentsOfDirectory(dir);
    if (!entries) return all;
    for (const auto& e : *entries.value) {
        fs::path p = fs::path(dir) / e.name;
        std::string ext = p.extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (e.isDirectory || ext != ".vcf") continue;
        // In pieces: a card file (a large photo in it) is never held whole. Only a regular file
        // is read: a FIFO or a device in the folder would never end.
        OutsideFile file = OutsideFile::open(p.string(), kMaxCardFileBytes);
        VCardReader reader;
        FileStatus read = file.read([&](std::string_view piece) { reader.feed(piece); });
        if (!read) {
            log::warning("Contacts: " + read.error + " The cards in it are left out.");
            continue;
        }
        auto parsed = reader.finish();
        for (auto& c : parsed.contacts) c.cardFile = p.string();
        for (const auto& problem : parsed.problems) log::warning("Contacts " + log::quoted(p.filename().string()) + ": " + problem);
        for (auto& c : parsed.contacts) {
            // Never by its place in the file: a card inserted above it would take its link.
            if (c.identifier.empty()) c.identifier = identityOf(c);
            all.push_back(std::move(c));
        }
    }
    assignRecords(all);
    sortByName(all);
    return all;
}

std::optional<Contact> ContactStore::contactWithIdentifier(const std::string& identifier) {
    for (auto& c : contacts())
        if (c.identifier == identifier) return c;
    reportMissing("\"" + identifier + "\"");
    return std::nullopt;
}

std::optional<Contact> ContactStore::contactWithRecordID(std::int32_t recordID) {
    if (recordID <= 0) return std::nullopt;
    for (auto& c : contacts())
        if (c.recordID == recordID) return c;
    reportMissing("record " + std::to_string(recordID));
    return std::nullopt;
}

std::shared_ptr<ContactStore> ContactStore::make() { return choice().make(); }
void ContactStore::setFactory(Factory factory) { choice().setFactory(std::move(factory)); }

}  // namespace platform::services
