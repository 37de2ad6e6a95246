#pragma once
// A work resource (a person, a piece of equipment or a company) and the class-wide registry
// of them, loaded from kiv_work_resource on first use (core/RegistryEntry.h: the invariants
// every registry keeps).
//
// Invariants of its own: calendar and exception changes mark the entry dirty and pending an
// update without a new timestamp.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/RegistryEntry.h"

class kivCalendar;
class kivCalendarException;

class kivWorkResource : public RegistryEntry<kivWorkResource> {
public:
    using ExceptionList = std::vector<std::shared_ptr<kivCalendarException>>;

    kivWorkResource();
    ~kivWorkResource() override;

    // ---- registry ----
    static const List& workResources() { return entries(); }
    static void loadWorkResources() { loadEntries(); }
    // The row's columns: their names, binds and reads (core/RowTable.h).
    static const rowtable::Table<kivWorkResource>& rowTable();
    static std::shared_ptr<kivWorkResource> workResourceByID(uint64_t id) { return entryByID(id); }
    // `mode` a RegistryMatch; exact comparison.
    static std::shared_ptr<kivWorkResource> workResourceByString(const OptString& text, int32_t mode);
    static std::shared_ptr<kivWorkResource> equalResource(const std::shared_ptr<kivWorkResource>& other);
    static void addWorkResource(const std::shared_ptr<kivWorkResource>& r) { addEntry(r); }
    static void deleteWorkResource(const std::shared_ptr<kivWorkResource>& r) {
        deleteEntry(r, &kivWorkResource::deleteResource);
    }
    static void saveResources() { saveEntries(); }
    static std::string workResourceTypeName(int32_t type) { return typeName(type); }
    static std::optional<PathSet> objectPathListForResource(uint64_t id, std::optional<PathSet> set = std::nullopt);
    static void deleteWorkResourceUsage(uint64_t id);

    // ---- the entry ----
    void save();
    void deleteResource();
    void updateFrom(const kivWorkResource& other);
    void updateObjects();
    std::string shortestName() const;

    // ---- calendar of a resource (used by the calendar registry) ----
    uint64_t calendarID() const { return calendarID_; }
    void setCalendarID(uint64_t v) { calendarID_ = v; }
    std::shared_ptr<kivCalendar> calendar();
    void setCalendar(const std::shared_ptr<kivCalendar>& calendar);
    std::shared_ptr<kivCalendar> activeCalendar();
    void setActiveCalendar(const std::shared_ptr<kivCalendar>& calendar) { activeCalendar_ = calendar; }
    const std::optional<ExceptionList>& exceptions() const { return exceptions_; }
    void setExceptions(const std::optional<ExceptionList>& list) { exceptions_ = list; }
    void addException(const std::shared_ptr<kivCalendarException>& e);
    void removeException(const std::shared_ptr<kivCalendarException>& e);

    // ---- colour (edited by the colour screens) ----
    double colorRed() const { return colorRed_; }
    void setColorRed(double v) { colorRed_ = v; }
    double colorGreen() const { return colorGreen_; }
    void setColorGreen(double v) { colorGreen_ = v; }
    double colorBlue() const { return colorBlue_; }
    void setColorBlue(double v) { colorBlue_ = v; }
    double colorAlpha() const { return colorAlpha_; }
    void setColorAlpha(double v) { colorAlpha_ = v; }
    double maxColorAlpha() const { return 1.0; }
    void colorChanged();

    // ---- signs ----
    void drawSignInRect(const platform::Rect& r, platform::gfx::Context& ctx) const;
    static void drawManSignInRect(const platform::Rect& r, platform::gfx::Context& ctx);
    static void drawEquipmentSignInRect(const platform::Rect& r, platform::gfx::Context& ctx);
    static void drawCompanySignInRect(const platform::Rect& r, platform::gfx::Context& ctx);

    // ---- archive ----
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;

    // ---- plain accessors ----
    int32_t resourceType() const { return resourceType_; }
    void setResourceType(int32_t v) { resourceType_ = v; }
    int64_t flags() const { return 0; }
    void setFlags(int64_t) {}
    const OptString& eMail() const { return eMail_; }
    void setEMail(const OptString& v) { eMail_ = v; }
    const OptString& addressBookPersonStringID() const { return addressBookPersonStringID_; }
    void setAddressBookPersonStringID(const OptString& v) { addressBookPersonStringID_ = v; }
    int32_t addressBookPersonID() const { return addressBookPersonID_; }
    void setAddressBookPersonID(int32_t v) { addressBookPersonID_ = v; }

private:
    // The exception list as a keyed archive whose root is the list; nothing for none.
    std::optional<std::vector<uint8_t>> exceptionsData() const;
    static std::optional<ExceptionList> exceptionsFromData(const std::vector<uint8_t>& data);
    // Exceptions of an archive record (the list itself under the key).
    static std::optional<ExceptionList> decodeExceptions(platform::KeyedUnarchiver& coder, const std::string& key);
    void encodeExceptions(platform::KeyedArchiver& coder, const std::string& key) const;

    int32_t resourceType_ = 0;
    OptString eMail_;
    uint64_t calendarID_ = 0;
    std::shared_ptr<kivCalendar> calendar_;
    std::optional<ExceptionList> exceptions_;
    std::shared_ptr<kivCalendar> activeCalendar_;
    double colorRed_ = 0.4, colorGreen_ = 0.4, colorBlue_ = 0.8, colorAlpha_ = 0;
    OptString addressBookPersonStringID_;
    int32_t addressBookPersonID_ = -1;
};

template <>
const RegistryKind RegistryEntry<kivWorkResource>::kKind;
