#pragma once
// Group (303): a labelled area whose settings live in the base record fields.
#include "core/kivObject.h"

class kivGroup : public kivObject {
public:
    std::string codingClassName() const override { return "kivGroup"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
    void setKivType(int32_t t) override;
    bool isSkipClass() override { return true; }

    // ---- geometry ----
    // The rectangle the group takes when asked for `rect`, and its label rectangle there.
    platform::Rect rectForRect(const platform::Rect& rect) const;
    platform::Rect labelRectForRect(const platform::Rect& rect) const;

    // ---- membership ----
    void resetGroup();
    // The members as last computed; the diagram gives a new group an empty list.
    void setStoredObjects(std::optional<std::vector<std::shared_ptr<kivObject>>> objects);
    // Rebuilds the member list and hands the group's assignments on to its members.
    void hierarchyReassign() override;
    // The members in diagram order; nothing without a diagram.
    std::optional<std::vector<std::shared_ptr<kivObject>>> kivObjects();
};
