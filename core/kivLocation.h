#pragma once
// A location (a geographical place, an information location or a logical position) and the
// class-wide registry of them, loaded from kiv_location on first use (core/RegistryEntry.h: the
// invariants every registry keeps); role names and pictograms. A parent identifier is stored
// as it is; it is not looked up here.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/RegistryEntry.h"

class kivLocation : public RegistryEntry<kivLocation> {
public:
    // Role bits (of a location and of an allocation).
    enum Role : uint64_t {
        kWarehouse = 1,
        kWorkplace = 2,
        kHome = 4,
        kSource = 8,
        kDestination = 16,
        kLandmark = 32,
    };

    // ---- registry ----
    static const List& locations() { return entries(); }
    static void loadLocations() { loadEntries(); }
    // The row's columns: their names, binds and reads (core/RowTable.h).
    static const rowtable::Table<kivLocation>& rowTable();
    static std::shared_ptr<kivLocation> locationByID(uint64_t id) { return entryByID(id); }
    // `mode` a RegistryMatch; exact comparison.
    static std::shared_ptr<kivLocation> locationByString(const OptString& text, int32_t mode);
    static std::shared_ptr<kivLocation> equalLocation(const std::shared_ptr<kivLocation>& other);
    static void addLocation(const std::shared_ptr<kivLocation>& l) { addEntry(l); }
    static void deleteLocation(const std::shared_ptr<kivLocation>& l) {
        deleteEntry(l, static_cast<void (kivLocation::*)()>(&kivLocation::deleteLocation));
    }
    static void saveLocations() { saveEntries(); }
    static std::string locationTypeName(int32_t type) { return typeName(type); }
    static std::optional<PathSet> objectPathListForLocation(uint64_t id, std::optional<PathSet> set = std::nullopt);
    static void deleteLocationUsage(uint64_t id);

    // ---- roles ----
    static std::string locationRoleName(uint64_t mask);
    static std::string locationRolesList(uint64_t mask);
    static std::string locationRolesLetters(uint64_t mask);
    static int64_t locationRoleIconCount(uint64_t mask);
    // Draws one slot and returns the mask without the roles it drew.
    static uint64_t drawlocationRoleIcon(uint64_t mask, const platform::Rect& r, platform::gfx::Context& ctx);

    // ---- the entry ----
    void save() { saveRow(); }
    void deleteLocation();
    void updateFrom(const kivLocation& other);
    std::string shortestName() const;

    // ---- signs ----
    void drawSignInRect(const platform::Rect& r, platform::gfx::Context& ctx) const;
    static void drawGeographicalLocationSignInRect(const platform::Rect& r, platform::gfx::Context& ctx);
    static void drawInformationLocationSignInRect(const platform::Rect& r, platform::gfx::Context& ctx);
    static void drawLogicalLocationSignInRect(const platform::Rect& r, platform::gfx::Context& ctx);

    // ---- archive ----
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;

    // ---- plain accessors ----
    uint64_t kivParentLocationID() const { return kivParentLocationID_; }
    void setKivParentLocationID(uint64_t v) { kivParentLocationID_ = v; }
    int32_t locationType() const { return locationType_; }
    void setLocationType(int32_t v) { locationType_ = v; }
    uint64_t locationRoles() const { return locationRoles_; }
    void setLocationRoles(uint64_t v) { locationRoles_ = v; }
    int64_t flags() const { return flags_; }
    void setFlags(int64_t v) { flags_ = v; }
    const OptString& address() const { return address_; }
    void setAddress(const OptString& v) { address_ = v; }
    double latitude() const { return latitude_; }
    void setLatitude(double v) { latitude_ = v; }
    double longitude() const { return longitude_; }
    void setLongitude(double v) { longitude_ = v; }
    double accuracy() const { return accuracy_; }
    void setAccuracy(double v) { accuracy_ = v; }

private:
    uint64_t kivParentLocationID_ = 0;
    int32_t locationType_ = 0;
    uint64_t locationRoles_ = 0;
    int64_t flags_ = 0;
    OptString address_;
    double latitude_ = 0, longitude_ = 0, accuracy_ = 0;
};

template <>
const RegistryKind RegistryEntry<kivLocation>::kKind;
