#pragma once
// A wheel picker: components side by side, each a column of rows turning under a selection
// band across the middle (216 high, rows 32 unless the delegate says otherwise). Rows show a
// title or a view from the delegate (a reused view is handed back to it).
//
// The user turns a component by dragging it, by tapping a row above or below the band, with
// the wheel over it, or with Up/Down once the picker has the focus (Left/Right change the
// component); the wheel settles on a row and didSelectRow follows, only when the selected row
// changed. selectRow from code fires nothing and clamps rows that are out of range, as are
// rows left behind when the data shrinks.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/views/View.h"

namespace platform::ui {

class PanGestureRecognizer;
class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual long numberOfComponents(PickerView& picker) = 0;
    virtual long numberOfRows(PickerView& picker, long component) = 0;
};

// All optional. A row shows viewForRow's view where it gives one, else titleForRow's text.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<std::string> titleForRow(PickerView& picker, long row, long component) { return std::nullopt; }
    virtual std::shared_ptr<View> viewForRow(PickerView& picker, long row, long component,
                                             std::shared_ptr<View> reusing) {
        return nullptr;
    }
    // 0: the default (components share the width; rows 32).
    virtual double widthForComponent(PickerView& picker, long component) { return 0; }
    virtual double rowHeightForComponent(PickerView& picker, long component) { return 0; }
    virtual void didSelectRow(PickerView& picker, long row, long component) {}
};

class PickerView : public View {
public:
    static constexpr double kComponentGap = 5;
    static constexpr double kTapSlop = 4;

    explicit PickerView(const Rect& frame = {});
    ~PickerView() override;

    void setDataSource(std::weak_ptr<PickerViewDataSource> source);
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate);
    bool showsSelectionIndicator() const { return showsIndicator_; }
    void setShowsSelectionIndicator(bool on);

    long numberOfComponents() const { return static_cast<long>(components_.size()); }
    long numberOfRows(long component) const;
    Size rowSizeForComponent(long component) const;
    // -1 where the component has no rows or does not exist.
    long selectedRow(long component) const;
    void selectRow(long row, long component, bool animated = false);
    void reloadAllComponents();
    void reloadComponent(long component);
    // The row view shown for a row, if it is on screen.
    std::shared_ptr<View> viewForRow(long row, long component) const;

    // Geometry (bounds coordinates): a component's column, the band, and the component under x.
    Rect rectForComponent(long component) const;
    Rect selectionBandRect() const;
    long componentAt(double x) const;
    // The component the keys turn.
    long focusedComponent() const { return focused_; }

    // A user turn of `rows` rows (negative: up) in a component: what the wheel and the keys do.
    void turn(long component, long rows);

    bool canBecomeFirstResponder() const override { return numberOfComponents() > 0; }
    bool keyDown(const KeyEvent& event) override;
    bool scrollWheel(Point location, double dx, double dy) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void drawRect(gfx::Context& ctx, const Rect& dirty) override;

private:
    struct Component {
        long rows = 0;
        long selected = 0;
        double offset = 0;  // the row at the band, fractional while dragged
        std::shared_ptr<View> column;
        std::vector<std::pair<long, std::shared_ptr<View>>> shown;
    };
    double rowHeight(long component) const;
    void reload(long component);
    void userSettle(long component, long row);
    void panned();
    std::shared_ptr<View> makeRowView(long row, long component, std::shared_ptr<View> reusing);

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::vector<Component> components_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    long dragComponent_ = -1;
    double dragStartOffset_ = 0;
    long focused_ = 0;
    bool showsIndicator_ = true;
};

}  // namespace platform::ui
