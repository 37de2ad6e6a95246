#pragma once
// The type card: the types an object may have, by type section. Two uses:
// - a card without object: its root page, where the user picks the type of a new object;
//   the pick goes to the host (selectedObjectType), and the card's stack is replaced by the
//   inspector of the new object, in editing;
// - a card with an object (pushed by the General page): a tap on a type the object may change
//   to in place (typeCanChange: its own type, or another of section 100 or 200 for an object
//   of that section) sets the type and goes back; a type it may only be transformed into
//   (typeCanTransform) goes to the host, which replaces the object and closes the card; any
//   other tap does nothing. Each type row carries the sign of what a tap would do, the
//   object's own type the check mark, and a legend section explains the signs.
// The object is asked of the host on every call; the page keeps nothing else.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;

inline constexpr const char* ObjectTypeCellIdentifier = "ObjectTypeCell";
inline constexpr const char* ObjectTypeLegendCellIdentifier = "ObjectTypeLegendCell";

class kivCardTypeController : public platform::ui::TableViewController {
public:
    // The sign of a type the object can only be transformed into, and of one it cannot take.
    static constexpr const char* kTransformImage = "cardTrans.png";
    static constexpr const char* kWrongImage = "cardNo.png";
    static constexpr long kLegendSection = 5;

    // initWithDelegate:
    explicit kivCardTypeController(std::weak_ptr<kivCardDelegate> host);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivCardDelegate> host) { kivDelegate_ = std::move(host); }

    // The type code of a row; 0 outside the type rows.
    static int32_t typeFor(const platform::ui::IndexPath& indexPath);
    // The sign a type row shows for the host's object: kWrongImage, kTransformImage or none
    // (no object, or the type is reached in place).
    std::string signFor(int32_t type) const;

    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    bool hasObject() const;

    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
