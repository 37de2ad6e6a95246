#pragma once
// The "Complete %" card: the object's share of its diagram's completion, "Automatic" or fixed
// at 0 % to 100 %, on a wheel of 102 rows (row 0 Automatic, row n the bonus n - 1), with the
// cube drawing of the bonus under it.
//
// Rules: the card reads the object when it comes on screen and writes it at every pick (no
// Done or Cancel). A pick marks the object for saving, has the diagram work out its
// completion again (which gives an automatic object its automatic share) and then shows the
// bonus as it reads after that check. A stored bonus outside 0-100 shows clamped: the wheel
// and the drawing never go beyond their ends.
#include <cstdint>
#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/PickerView.h"

class kivCardDelegate;
class kiv5PercentLayer;

class kivCardFixBonusController : public platform::ui::ViewController,
                                  public platform::ui::PickerViewDataSource,
                                  public platform::ui::PickerViewDelegate {
public:
    static constexpr long kRows = 102;
    static constexpr double kPickerHeight = 216;

    // initWithDelegate:
    explicit kivCardFixBonusController(std::weak_ptr<kivCardDelegate> host);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivCardDelegate> d) { kivDelegate_ = std::move(d); }
    const std::shared_ptr<platform::ui::PickerView>& bonusPicker() const { return bonusPicker_; }
    const std::shared_ptr<kiv5PercentLayer>& percLayer() const { return percLayer_; }

    // The wheel row of a bonus: 0 for an automatic one, else the bonus (clamped to 0-100) + 1.
    static long rowFor(int64_t bonus, bool fixed);
    // The text of a row: "Automatic", or "n%".
    static std::string rowTitle(long row);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;

    long numberOfComponents(platform::ui::PickerView& picker) override { return 1; }
    long numberOfRows(platform::ui::PickerView& picker, long component) override { return kRows; }
    std::shared_ptr<platform::ui::View> viewForRow(platform::ui::PickerView& picker, long row, long component,
                                                   std::shared_ptr<platform::ui::View> reusing) override;
    double widthForComponent(platform::ui::PickerView& picker, long component) override { return 250; }
    double rowHeightForComponent(platform::ui::PickerView& picker, long component) override { return 50; }
    void didSelectRow(platform::ui::PickerView& picker, long row, long component) override;

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::shared_ptr<platform::ui::PickerView> bonusPicker_;
    std::shared_ptr<kiv5PercentLayer> percLayer_;
};
