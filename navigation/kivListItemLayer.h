#pragma once
// One object row of the outline list: type icon at its tree level (the expander of rows that
// open a diagram), name and description, real and plan timing marks with date labels and the
// assignments line. The time axis is shared with kivScaleLayer through `xForTime`.
#include <memory>

#include "navigation/kivListItem.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

// Receives the expander touches of the rows (the list screen).
class kivListItemLayerParent {
public:
    virtual ~kivListItemLayerParent() = default;
    virtual void switchItem(const kivListItem::Item& item) = 0;
};

class kivListItemLayer : public platform::ui::View {
public:
    explicit kivListItemLayer(const platform::Rect& frame);
    ~kivListItemLayer() override;

    // x of `t` (seconds since 1970) in a view `width` wide: range start at 10, range end at W - 50.
    static double xForTime(double t, double rangeStart, double rangeEnd, double width);
    // Indent of one tree level: 25 on a tablet, 15 on a phone.
    static double indentUnit();

    const kivListItem::Item& item() const { return item_; }
    void setItem(kivListItem::Item item);
    void setRangeFrom(double start, double end);
    double startOfRange() const { return startOfRange_; }
    double endOfRange() const { return endOfRange_; }
    double xForDate(double t) const;
    bool isFade() const { return isFade_; }
    void setIsFade(bool fade);
    void setParent(std::weak_ptr<kivListItemLayerParent> parent) { parent_ = std::move(parent); }
    const std::shared_ptr<platform::ui::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<platform::ui::Label>& descLabel() const { return descLabel_; }

    void layoutSubviews() override;
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;
    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

private:
    double indent() const;
    void placeLabels();
    void drawAssignments(platform::gfx::Context& ctx, double y) const;

    kivListItem::Item item_;
    double startOfRange_ = 0, endOfRange_ = 0;
    bool isFade_ = false;
    std::shared_ptr<platform::ui::Label> nameLabel_, descLabel_;
    std::weak_ptr<kivListItemLayerParent> parent_;
};
