#pragma once
// Group (303): a labelled, translucent area of a diagram. Every other non-group object of the
// diagram that shares a layer with the group and overlaps its rectangle is a member; members
// inherit the group's assignments and allocation.
//
// The settings live in base record fields (no columns or archive keys of its own):
// altCount the placement mode, numberParm1 the label width, numberParm2 the label height,
// flag A set when colour mixing is off. Membership, the outline, the frame rectangle and the
// mixed fill colour are caches: the member list is recomputed on every ask (members learn
// that they joined or left as a side effect), the outline and frame live until resetGroup,
// the fill colour until a colour or assignment change.
#include <optional>

#include "core/kivObject.h"
#include "platform/graphics/Path.h"

class kivGroup : public kivObject {
public:
    // Its rows of the type table and its archive name (core/ObjectTypes.h).
    static void registerType();
    enum Mode : uint64_t { ModeBox = 0, ModeHorizontalLane = 1, ModeVerticalLane = 2 };
    using ObjectList = std::vector<std::shared_ptr<kivObject>>;

    std::string codingClassName() const override { return "kivGroup"; }
    void initWithName(const OptString& name, const platform::Rect& rect) override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;
    void setKivType(int32_t t) override;
    bool isSkipClass() override { return true; }
    bool isHidden() override { return false; }

    // ---- settings ----
    void setDiagramm(const std::shared_ptr<kivDiagramm>& d) override;
    void setAltCount(uint64_t v) override;
    double labelWidth() const { return numberParm1_; }
    void setLabelWidth(double v);
    double labelHeight() const { return numberParm2_; }
    void setLabelHeight(double v);
    void fitLabelToGird();
    bool isColorMix() const { return !isFlagA_; }
    void setIsColorMix(bool v);
    void applyRect(const platform::Rect& r) override;

    // ---- geometry ----
    platform::Rect labelRectForRect(const platform::Rect& r);
    platform::Rect labelRect() { return labelRectForRect(rect_); }
    // The rectangle adjusted to the placement mode (a lane spans the diagram).
    platform::Rect rectForRect(const platform::Rect& r);
    // Re-places a lane in its diagram.
    void layoutGroup();
    platform::Rect selectRect() override { return labelRect(); }
    // Bounds of the group and of its members grown by 20; cached until resetGroup.
    platform::Rect frameRect() override;
    platform::Rect contentRectFor(const platform::Rect& r) override;
    // Where the list-order number goes; zero while list orders are not shown.
    using kivObject::listOrderRect;
    platform::Rect listOrderRect(const platform::Rect& r) override;
    void extendCanvasWidthAt(double x, double amount) override;
    void extendCanvasHeightAt(double y, double amount) override;

    // ---- membership ----
    // The members in diagram order; nothing without a diagram. Objects that joined or left
    // since the last ask are told so (not on the first ask).
    std::optional<ObjectList> kivObjects();
    // Whether the group would list this object of its diagram as a member now, asked of the
    // one object (nothing is told, nothing stored).
    bool holds(const kivObject& obj) const;
    // The members in `layer`; layer -1 (or no member) gives the list unfiltered.
    std::optional<ObjectList> kivObjectsForLayer(int64_t layer);
    const std::optional<ObjectList>& storedObjects() const { return storedObjects_; }
    void setStoredObjects(std::optional<ObjectList> objects) { storedObjects_ = std::move(objects); }
    // Rebuilds the member list and makes every member inherit again.
    void hierarchyReassignStep(TreeWalk& walk) override;
    void validateObject() override;
    void deleteFromBase() override;
    void setIsAssignmentsChanghed(bool v) override;
    void colorChanged() override;
    // Releases the outline and the frame rectangle.
    void resetGroup();

    // ---- colour ----
    void calculateFillColor();
    double fillColorRed();
    double fillColorGreen();
    double fillColorBlue();
    double fillColorAlpha();
    double maxColorAlpha() override { return 1.0; }

    // ---- area (objects/kivGroup_area.cpp) ----
    // The area's outline: the rectangle with detours around members that stick out of it.
    // Cached for one layer (-1: all layers); the group keeps it.
    const platform::gfx::Path& girthPath() { return girthPath(-1); }
    const platform::gfx::Path& girthPath(int64_t layer);
    void drawArea(platform::gfx::Context& ctx) { drawArea(ctx, -1, rect_); }
    void drawArea(platform::gfx::Context& ctx, int64_t layer) { drawArea(ctx, layer, rect_); }
    void drawArea(platform::gfx::Context& ctx, const platform::Rect& r) { drawArea(ctx, -1, r); }
    void drawArea(platform::gfx::Context& ctx, int64_t layer, const platform::Rect& r);

    // ---- label box, miniature and icon (objects/kivGroup_drawing.cpp) ----
    using kivObject::draw;
    using kivObject::drawPreview;
    void draw(platform::gfx::Context& ctx, const platform::Rect& r) override;
    void drawPreview(platform::gfx::Context& ctx, const platform::Point& at, double scale,
                     const platform::Point& shift) override;
    void drawIcon(platform::gfx::Context& ctx, const platform::Rect& r) override;

private:
    // The content rectangle inside a label rectangle.
    platform::Rect contentRectInLabel(const platform::Rect& label) const;
    // The stored member list, else a fresh computation.
    ObjectList membersForPropagation();

    std::optional<platform::gfx::Path> girthPath_;
    int64_t girthPathLayer_ = -1;
    platform::Rect frameRect_;
    std::optional<ObjectList> storedObjects_;
    double fillColorRed_ = 0, fillColorGreen_ = 0, fillColorBlue_ = 0, fillColorAlpha_ = 0;
    bool isFillColorActual_ = false;
};
