/*
 * Builds the card's single row around one text view that the page owns, and passes each edit of
 * that view through textViewDidChange into the version.
 */
#include "inspector/kivCardVersionController.h"

#include "core/kivFolderVersion.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

kivCardVersionController::kivCardVersionController(std::shared_ptr<kivFolderVersion> version,
                                                   std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), version_(std::move(version)), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Version parameters"));
}

std::optional<std::string> kivCardVersionController::titleForHeader(TableView&, long section) {
    if (section == 0) return platform::localized("Version name");
    return std::nullopt;
}

std::shared_ptr<TableViewCell> kivCardVersionController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    // The card has one row only; any other index gets no cell.
    if (indexPath.section != 0 || indexPath.row != 0) return nullptr;
    auto cell = tableView.dequeueReusableCell(VersionNameCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Value1, VersionNameCellIdentifier);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    // The view is made here and not in the constructor, because shared_from_this works only once a
    // shared pointer owns the page. The version's name is read only at this point, so a later
    // change of it from elsewhere does not reach the editor.
    if (!name_) {
        name_ = std::make_shared<platform::ui::TextView>();
        name_->setFont(platform::gfx::Font::systemFont(17));
        name_->setBackgroundColor(platform::gfx::Color::clear());
        name_->setTag(kNameTag);
        auto self = std::dynamic_pointer_cast<kivCardVersionController>(shared_from_this());
        name_->setTextDelegate(std::weak_ptr<platform::ui::TextViewDelegate>(self));
        name_->setText(version_ ? version_->name().value_or("") : "");
    }
    auto& content = cell->contentView();
    while (auto* old = content.viewWithTag(kNameTag)) old->removeFromSuperview();
    // Measured from the cell's current width: 400 wide gives an editor 390 wide, with 5 free on
    // each side. In a row of 70, its height of 60 leaves 4 above and 6 below.
    name_->setFrame({5, 4, content.bounds().width - 10, 60});
    name_->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    content.addSubview(name_);
    return cell;
}

// The whole text is stored each time, so clearing the editor stores an empty string. Without a
// version the edit goes nowhere.
void kivCardVersionController::textViewDidChange(platform::ui::TextView& textView) {
    if (version_) version_->setName(textView.text());
}
