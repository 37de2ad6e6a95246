#include "platform/services/contacts/ContactStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <tuple>

#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/log/Log.h"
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

constexpr std::size_t kContactReadPiece = 64 * 1024;

std::mutex& recordMutex() {
    static std::mutex m;
    return m;
}

std::string recordFile() { return (fs::path(Paths::configFolder()) / "ContactRecordIDs.txt").string(); }

// Gives every identifier its number, adding new ones above all given so far.
void assignRecords(std::vector<Contact>& contacts) {
    std::lock_guard<std::mutex> lock(recordMutex());
    const std::string file = recordFile();
    ContactRecords records;
    if (auto bytes = FileManager::contents(file))
        records = ContactRecords::parse(std::string_view(reinterpret_cast<const char*>(bytes.value->data()), bytes.value->size()));
    for (const auto& problem : records.problems) log::warning("Contacts: " + file + ", " + problem + "; skipped.");
    bool added = false;
    for (auto& c : contacts) c.recordID = records.numberFor(c.identifier, added);
    if (!added && !records.needsRewrite) return;
    if (auto written = AtomicFile::write(file, records.text()); !written) log::error("Contacts: " + written.error);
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
        // In pieces: a card file (a large photo in it) is never held whole.
        std::ifstream in(p, std::ios::binary);
        if (!in) {
            log::warning("Contacts: " + p.string() + " could not be read.");
            continue;
        }
        VCardReader reader;
        std::vector<char> piece(kContactReadPiece);
        while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0)
            reader.feed(std::string_view(piece.data(), static_cast<std::size_t>(in.gcount())));
        if (in.bad()) {
            log::warning("Contacts: " + p.string() + " could not be read.");
            continue;
        }
        auto parsed = reader.finish();
        for (auto& c : parsed.contacts) c.cardFile = p.string();
        for (const auto& problem : parsed.problems) log::warning("Contacts " + p.filename().string() + ": " + problem);
        int index = 0;
        for (auto& c : parsed.contacts) {
            ++index;
            // A card without an identifier is known by its place in its file.
            if (c.identifier.empty()) c.identifier = p.filename().string() + "#" + std::to_string(index);
            all.push_back(std::move(c));
        }
    }
    assignRecords(all);
    // A card without a family name sorts by its given name (or its organisation).
    auto key = [](const Contact& c) {
        const std::string& first = !c.familyName.empty() ? c.familyName : !c.givenName.empty() ? c.givenName : c.organizationName;
        return std::tie(first, c.givenName, c.middleName);
    };
    std::stable_sort(all.begin(), all.end(), [&](const Contact& a, const Contact& b) { return key(a) < key(b); });
    return all;
}

std::optional<Contact> ContactStore::contactWithIdentifier(const std::string& identifier) {
    for (auto& c : contacts())
        if (c.identifier == identifier) return c;
    return std::nullopt;
}

std::optional<Contact> ContactStore::contactWithRecordID(std::int32_t recordID) {
    if (recordID <= 0) return std::nullopt;
    for (auto& c : contacts())
        if (c.recordID == recordID) return c;
    return std::nullopt;
}

std::shared_ptr<ContactStore> ContactStore::make() { return choice().make(); }
void ContactStore::setFactory(Factory factory) { choice().setFactory(std::move(factory)); }

}  // namespace platform::services
