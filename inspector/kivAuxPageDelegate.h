#pragma once
// The Auxiliary page (tab 4): the object's hidden-or-locked flag, the entry to links that lead
// back to it, its place (an allocation to a location with roles, and for a logistics process
// a destination as well), its external link, illustration, tint and appearance.
//
// Sections: 0 the flag and "Link to this object"; 1 "Locations" (rows only for objects that
// can have an allocation, and outside editing only when there is one); 2 the parameter rows,
// whose kinds come from one list (parmSectionRows): outside editing only the values that
// exist, while editing all four so missing ones can be added.
//
// Rules: an inherited allocation (its `object` is the enclosing diagram's object or a group)
// is shown but never changed or deleted here: choosing a location then makes an own one.
// A card that cannot be edited changes nothing: no location, role, tint, link or picture is
// stored and no delete is offered (the location list and "Link to this object" still open).
// `isDestinationLocationEdit` says which allocation the location list or the roles editor
// works on while either is open.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "inspector/kivInspectorPageDelegate.h"
#include "management/kivLocationCell.h"
#include "management/kivLocationRolesController.h"
#include "management/kivLocationsListController.h"

class kivAllocation;

class kivAuxPageDelegate : public kivInspectorPageDelegate,
                           public kivLocationCellDelegate,
                           public kivLocationsSelectionDelegate,
                           public kivLocationRolesControllerDelegate,
                           public std::enable_shared_from_this<kivAuxPageDelegate> {
public:
    static constexpr double kRowHeight = 44;
    static constexpr long kFlagSection = 0;
    static constexpr long kLocationSection = 1;
    static constexpr long kParmSection = 2;
    // Kinds of the rows of section 2 (parmSectionTypeForRow:).
    static constexpr int32_t kParmLink = 2;
    static constexpr int32_t kParmIllustration = 3;
    static constexpr int32_t kParmTint = 4;
    static constexpr int32_t kParmAppearance = 5;
    // Tags of the views of the illustration and tint rows.
    static constexpr int kImageTag = 8;
    static constexpr int kSwatchTag = 34;
    static constexpr int kTintLabelTag = 35;
    // The alpha a first tint starts with.
    static constexpr double kFirstTintAlpha = 0.2;

    explicit kivAuxPageDelegate(std::weak_ptr<PageInspector> inspector);

    // The 32-bit draws a first tint's colour is made from (tests pin them); none: random.
    static void setRandomSource(std::function<uint32_t()> source);

    bool isDestinationLocationEdit() const { return isDestinationLocationEdit_; }

    InspectorPageModel model() override;

    // ---- rules and rows the single-table card shares ----
    // The object's allocation when it is its own (not inherited from a group or the parent).
    static std::shared_ptr<kivAllocation> ownAllocation(kivObject& obj);
    // The source (or destination) location row; the caller says what a tap and a commit do.
    static InspectorRow locationRow(kivObject& obj, bool destinationRow, bool canEdit, bool editing,
                                    std::weak_ptr<kivLocationCellDelegate> cellDelegate);
    // The row of an external link (kParmLink), an illustration or a tint, or the row that
    // adds one; without a tap.
    static InspectorRow parmValueRow(kivObject& obj, int32_t kind, bool canEdit);
    // A picked location: into the destination allocation (made when missing), or into the
    // object's own allocation, which replaces an inherited or missing one.
    static void placeLocation(const std::shared_ptr<kivObject>& obj, const std::shared_ptr<kivLocation>& location,
                              bool destination);
    // New roles for the destination allocation, or for the own source allocation.
    static void applyLocationRoles(kivObject& obj, uint64_t mask, bool destination);
    // An object without a tint gets alpha 0.2, and a black one a random colour; marked for
    // saving. NO when it had a tint already.
    static bool giveFirstTint(kivObject& obj);
    void startEdit() override;
    void saveEdited() override;
    void cancelEdited() override;

    std::vector<int32_t> parmSectionRows();
    long parmSectionNumberOfRows() { return static_cast<long>(parmSectionRows().size()); }
    int32_t parmSectionTypeForRow(long row);

    // ---- actions ----
    void lockChanged(bool on);
    void openLocations(bool destination);
    void openTintColor();
    void openParameterLink();
    void openParameterImage();
    void openURLLink();
    void openAppearance();

    // ---- the location cell, list and roles editor ----
    void selectLocationRolesDestination(bool destination) override;
    void selectedLocation(const std::shared_ptr<kivLocation>& location, bool destination) override;
    uint64_t locationRoles() override;
    uint64_t locationRolesMask() override;
    void locationRolesChanged(uint64_t mask) override;

private:
    InspectorSection flagSection(kivObject& obj);
    InspectorSection locationSection(kivObject& obj);
    InspectorSection parmSection(kivObject& obj);
    // The object's allocation when the object owns it.
    void commitLocation(platform::ui::CellEditingStyle style, long row);
    void commitParm(platform::ui::CellEditingStyle style, int32_t kind);
    void reloadSections();
    void push(const std::shared_ptr<platform::ui::ViewController>& controller);

    bool isDestinationLocationEdit_ = false;
};
