/*
 * Shows the shared focus object and keeps the widget's size in step with it. Data runs one way:
 * updateShareData() rereads the suite into shareData_, setupViews() copies that into the views,
 * and layoutViews() places them and reports the preferred size. viewDidLoad() builds the views and
 * starts the first such pass; widgetPerformUpdate() starts later ones. The button covering the
 * view dims the picture on a press and asks the context to open the object's URL on a release
 * inside.
 */
#include "widget/TodayViewController.h"

#include <algorithm>
#include <cstdio>

#include "core/kivAppGroupSuite.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "widget/kivtIconView.h"

namespace {

constexpr double kPictureSide = 250;
constexpr double kLabelHeight = 50;
constexpr double kFontSize = 14;
constexpr double kGlyphSide = 20;
constexpr double kPhoneX = 2, kTabletX = 10;
constexpr double kRightMargin = 10;
constexpr double kEmptyTop = 2, kEmptyHeightExtra = 7;
constexpr double kColumnSpare = 140;   // room beside the picture that puts the lines in a column
constexpr double kColumnSpacing = 30;  // taken off the width before that test
constexpr double kColumnGap = 7, kColumnTop = 10, kBelowX = 10;
constexpr double kLabelTrailing = 35;
constexpr double kLabelIndent = 25, kLabelTop = 2, kLineHeight = 25, kLineGap = 5;
constexpr double kPressedAlpha = 0.7;
constexpr const char* kObjectURLFormat = "plenvio://local/id:%lld";

const platform::gfx::Color kDiagramColor = platform::gfx::Color::rgba(0, 0, 0, 1);
const platform::gfx::Color kFolderColor = platform::gfx::Color::rgba(0.5, 0.5, 0.5, 1);

}  // namespace

TodayViewController::TodayViewController(platform::widget::ExtensionContext* context) : context_(context) {}

TodayViewController::~TodayViewController() = default;

void TodayViewController::viewDidLoad() {
    using namespace platform::ui;
    const platform::Size size = view()->bounds().size();

    objectImage_ = std::make_shared<ImageView>(platform::Rect{0, 0, kPictureSide, kPictureSide});
    view()->addSubview(objectImage_);

    // Width and height here are provisional: layoutViews() gives each label its fitted frame. Zero
    // lines means no limit, so a long name wraps instead of being cut.
    auto makeLabel = [&](const platform::gfx::Color& color) {
        auto label = std::make_shared<Label>(platform::Rect{0, 0, size.width, kLabelHeight});
        label->setFont(platform::gfx::Font::systemFont(kFontSize));
        label->setNumberOfLines(0);
        label->setAutoresizingMask(FlexibleWidth);
        label->setTextColor(color);
        view()->addSubview(label);
        return label;
    };
    diagramName_ = makeLabel(kDiagramColor);
    folderName_ = makeLabel(kFolderColor);

    auto makeGlyph = [&](const platform::gfx::Color& color, std::int64_t code) {
        auto glyph = std::make_shared<kivtIconView>(platform::Rect{0, 0, kGlyphSide, kGlyphSide});
        // Colour before code: setting the colour asks for no redraw, setting the code does.
        glyph->setIconColor(color);
        glyph->setIconCode(code);
        view()->addSubview(glyph);
        return glyph;
    };
    // Each glyph takes its colour from its label, so the labels have to be made first.
    diagramIcon_ = makeGlyph(diagramName_->textColor(), kivtIconView::kGoToObjectIcon);
    folderIcon_ = makeGlyph(folderName_->textColor(), kivtIconView::kFolderIcon);

    // Last, so it lies over everything and takes every touch.
    gotoObject_ = Button::create(ButtonType::Custom, platform::Rect{0, 0, size.width, size.height});
    gotoObject_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    gotoObject_->addTarget(this, [this](Control&) { objectAction(); }, ControlEventTouchUpInside);
    gotoObject_->addTarget(this, [this](Control&) { objectTouch(); }, ControlEventTouchDown);
    gotoObject_->addTarget(this, [this](Control&) { objectTouchCancel(); }, ControlEventTouchCancel);
    view()->addSubview(gotoObject_);

    // Comes after every view is made, because the refresh ends in setupViews(), which dereferences
    // them.
    updateShareData();
}

void TodayViewController::updateShareData() {
    auto suite = platform::UserDefaults::suite(kivAppGroupSuite);
    if (!suite) return;
    // Another process writes the suite: read its file again.
    suite->synchronize();
    shareData_.objectID = suite->integerForKey(kFocusObjectIDKey);
    // Read even without a focus object, since the empty layout shows this one line.
    shareData_.folderName = suite->stringForKey(kFocusObjectFolderNameKey);
    if (shareData_.objectID != 0) {
        shareData_.diagramName = suite->stringForKey(kFocusObjectDiagramNameKey);
        // Cleared first, so an object shared without a picture doesn't keep the previous object's.
        shareData_.objectImage.reset();
        if (auto png = suite->dataForKey(kFocusObjectImageKey)) shareData_.objectImage = platform::Image::fromPNG(*png);
    } else {
        shareData_.diagramName.reset();
        shareData_.objectImage.reset();
    }
    setupViews();
}

