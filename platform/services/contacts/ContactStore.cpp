#include "platform/services/contacts/ContactStore.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <tuple>

#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/Paths.h"
#include "platform/foundation/log/Log.h"
#include "platform/services/ServiceChoice.h"
#include "platform/services/contacts/VCard.h"

namespace fs = std::filesystem;

namespace platform::services {
namespace {

ServiceChoice<ContactStore>& choice() {
    static ServiceChoice<ContactStore> c("ContactStore", [] { return std::make_shared<ContactStore>(); });
    return c;
}

// identifier <-> record number, kept as "number<TAB>identifier" lines.
std::mutex& recordMutex() {
    static std::mutex m;
    return m;
}

std::string recordFile() { return (fs::path(Paths::configFolder()) / "ContactRecordIDs.txt").string(); }

std::map<std::string, std::int32_t> readRecords() {
    std::map<std::string, std::int32_t> records;
    auto bytes = FileManager::contents(recordFile());
    if (!bytes) return records;
    std::istringstream in(std::string(bytes.value->begin(), bytes.value->end()));
    for (std::string line; std::getline(in, line);) {
        auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        try {
            long number = std::stol(line.substr(0, tab));
            if (number > 0 && number <= INT32_MAX) records[line.substr(tab + 1)] = static_cast<std::int32_t>(number);
        } catch (const std::exception&) {
            // A damaged line loses only its own link.
        }
    }
    return records;
}

// Gives every identifier its number, adding new ones above all given so far.
void assignRecords(std::vector<Contact>& contacts) {
    std::lock_guard<std::mutex> lock(recordMutex());
    auto records = readRecords();
    std::int32_t next = 1;
    for (const auto& [id, number] : records) next = std::max(next, number + 1);
    bool added = false;
    for (auto& c : contacts) {
        auto it = records.find(c.identifier);
        if (it == records.end() && next > 0) {
            it = records.emplace(c.identifier, next++).first;
            added = true;
        }
        c.recordID = it == records.end() ? kNoContactRecord : it->second;
    }
    if (!added) return;
    std::string text;
    for (const auto& [id, number] : records) text += std::to_string(number) + "\t" + id + "\n";
    if (auto written = AtomicFile::write(recordFile(), text); !written) log::error("Contacts: " + written.error);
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
        auto bytes = FileManager::contents(p.string());
        if (!bytes) {
            log::warning("Contacts: " + bytes.error);
            continue;
        }
        auto parsed = parseVCards(std::string_view(reinterpret_cast<const char*>(bytes.value->data()), bytes.value->size()));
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
