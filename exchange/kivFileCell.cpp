/*
 * Shows one file's entry in a table row and offers actions on it while the row is selected.
 * setFile stores the entry, fills the icon and labels, then lets showButtons match the buttons to
 * the selection. The buttons come into being the first time a row is shown selected, and
 * layoutSubviews places them from then on. A tap passes the path of the entry set last to the list
 * screen, if that still exists.
 */
#include "exchange/kivFileCell.h"

#include "exchange/FileArtwork.h"
#include "exchange/kivOptionsFilesController.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/DateFormatter.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Animations.h"

namespace filecell {

constexpr const char* kShareAction = "Share action";
constexpr const char* kDeleteFile = "Delete file";
constexpr const char* kImportAction = "Import action";
constexpr double kFadeDuration = 0.3;
// The fade starts only after this delay, so an animated selection is complete after 0.3 + 0.3 =
// 0.6 s.
constexpr double kFadeDelay = 0.3;

platform::gfx::Font smallFont() { return platform::gfx::Font::systemFont(11); }

}  // namespace filecell

using platform::Rect;
using platform::gfx::Color;
using platform::ui::Button;
using platform::ui::ButtonType;
using platform::ui::ContentHorizontalAlignment;
using platform::ui::EdgeInsets;

kivFileCell::kivFileCell() : TableViewCell(platform::ui::CellStyle::Default, kReuseIdentifier) {
    setBackgroundColor(Color::clear());
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    fileIcon_ = std::make_shared<platform::ui::ImageView>(Rect{5, 7, 30, 30});
    fileName_ = std::make_shared<platform::ui::Label>();
    fileName_->setFont(platform::gfx::Font::systemFont(16));
    fileName_->setTextColor(Color::black());
    fileDate_ = std::make_shared<platform::ui::Label>();
    fileDate_->setFont(filecell::smallFont());
    fileDate_->setTextColor(Color::white(0.6));
    fileDate_->setAdjustsFontSizeToFitWidth(true);
    // A long localized date shrinks to no less than half its font size, 11 to 5.5 points, to fit
    // the fixed width.
    fileDate_->setMinimumScaleFactor(0.5);
    fileSize_ = std::make_shared<platform::ui::Label>();
    fileSize_->setFont(filecell::smallFont());
    fileSize_->setTextColor(Color::rgba(0.6, 0.6, 1.0));
    fileSize_->setTextAlignment(platform::gfx::TextAlignment::Right);
    fileSize_->setAdjustsFontSizeToFitWidth(true);
    fileSize_->setMinimumScaleFactor(0.5);
    for (const auto& v : std::initializer_list<std::shared_ptr<platform::ui::View>>{fileIcon_, fileName_, fileDate_, fileSize_})
        contentView().addSubview(v);
}

// A reused cell still carries its former entry and button state, so setFile must follow. A new
// cell has no filesController, and its buttons do nothing until one is set.
std::shared_ptr<kivFileCell> kivFileCell::cellForTable(platform::ui::TableView& table) {
    if (auto reused = std::dynamic_pointer_cast<kivFileCell>(table.dequeueReusableCell(kReuseIdentifier))) return reused;
    return std::make_shared<kivFileCell>();
}

// The comparison is exact, so "PVD" would not match; the entry's extension must already be in
// lower case.
bool kivFileCell::isImportable(const std::string& ex) { return ex == "pvd" || ex == "lnt"; }

std::string kivFileCell::iconName(const std::string& ex) {
    if (ex == "lnt") return "lntFile.png";
    if (ex == "pvd") return "PlenvioCube.png";
    if (ex == "pdf") return "reportsCube.png";
    if (ex == "opml") return "ganttCube.png";
    return "blankCube.png";
}

// The entry is stored first because showButtons reads its extension to decide on the import
// button. A selected cell that goes from a "pvd" to a "pdf" entry thus loses that button.
void kivFileCell::setFile(const FileListEntry& file) {
    file_ = file;
    fileIcon_->setImage(fileArtwork(iconName(file.ex)));
    fileName_->setText(file.path);
    fileDate_->setText(platform::DateFormatter::localizedString(file.lastModDate, platform::DateStyle::Short,
                                                                platform::DateStyle::Short));
    fileSize_->setText(file.size);
    showButtons(isSelected(), false);
}

