#pragma once
// A material (money, consumables, energy, natural resources, parts, products) and the
// class-wide registry of them, loaded from kiv_material_resource on first use
// (core/RegistryEntry.h: the invariants every registry keeps). The base material and its rate
// are kept as stored; a merge leaves them alone.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/RegistryEntry.h"
#include "platform/foundation/time/NumberFormatter.h"

class kivMaterialResource : public RegistryEntry<kivMaterialResource> {
public:
    // Localisation keys of the units shown where a material has none.
    static constexpr const char* kDefaultUnit = "def. unit";
    static constexpr const char* kDefaultUnitName = "def. unit name";

    // ---- registry ----
    static const List& materialResources() { return entries(); }
    static void loadMaterialResources() { loadEntries(); }
    // The row's columns: their names, binds and reads (core/RowTable.h).
    static const rowtable::Table<kivMaterialResource>& rowTable();
    static std::shared_ptr<kivMaterialResource> mtResourceByID(uint64_t id) { return entryByID(id); }
    // `mode` a RegistryMatch; exact comparison.
    static std::shared_ptr<kivMaterialResource> mtResourceByString(const OptString& text, int32_t mode);
    static std::shared_ptr<kivMaterialResource> equalResource(const std::shared_ptr<kivMaterialResource>& other);
    static void addMtResource(const std::shared_ptr<kivMaterialResource>& r) { addEntry(r); }
    static void deleteMtResource(const std::shared_ptr<kivMaterialResource>& r) {
        deleteEntry(r, &kivMaterialResource::deleteResource);
    }
    static void saveResources() { saveEntries(); }
    static std::string mtResourceTypeName(int32_t type) { return typeName(type); }
    static std::optional<PathSet> objectPathListForResource(uint64_t id, std::optional<PathSet> set = std::nullopt);
    static void deleteMtResourceUsage(uint64_t id);

    // ---- the entry ----
    void save() { saveRow(); }
    void deleteResource();
    void updateFrom(const kivMaterialResource& other);
    std::string shortestName() const;

    // ---- units and amounts ----
    // A new formatter on each call: currency for a means of payment with a three-character
    // key, scientific for more than 5 fraction digits, else plain with the fraction digits.
    platform::NumberFormatter formatter() const;
    std::string safeUnits() const;
    std::string safeUnitsName() const;
    std::string stringForValue(double value) const;

    // ---- signs ----
    void drawSignInRect(const platform::Rect& r, platform::gfx::Context& ctx) const;
    static void drawCurrencySignInRect(const platform::Rect& r, platform::gfx::Context& ctx);
    static void drawConsumableItemSignInRect(const platform::Rect& r, platform::gfx::Context& ctx);
    static void drawEnergySignInRect(const platform::Rect& r, platform::gfx::Context& ctx);
    static void drawNaturalItemSignInRect(const platform::Rect& r, platform::gfx::Context& ctx);
    static void drawDetailSignInRect(const platform::Rect& r, platform::gfx::Context& ctx);
    static void drawProductSignInRect(const platform::Rect& r, platform::gfx::Context& ctx);

    // ---- archive ----
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;

    // ---- plain accessors ----
    int32_t resourceType() const { return resourceType_; }
    void setResourceType(int32_t v) { resourceType_ = v; }
    int64_t flags() const { return flags_; }
    void setFlags(int64_t v) { flags_ = v; }
    const OptString& units() const { return units_; }
    void setUnits(const OptString& v) { units_ = v; }
    const OptString& unitsName() const { return unitsName_; }
    void setUnitsName(const OptString& v) { unitsName_ = v; }
    int64_t fractionDigits() const { return fractionDigits_; }
    void setFractionDigits(int64_t v) { fractionDigits_ = v; }
    uint64_t kivBaseMtID() const { return kivBaseMtID_; }
    void setKivBaseMtID(uint64_t v) { kivBaseMtID_ = v; }
    double baseRate() const { return baseRate_; }
    void setBaseRate(double v) { baseRate_ = v; }
    // A means of payment whose key is an ISO 4217 code (three characters).
    bool isCurrency() const;

private:
    int32_t resourceType_ = 0;
    int64_t flags_ = 0;
    OptString units_, unitsName_;
    int64_t fractionDigits_ = 0;
    uint64_t kivBaseMtID_ = 0;
    double baseRate_ = 0;
};

template <>
const RegistryKind RegistryEntry<kivMaterialResource>::kKind;
