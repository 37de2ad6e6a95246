#pragma once
// The Project page (tab 2): the object's expected time and late start, the work resources
// assigned to it and the materials it consumes or produces. Sections that do not apply to the
// object's type are left out (not shown empty), so table sections map to logical sections
// through sectionForSection: time (0), work resources (1, not for time buffers and proxies),
// materials (2, not for groups either).
//
// The page keeps no state: every answer comes from the object, the card's edit permission and
// the table's editing flag. Records of subtype 0 are the object's own and can be opened and
// deleted; any other subtype (inherited assignments, usages taken over or rolled up) is shown
// read-only: a delete that reaches the page for one changes nothing. New assignments and
// usages join the object at once, before their editor opens.
#include <cstdint>
#include <memory>

#include "inspector/kivInspectorPageDelegate.h"

class kivAssignment;
class kivMaterialUsage;

class kivProjectPageDelegate : public kivInspectorPageDelegate {
public:
    static constexpr double kRowHeight = 44;
    // Logical sections.
    static constexpr long kTimeSection = 0;
    static constexpr long kWorkSection = 1;
    static constexpr long kMaterialSection = 2;
    // Tags of the views of the assignment and material rows.
    static constexpr int kIconTag = 67;
    static constexpr int kNameTag = 68;
    static constexpr int kNoteTag = 69;      // assignment: inheritance note; material: marker
    static constexpr int kUnitsTag = 70;     // assignment: units; material: amount
    static constexpr int kAddModeTag = 71;   // assignment: add mode image

    explicit kivProjectPageDelegate(std::weak_ptr<PageInspector> inspector);

    bool isCanBeAssined() const;
    bool isCanUseMaterials() const;
    // The logical section of a table section.
    long sectionForSection(long section) const;

    InspectorPageModel model() override;

    // The row of one assignment or material usage (its views, texts, accessories and editing
    // style) and the row that offers to add one; the caller says what a tap and a commit do.
    static InspectorRow assignmentRow(const std::shared_ptr<kivAssignment>& assignment, bool canEdit);
    static InspectorRow materialRow(const std::shared_ptr<kivMaterialUsage>& usage, bool canEdit, bool editing);
    static InspectorRow addRow(const std::string& key, const std::string& image);

    // The add rows appear or disappear.
    void startEdit() override;
    void saveEdited() override;
    void cancelEdited() override;

    void openParameterTime();
    void openParameterLateStart();
    void addAssignment();
    void openAssignment(const std::shared_ptr<kivAssignment>& assignment);
    void addMaterialUsage();
    void openMaterialUsage(const std::shared_ptr<kivMaterialUsage>& usage);

private:
    InspectorSection timeSection(kivObject& obj);
    InspectorSection workSection(kivObject& obj);
    InspectorSection materialSection(kivObject& obj);
    void commitRow(platform::ui::CellEditingStyle style, long logical, long row);
    void deleteRecord(long logical, long row);
    void reloadLists();
};