void kivFileCell::makeButtons() {
    // The three buttons are made together, so this one pointer tells whether all of them exist.
    if (shareButton_) return;
    auto self = this;
    shareButton_ = Button::create(ButtonType::System);
    shareButton_->setTitle(platform::localized(filecell::kShareAction));
    shareButton_->setImage(fileArtwork("actShare.png"));
    shareButton_->setImageEdgeInsets(EdgeInsets{-7, 0, 0, 5});
    shareButton_->setTitleEdgeInsets(EdgeInsets{0, 5, 0, 5});
    shareButton_->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    // The handler holds a plain pointer: a shared one would make the cell and its button keep each
    // other alive.
    shareButton_->addTarget(this, [self](platform::ui::Control&) { self->shareAction(); },
                            platform::ui::ControlEventTouchUpInside);
    deleteButton_ = Button::create(ButtonType::System);
    deleteButton_->setTitle(platform::localized(filecell::kDeleteFile));
    deleteButton_->setImage(fileArtwork("dveMinus.png"));
    deleteButton_->setTitleEdgeInsets(EdgeInsets{0, -5, 0, -5});
    deleteButton_->setContentHorizontalAlignment(ContentHorizontalAlignment::Right);
    deleteButton_->setTintColor(Color::rgba(1, 0.23, 0.19));
    deleteButton_->addTarget(this, [self](platform::ui::Control&) { self->deleteAction(); },
                             platform::ui::ControlEventTouchUpInside);
    importButton_ = Button::create(ButtonType::System);
    importButton_->setTitle(platform::localized(filecell::kImportAction));
    importButton_->setImage(fileArtwork("dveDrillDown.png"));
    importButton_->setImageEdgeInsets(EdgeInsets{0, 5, 0, 10});
    importButton_->setTitleEdgeInsets(EdgeInsets{0, 15, 0, 5});
    importButton_->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    importButton_->addTarget(this, [self](platform::ui::Control&) { self->importAction(); },
                             platform::ui::ControlEventTouchUpInside);
    for (const auto& b : {shareButton_, deleteButton_, importButton_}) {
        b->setHidden(true);
        contentView().addSubview(b);
    }
    // Frames are set only in layoutSubviews, which skips the buttons until they exist, so new ones
    // need another pass.
    setNeedsLayout();
}

void kivFileCell::showButtons(bool selected, bool animated) {
    // An unselected row without buttons has nothing to hide, so plain rows never create them.
    if (!selected && !shareButton_) return;
    makeButtons();
    const std::vector<Button*> shown = isImportable(file_.ex)
                                           ? std::vector<Button*>{shareButton_.get(), deleteButton_.get(), importButton_.get()}
                                           : std::vector<Button*>{shareButton_.get(), deleteButton_.get()};
    // All three are reset, not just those to be shown: a fade still running is stopped and full
    // opacity restored, so a later show without animation is not left transparent.
    for (const auto& b : {shareButton_, deleteButton_, importButton_}) {
        platform::ui::Animations::removeAll(*b);
        b->setHidden(true);
        b->setAlpha(1);
    }
    if (!selected) return;
    for (Button* b : shown) {
        b->setHidden(false);
        if (animated) b->setAlpha(0);
    }
    if (!animated) return;
    platform::ui::AnimationOptions options;
    options.delay = filecell::kFadeDelay;
    // The list of buttons is copied into the closure, since the local one ends with this method.
    platform::ui::Animations::animate(
        filecell::kFadeDuration,
        [shown] {
            for (Button* b : shown) b->setAlpha(1);
        },
        {}, options);
}

void kivFileCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double w = contentView().bounds().width;
    fileName_->setFrame(Rect{40, 4, w - 55, 20});
    fileDate_->setFrame(Rect{40, 23, 150, 20});
    fileSize_->setFrame(Rect{w - 150, 23, 140, 20});
    if (!shareButton_) return;
    shareButton_->setFrame(Rect{40, 47, w - 150, 40});
    deleteButton_->setFrame(Rect{w - 130, 47, 110, 40});
    // Import sits below the other two, whose frames end at 87, and itself ends at 127; the row's
    // height has to allow for that.
    importButton_->setFrame(Rect{40, 87, w - 60, 40});
}

void kivFileCell::shareAction() {
    if (auto list = filesController.lock()) list->shareFile(file_.path);
}

// Reached only for "pvd" and "lnt" entries, as showButtons keeps the button hidden for others.
void kivFileCell::importAction() {
    if (auto list = filesController.lock()) list->importFile(file_.path);
}

void kivFileCell::deleteAction() {
    if (auto list = filesController.lock()) list->deleteFile(file_.path);
}