void TodayViewController::setupViews() {
    // An update can arrive before the views exist. The data just read stays in shareData_, and
    // viewDidLoad() runs the refresh again.
    if (!isViewLoaded()) return;
    diagramName_->setText(shareData_.diagramName.value_or(""));
    folderName_->setText(shareData_.folderName.value_or(""));
    objectImage_->setImage(shareData_.objectImage);
    layoutViews();
}

// A hidden line answers `y` unchanged, so the next line moves up into its place. The label is
// measured at the full `width` and then shrunk to its text.
double TodayViewController::layoutLine(platform::ui::Label& label, kivtIconView& icon, bool shown, double x, double y,
                                       double width) {
    label.setHidden(!shown);
    icon.setHidden(!shown);
    if (!shown) return y;
    label.setFrame({x + kLabelIndent, y + kLabelTop, width, kLineHeight});
    const platform::Size fitted = label.sizeThatFits({width, 0});
    label.setFrame({x + kLabelIndent, y + kLabelTop, std::min(fitted.width, width), fitted.height});
    icon.setFrame({x, y, kGlyphSide, kGlyphSide});
    // The taller of text and glyph sets the step. A fitted height of 17 gives max(19, 20) + 5 =
    // 25; a wrapped one of 34 gives 36 + 5 = 41.
    return y + std::max(fitted.height + kLabelTop, kGlyphSide) + kLineGap;
}

void TodayViewController::layoutViews() {
    if (!isViewLoaded()) return;
    const double W = view()->bounds().width;
    if (shareData_.objectID == 0) {
        objectImage_->setHidden(true);
        diagramName_->setHidden(true);
        diagramIcon_->setHidden(true);
        folderIcon_->setHidden(true);
        const double x = platform::ui::Device::isTablet() ? kTabletX : kPhoneX;
        const double width = W - x - kRightMargin;
        // An earlier pass with an object may have hidden this label. Here it shows even when the
        // name is missing, as empty text.
        folderName_->setHidden(false);
        folderName_->setFrame({x, kEmptyTop, width, kLineHeight});
        const platform::Size fitted = folderName_->sizeThatFits({width, 0});
        folderName_->setFrame({x, kEmptyTop, std::min(fitted.width, width), fitted.height});
        // The extra 7 covers the 2 above the text and leaves 5 below: a fitted height of 17 asks
        // for 24.
        setPreferredContentSize({W, fitted.height + kEmptyHeightExtra});
        return;
    }

    // Without a picture these stay 0, and the lines start at the view's top left corner.
    double w = 0, h = 0, x = 0, y = 0;
    if (!shareData_.objectImage) {
        objectImage_->setHidden(true);
    } else {
        objectImage_->setHidden(false);
        // The picture is stored in pixels at the screen's scale.
        const double scale = platform::ui::Device::scale();
        w = shareData_.objectImage->pixelWidth() / scale;
        h = shareData_.objectImage->pixelHeight() / scale;
        objectImage_->setFrame({0, 0, w, h});
        // With W = 400, a picture 220 wide leaves 150, more than 140, so the lines start at x =
        // 227, y = 10. One 250 wide leaves 120, and they go below it at x = 10, y = h.
        if (W - w - kColumnSpacing > kColumnSpare) {
            x = w + kColumnGap;
            y = kColumnTop;
        } else {
            x = kBelowX;
            y = h;
        }
    }
    // The 35 is the label's indent of 25 plus 10 free at the right edge: with W = 400 and x = 227,
    // L is 138 and a full line runs from 252 to 390.
    const double L = W - x - kLabelTrailing;
    y = layoutLine(*folderName_, *folderIcon_, shareData_.folderName.has_value(), x, y, L);
    y = layoutLine(*diagramName_, *diagramIcon_, shareData_.diagramName.has_value(), x, y, L);
    if (context_) context_->setWidgetLargestAvailableDisplayMode(platform::widget::DisplayMode::Expanded);
    // Beside a tall picture the lines end above its lower edge, so the picture's height wins;
    // below it `y` is already past `h`.
    setPreferredContentSize({W, std::max(y, h)});
}

// `done` may be empty, as when TodaySuiteWatcher asks. Otherwise it is told NewData without
// comparing old and new values.
void TodayViewController::widgetPerformUpdate(const std::function<void(platform::widget::UpdateResult)>& done) {
    updateShareData();
    if (done) done(platform::widget::UpdateResult::NewData);
}

// Compact takes the size the host allows; Expanded lays out again, which works out the preferred
// size from the content.
void TodayViewController::widgetActiveDisplayModeDidChange(platform::widget::DisplayMode mode, platform::Size maxSize) {
    if (mode == platform::widget::DisplayMode::Compact) {
        setPreferredContentSize(maxSize);
    } else if (mode == platform::widget::DisplayMode::Expanded) {
        layoutViews();
    }
}

void TodayViewController::objectTouch() { objectImage_->setAlpha(kPressedAlpha); }

void TodayViewController::objectTouchCancel() { objectImage_->setAlpha(1.0); }

void TodayViewController::objectAction() {
    objectImage_->setAlpha(1.0);
    if (context_) context_->openURL(objectURL(shareData_.objectID));
}

std::string TodayViewController::objectURL(std::int64_t objectID) {
    char url[64];
    std::snprintf(url, sizeof url, kObjectURLFormat, static_cast<long long>(objectID));
    return url;
}
