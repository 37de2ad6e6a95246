#pragma once
// The selection set: objects and links of one diagram taken together, for moving and for
// the pasteboard. This holds the members, the move check and the move; the touch handling
// around it lives with the canvas.
//
// Invariant: `wrongObjects` lists exactly the members that failed the last move check.
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"

class kivObject;
class kivLink;
class kivDiagramm;

class kivObjectSet {
public:
    using ObjectList = std::vector<std::shared_ptr<kivObject>>;
    using LinkList = std::vector<std::shared_ptr<kivLink>>;

    kivObjectSet() = default;
    kivObjectSet(ObjectList objects, LinkList links);

    std::shared_ptr<kivDiagramm> diagramm() const { return diagramm_.lock(); }
    void setDiagramm(const std::shared_ptr<kivDiagramm>& d) { diagramm_ = d; }
    const ObjectList& kivObjects() const { return kivObjects_; }
    const LinkList& kivLinks() const { return kivLinks_; }
    void addObject(const std::shared_ptr<kivObject>& obj);
    void addLink(const std::shared_ptr<kivLink>& link);
    bool isEmpty() const { return kivObjects_.empty(); }

    // The members' bounds and the frame around them.
    const platform::Rect& rect() const { return rect_; }
    const platform::Rect& bounds() const { return bounds_; }

    // YES when every member, moved by the offset, passes its diagram's placement check; the
    // failing members go to `wrongObjects`. A set without diagram always passes.
    bool checkMove(double dx, double dy);
    // Moves links and members by the offset.
    void moveBy(double dx, double dy);
    void checkBounds();
    void resetFrame();

    const std::optional<ObjectList>& wrongObjects() const { return wrongObjects_; }
    bool isWrongChanged() const { return isWrongChanged_; }

private:
    std::weak_ptr<kivDiagramm> diagramm_;
    ObjectList kivObjects_;
    LinkList kivLinks_;
    platform::Rect rect_{}, bounds_{};
    std::optional<ObjectList> wrongObjects_;
    bool isWrongChanged_ = false;
};
