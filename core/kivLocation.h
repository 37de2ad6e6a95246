#pragma once
// A location (a geographical place, an information location or a logical position) and the
// class-wide registry of them, loaded from kiv_location on first use; role names and
// pictograms.
//
// Invariants: as for the work-resource registry. A parent identifier is stored as it is; it
// is not looked up here.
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

class kivLocation : public platform::Coding, public std::enable_shared_from_this<kivLocation> {
public:
    using List = std::vector<std::shared_ptr<kivLocation>>;
    using PathSet = std::set<std::pair<uint64_t, uint64_t>>;

    // Role bits (of a location and of an allocation).
    enum Role : uint64_t {
        kWarehouse = 1,
        kWorkplace = 2,
        kHome = 4,
        kSource = 8,
        kDestination = 16,
        kLandmark = 32,
    };

    kivLocation();
    ~kivLocation() override;
    static std::shared_ptr<kivLocation> create() { return std::make_shared<kivLocation>(); }
    static void registerCodingClass();

    // ---- registry ----
    static const List& locations();
    static void loadLocations();
    static std::shared_ptr<kivLocation> loadFrom(platform::Statement* st);
    // The row's columns: their names, binds and reads (core/RowTable.h).
    static const rowtable::Table<kivLocation>& rowTable();
    static std::shared_ptr<kivLocation> locationByID(uint64_t id);
    // mode 1 name, 2 short name, any other the GUID; exact comparison.
    static std::shared_ptr<kivLocation> locationByString(const OptString& text, int32_t mode);
    static std::shared_ptr<kivLocation> equalLocation(const std::shared_ptr<kivLocation>& other);
    static void addLocation(const std::shared_ptr<kivLocation>& l);
    static void deleteLocation(const std::shared_ptr<kivLocation>& l);
    static void saveLocations();
    static std::string locationTypeName(int32_t type);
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
    OptString kivGUID() const;
    void save();
    void deleteLocation();
    void updateFrom(const kivLocation& other);
    void setIsNeedSave(bool v);
    bool isNeedSave() const { return isNeedSave_; }
    std::string shortestName() const;

    // ---- signs ----
    void drawSignInRect(const platform::Rect& r, platform::gfx::Context& ctx) const;
    static void drawGeographicalLocationSignInRect(const platform::Rect& r, platform::gfx::Context& ctx);
    static void drawInformationLocationSignInRect(const platform::Rect& r, platform::gfx::Context& ctx);
    static void drawLogicalLocationSignInRect(const platform::Rect& r, platform::gfx::Context& ctx);

    // ---- archive ----
    std::string codingClassName() const override { return "kivLocation"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;

    // ---- plain accessors ----
    uint64_t kivID() const { return kivID_; }
    void setKivID(uint64_t v) { kivID_ = v; }
    uint64_t kivParentLocationID() const { return kivParentLocationID_; }
    void setKivParentLocationID(uint64_t v) { kivParentLocationID_ = v; }
    int32_t locationType() const { return locationType_; }
    void setLocationType(int32_t v) { locationType_ = v; }
    uint64_t locationRoles() const { return locationRoles_; }
    void setLocationRoles(uint64_t v) { locationRoles_ = v; }
    int64_t flags() const { return flags_; }
    void setFlags(int64_t v) { flags_ = v; }
    const OptString& name() const { return name_; }
    void setName(const OptString& v) { name_ = v; }
    const OptString& shortName() const { return shortName_; }
    void setShortName(const OptString& v) { shortName_ = v; }
    const OptString& key() const { return key_; }
    void setKey(const OptString& v) { key_ = v; }
    const OptString& address() const { return address_; }
    void setAddress(const OptString& v) { address_ = v; }
    double latitude() const { return latitude_; }
    void setLatitude(double v) { latitude_ = v; }
    double longitude() const { return longitude_; }
    void setLongitude(double v) { longitude_ = v; }
    double accuracy() const { return accuracy_; }
    void setAccuracy(double v) { accuracy_ = v; }
    const std::shared_ptr<platform::Image>& icon() const { return icon_; }
    void setIcon(const std::shared_ptr<platform::Image>& v) { icon_ = v; }
    const OptDate& timestamp() const { return timestamp_; }
    void setTimestamp(const OptDate& v) { timestamp_ = v; }
    bool isNeedUpdate() const { return isNeedUpdate_; }
    void setIsNeedUpdate(bool v) { isNeedUpdate_ = v; }

private:
    uint64_t kivID_ = 0, kivParentLocationID_ = 0;
    int32_t locationType_ = 0;
    uint64_t locationRoles_ = 0;
    int64_t flags_ = 0;
    OptString name_, shortName_, key_, address_;
    double latitude_ = 0, longitude_ = 0, accuracy_ = 0;
    std::shared_ptr<platform::Image> icon_;
    OptDate timestamp_;
    bool isNeedSave_ = true;
    bool isNeedUpdate_ = false;
};
