#pragma once
// A material (money, consumables, energy, natural resources, parts, products) and the
// class-wide registry of them, loaded from kiv_material_resource on first use.
//
// Invariants: as for the work-resource registry. The base material and its rate are kept
// as stored; a merge leaves them alone.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Vocabulary.h"
#include "platform/foundation/archives/Coding.h"
#include "platform/foundation/geometry/Geometry.h"
#include "platform/foundation/time/NumberFormatter.h"

namespace rowtable {
template <class Record>
class Table;
}  // namespace rowtable
namespace platform {
class Image;
class Statement;
namespace gfx {
class Context;
}
}  // namespace platform

class kivMaterialResource : public platform::Coding, public std::enable_shared_from_this<kivMaterialResource> {
public:
    // Localisation keys of the units shown where a material has none.
    static constexpr const char* kDefaultUnit = "def. unit";
    static constexpr const char* kDefaultUnitName = "def. unit name";

    using List = std::vector<std::shared_ptr<kivMaterialResource>>;
    using PathSet = std::set<std::pair<uint64_t, uint64_t>>;

    kivMaterialResource();
    ~kivMaterialResource() override;
    static std::shared_ptr<kivMaterialResource> create() { return std::make_shared<kivMaterialResource>(); }
    static void registerCodingClass();

    // ---- registry ----
    static const List& materialResources();
    static void loadMaterialResources();
    static std::shared_ptr<kivMaterialResource> loadFrom(platform::Statement* st);
    // The row's columns: their names, binds and reads (core/RowTable.h).
    static const rowtable::Table<kivMaterialResource>& rowTable();
    static std::shared_ptr<kivMaterialResource> mtResourceByID(uint64_t id);
    // mode 1 name, 2 short name, 3 units name, any other the GUID; exact comparison.
    static std::shared_ptr<kivMaterialResource> mtResourceByString(const OptString& text, int32_t mode);
    static std::shared_ptr<kivMaterialResource> equalResource(const std::shared_ptr<kivMaterialResource>& other);
    static void addMtResource(const std::shared_ptr<kivMaterialResource>& r);
    static void deleteMtResource(const std::shared_ptr<kivMaterialResource>& r);
    static void saveResources();
    static std::string mtResourceTypeName(int32_t type);
    static std::optional<PathSet> objectPathListForResource(uint64_t id, std::optional<PathSet> set = std::nullopt);
    static void deleteMtResourceUsage(uint64_t id);

    // ---- the entry ----
    OptString kivGUID() const;
    void save();
    void deleteResource();
    void updateFrom(const kivMaterialResource& other);
    void setIsNeedSave(bool v);
    bool isNeedSave() const { return isNeedSave_; }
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
    std::string codingClassName() const override { return "kivMaterialResource"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;

    // ---- plain accessors ----
    uint64_t kivID() const { return kivID_; }
    void setKivID(uint64_t v) { kivID_ = v; }
    int32_t resourceType() const { return resourceType_; }
    void setResourceType(int32_t v) { resourceType_ = v; }
    int64_t flags() const { return flags_; }
    void setFlags(int64_t v) { flags_ = v; }
    const OptString& name() const { return name_; }
    void setName(const OptString& v) { name_ = v; }
    const OptString& shortName() const { return shortName_; }
    void setShortName(const OptString& v) { shortName_ = v; }
    const OptString& key() const { return key_; }
    void setKey(const OptString& v) { key_ = v; }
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
    const std::shared_ptr<platform::Image>& icon() const { return icon_; }
    void setIcon(const std::shared_ptr<platform::Image>& v) { icon_ = v; }
    const OptDate& timestamp() const { return timestamp_; }
    void setTimestamp(const OptDate& v) { timestamp_ = v; }
    bool isNeedUpdate() const { return isNeedUpdate_; }
    void setIsNeedUpdate(bool v) { isNeedUpdate_ = v; }
    // A means of payment whose key is an ISO 4217 code (three characters).
    bool isCurrency() const;

private:

    uint64_t kivID_ = 0;
    int32_t resourceType_ = 0;
    int64_t flags_ = 0;
    OptString name_, shortName_, key_, units_, unitsName_;
    int64_t fractionDigits_ = 0;
    uint64_t kivBaseMtID_ = 0;
    double baseRate_ = 0;
    std::shared_ptr<platform::Image> icon_;
    OptDate timestamp_;
    bool isNeedSave_ = true;
    bool isNeedUpdate_ = false;
};
