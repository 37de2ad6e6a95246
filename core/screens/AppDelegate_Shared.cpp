// The shared delegate: the launch up to the first screen, URLs and files, switching the main
// screen, the saving indicator, the news panel, the guide prompt and the error alert.
#include "core/screens/AppDelegate_Shared.h"

#include <filesystem>
#include <map>
#include <numbers>

#include "canvas/screens/kivDiagViewController.h"
#include "core/ErrorTexts.h"
#include "core/UnsavedChanges.h"
#include "core/kivDiagramm.h"
#include "exchange/ImportQueue.h"
#include "exchange/kivCloudCoordinator.h"
#include "execution/kivTriggerWatch.h"
#include "gantt/kivGanttViewController.h"
#include "navigation/kivAdvController.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/text/URL.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"
#include "reports/kivReportViewController.h"

namespace {

constexpr const char* kErrorTitle = "Error";
constexpr const char* kOkButton = "Ok";
constexpr const char* kGuidePromptTitle = "New User Guide content";
constexpr const char* kUpdateGuideButton = "Update User Guide";
constexpr const char* kNotNowButton = "Not now";
constexpr const char* kQuitTitle = "Changes not saved";
// Why, what to do about it (by the cause, ErrorTexts.h), and what quitting loses (after "your").
constexpr const char* kQuitMessage = "Your changes could not be saved: %@. %@ Quitting now loses your %@.";
constexpr const char* kTryAgainButton = "Try Again";
constexpr const char* kQuitWithoutButton = "Quit Without Saving";
constexpr const char* kCancelButton = "Cancel";
constexpr const char* kReadOnlyMark = "Read-only: changes are not saved";
constexpr double kReadOnlyMarkHeight = 20;  // the status area
constexpr double kReadOnlyMarkFontSize = 12;
constexpr const char* kSavingImage = "saveInd7";
constexpr const char* kSavingImageType = "png";

constexpr double kIndicatorInset = 100;
constexpr double kIndicatorTravel = 30;
constexpr double kIndicatorDuration = 0.8;
constexpr double kIndicatorSide = 44;

// The saving indicator's picture: the bundle's, else a drawn disk with a down arrow (drawn
// as a template, so the tint colours it).
platform::Image savingIndicatorImage() {
    if (auto path = platform::Bundle::pathForResource(kSavingImage, kSavingImageType)) {
        if (auto img = platform::Image::fromFile(*path)) return *img;
    }
    const double scale = platform::ui::Device::scale();
    platform::gfx::ImageContext ctx({kIndicatorSide, kIndicatorSide}, scale);
    ctx.setFillColor(platform::gfx::Color::black());
    ctx.setStrokeColor(platform::gfx::Color::black());
    ctx.setLineWidth(3);
    ctx.strokeEllipse({4, 4, kIndicatorSide - 8, kIndicatorSide - 8});
    ctx.beginPath();
    ctx.moveTo(kIndicatorSide / 2, 12);
    ctx.lineTo(kIndicatorSide / 2, 30);
    ctx.moveTo(14, 22);
    ctx.lineTo(kIndicatorSide / 2, 31);
    ctx.lineTo(kIndicatorSide - 14, 22);
    ctx.stroke();
    return ctx.image();
}

}  // namespace

std::shared_ptr<AppDelegate_Shared> AppDelegate_Shared::create() {
    auto d = std::make_shared<AppDelegate_Shared>();
    d->init();
    return d;
}

std::shared_ptr<AppDelegate_Shared> AppDelegate_Shared::shared() {
    return std::dynamic_pointer_cast<AppDelegate_Shared>(sharedDelegate());
}

bool AppDelegate_Shared::didFinishLaunching(platform::ui::Application& app, const platform::ui::LaunchOptions& options) {
    application(app, options);
    // The launch URL was dealt with inside the launch: the application must not open it a
    // second time.
    return options.url.empty();
}

bool AppDelegate_Shared::openURL(platform::ui::Application& app, const std::string& url) { return application(app, url); }

bool AppDelegate_Shared::application(platform::ui::Application& app, const platform::ui::LaunchOptions& options) {
    applicationDidFinishLaunchingBase();
    if (!isFirstLaunch_) initFromAppGroup();
    // Files a former run was given and did not import yet wait before any given now; only the
    // copy that writes the store keeps (and takes up) that list.
    ImportQueue::shared().open(!isReadOnly());
    // A URL given at the very first start is opened as well, once the first content exists:
    // it was asked for, and there is nothing it could clash with.
    if (!options.url.empty()) application(app, options.url);
    if (!window_) {
        const platform::Size screen = platform::ui::Device::screenSize();
        window_ = std::make_shared<platform::ui::Window>(platform::Rect{0, 0, screen.width, screen.height});
    }
    const int64_t type = rootViewTypeToOpen_ == RootViewTypeGantt ? RootViewTypeGantt : RootViewTypeDiagram;
    auto screen = rootScreenFor(type, startDiagramm_);
    if (screen && !screen->canBeShown()) {
        // A stored screen this build cannot show: the diagram screen, which is remembered.
        platform::log::warning("the stored root screen " + std::to_string(type) + " cannot be shown; opening the diagram screen");
        rootViewTypeToOpen_ = RootViewTypeDiagram;
        screen = rootScreenFor(RootViewTypeDiagram, startDiagramm_);
    }
    setDiagCont(screen);
    startDiagramm_.reset();
    if (isReadOnly()) markReadOnlyStore();
    // A first start restores the guide; so does the start after one that ended before it was in.
    if (isFirstLaunch_ || isUserGuideOwed()) {
        if (diagCont_) diagCont_->restoreUserGuide();
    } else if (!isVersionFlag_) {
        showVersionAdvertising();
    }
    // Imports run as the screen's jobs, after the guide's restore at a first start.
    ImportQueue::shared().startNext();
    return true;
}

namespace {

// Calls `make` with the screen class of a root view type.
template <class Make>
std::shared_ptr<kivRootViewController> withScreenClass(int64_t type, Make make) {
    switch (type) {
        case RootViewTypeGantt: return make.template operator()<kivGanttViewController>();
        case RootViewTypeReport: return make.template operator()<kivReportViewController>();
        default: return make.template operator()<kivDiagViewController>();
    }
}

}  // namespace

std::shared_ptr<kivRootViewController> AppDelegate_Shared::rootScreenFor(int64_t type,
                                                                          const std::shared_ptr<kivDiagramm>& d) {
    return withScreenClass(type, [&d]<class T>() -> std::shared_ptr<kivRootViewController> {
        return kivRootViewController::initWithDiagramm<T>(d);
    });
}

bool AppDelegate_Shared::canShowRootViewType(int64_t type) const {
    if (diagCont_ && diagCont_->rootViewType() == type) return true;
    // Whether a screen can be shown is its class's answer: ask a screen of that type once,
    // rather than building one (a Gantt screen loads its whole chart) on every toolbar set-up.
    static std::map<int64_t, bool> answers;
    static const bool reset = (platform::registerReset("AppDelegate_Shared.rootViewTypes", [] { answers.clear(); }), true);
    (void)reset;
    if (auto it = answers.find(type); it != answers.end()) return it->second;
    // No screen without a diagram. With one, the screen is not set up on it: the answer is its
    // class's, and a Gantt screen set up would build its whole chart only to be dropped.
    const bool haveDiagram = (diagCont_ && diagCont_->diagramm()) || rootDiagramm_;
    auto screen = !haveDiagram ? nullptr : withScreenClass(type, []<class T>() -> std::shared_ptr<kivRootViewController> {
        return std::make_shared<T>();
    });
    const bool shown = screen && screen->canBeShown();
    answers[type] = shown;
    return shown;
}

std::shared_ptr<RootScreen> AppDelegate_Shared::rootScreen() const { return diagCont_; }

void AppDelegate_Shared::setDiagCont(const std::shared_ptr<kivRootViewController>& c) {
    diagCont_ = c;
    if (window_ && c) window_->setRootViewController(c);
}

bool AppDelegate_Shared::application(platform::ui::Application&, const std::string& url) {
    if (isURLOfScheme(url, kFileScheme)) {
        // Imported as a job, never read on the main thread: it waits its turn in the queue,
        // and the imported diagram is shown once it is in.
        auto parsed = platform::URL::parse(url);
        const std::string path = parsed ? parsed->path() : std::string();
        auto taken = path.empty() ? platform::FileStatus::failure("the URL names no file") : ImportQueue::shared().take(path);
        if (!taken) {
            platform::log::warning("not imported: " + platform::log::quoted(url) + ": " + platform::log::escaped(taken.error));
            return false;
        }
        ImportQueue::shared().startNext();
        return true;
    }
    if (!isURLOfScheme(url, kAppScheme)) return false;

    auto found = objectByURL(url);
    if (!found) {
        // Nothing resolved (already reported where it failed): what is shown stays.
        if (!diagCont_) platform::log::info("the launch URL resolved to nothing: " + platform::log::quoted(url));
        return true;
    }
    std::shared_ptr<kivDiagramm> diagram;
    std::shared_ptr<kivObject> object;
    if (found->kivType() == ObjectTypeDiagram) {
        diagram = std::dynamic_pointer_cast<kivDiagramm>(found);
    } else {
        object = found;
        diagram = found->diagramm();
    }
    platform::log::info("URL " + platform::log::quoted(url) + " resolved to " + (object ? "object " : "diagram ") +
                        std::to_string(found->kivID()) + " " + platform::log::quoted(found->name().value_or("")));
    if (diagCont_) {
        if (object) {
            diagCont_->showDiagrammFor(object);
        } else if (diagram) {
            diagCont_->showDiagramm(diagram->kivID());
        }
    } else if (diagram) {
        startDiagramm_ = diagram;
    }
    return true;
}

int64_t AppDelegate_Shared::rootViewType() const {
    if (!diagCont_) return RootViewTypeBase;
    int64_t t = diagCont_->rootViewType();
    return t == RootViewTypeReport ? rootViewTypeToOpen_ : t;
}

void AppDelegate_Shared::setRootViewTo(int64_t type, const std::shared_ptr<kivObject>& object) {
    if (diagCont_ && diagCont_->rootViewType() == type) {
        if (type != RootViewTypeReport) rootViewTypeToOpen_ = type;
        return;
    }
    if (!canShowRootViewType(type)) {
        // Switching would leave a page without a way back; the shown screen stays, and the
        // type is not remembered for the next start either.
        platform::log::warning("root screen " + std::to_string(type) + " cannot be shown; staying on the current one");
        return;
    }
    if (type != RootViewTypeReport) rootViewTypeToOpen_ = type;
    save();
    std::shared_ptr<kivDiagramm> d = object ? object->diagramm() : (diagCont_ ? diagCont_->diagramm() : nullptr);
    if (!d) d = rootDiagramm_;
    startDiagramm_ = d;
    kivDiagramm::setFocusDiagramm(d);
    auto screen = rootScreenFor(type, d);
    if (!screen) return;
    setDiagCont(screen);
    if (object) screen->focusToObject(object);
}

void AppDelegate_Shared::updateDiagrammView() {
    if (diagCont_) diagCont_->updateDiagrammView(false);
}

void AppDelegate_Shared::saveState() {
    if (diagCont_ && diagCont_->diagramm()) startDiagrammID_ = static_cast<int64_t>(diagCont_->diagramm()->kivID());
    AppDelegate_Base::saveState();
}

void AppDelegate_Shared::indicateSavingProcess() {
    if (!window_) return;
    auto view = std::make_shared<platform::ui::ImageView>();
    view->setImage(savingIndicatorImage());
    view->setTemplate(true);
    view->setTintColor(platform::gfx::Color::rgba(0, 0.48, 1));
    view->setUserInteractionEnabled(false);
    view->setFrame({0, 0, kIndicatorSide, kIndicatorSide});

    const double w = window_->bounds().width, h = window_->bounds().height;
    platform::Point start{w / 2, h - kIndicatorInset}, end{w / 2, h - kIndicatorInset + kIndicatorTravel};
    double rotation = 0;
    switch (platform::ui::Device::orientation()) {
        case platform::ui::Orientation::PortraitUpsideDown:
            start = {w / 2, kIndicatorInset};
            end = {w / 2, kIndicatorInset - kIndicatorTravel};
            rotation = std::numbers::pi;
            break;
        case platform::ui::Orientation::LandscapeLeft:
            start = {kIndicatorInset, h / 2};
            end = {kIndicatorInset - kIndicatorTravel, h / 2};
            rotation = std::numbers::pi / 2;
            break;
        case platform::ui::Orientation::LandscapeRight:
            start = {w - kIndicatorInset, h / 2};
            end = {w - kIndicatorInset + kIndicatorTravel, h / 2};
            rotation = -std::numbers::pi / 2;
            break;
        default: break;
    }
    view->setCenter(start);
    if (rotation != 0) view->setTransform(platform::AffineTransform::rotation(rotation));
    window_->addSubview(view);
    platform::ui::Animations::animate(
        kIndicatorDuration,
        [view, end] {
            view->setAlpha(0);
            view->setCenter(end);
        },
        [view](bool) { view->removeFromSuperview(); });
}

void AppDelegate_Shared::storeTurnedReadOnly() {
    // Damage may be found while a job reads: the window is changed on the main thread.
    std::weak_ptr<AppDelegate_Base> weak = weak_from_this();
    platform::RunLoop::main().dispatch([weak] {
        if (auto self = std::dynamic_pointer_cast<AppDelegate_Shared>(weak.lock())) self->markReadOnlyStore();
    });
}

void AppDelegate_Shared::markReadOnlyStore() {
    if (!window_ || readOnlyMark_) return;
    const platform::Rect strip{0, 0, window_->bounds().width, kReadOnlyMarkHeight};
    readOnlyMark_ = std::make_shared<platform::ui::Label>(strip);
    readOnlyMark_->setAutoresizingMask(platform::ui::FlexibleWidth);
    readOnlyMark_->setBackgroundColor(platform::gfx::Color::rgba(1, 0.23, 0.19));
    readOnlyMark_->setTextColor(platform::gfx::Color::white(1));
    readOnlyMark_->setFont(platform::gfx::Font::boldSystemFont(kReadOnlyMarkFontSize));
    readOnlyMark_->setTextAlignment(platform::gfx::TextAlignment::Center);
    readOnlyMark_->setText(platform::localized(kReadOnlyMark));
    readOnlyMark_->setUserInteractionEnabled(false);
    // Above the main screen (always the window's first subview), below what is presented later.
    window_->addSubview(readOnlyMark_);
}

void AppDelegate_Shared::showVersionAdvertising() {
    if (isVersionFlag_) return;
    if (diagCont_) {
        if (auto panel = kivAdvController::create()) diagCont_->presentViewController(panel, true);
    }
    isVersionFlag_ = true;
    saveState();
}

void AppDelegate_Shared::promptGuideReload() {
    if (!isNeedGuideReload_ || !diagCont_) return;
    const bool tablet = platform::ui::Device::isTablet();
    std::optional<std::string> cancel;
    std::vector<std::string> others;
    if (tablet) {
        others.push_back(platform::localized(kNotNowButton));
    } else {
        cancel = platform::localized(kNotNowButton);
    }
    guideSheet_ = std::make_shared<platform::ui::ActionSheet>(platform::localized(kGuidePromptTitle), cancel,
                                                              platform::localized(kUpdateGuideButton), others);
    std::weak_ptr<AppDelegate_Base> weak = weak_from_this();
    guideSheet_->clickedButtonAtIndex = [weak](int index) {
        auto self = std::dynamic_pointer_cast<AppDelegate_Shared>(weak.lock());
        if (self && self->guideSheet_) self->actionSheet(*self->guideSheet_, index);
    };
    guideSheet_->showInView(diagCont_->view().get());
}

void AppDelegate_Shared::actionSheet(platform::ui::ActionSheet& sheet, int buttonIndex) {
    if (buttonIndex == sheet.destructiveButtonIndex() && diagCont_) diagCont_->restoreUserGuide();
}

void AppDelegate_Shared::ReportError(const std::string& message) {
    AppDelegate_Base::ReportError(message);
    // After the store's fault was shown, what fails because of it goes to the log alone; so
    // do the rows of a save, which tells its outcome once.
    if (isStoreFaultReported() || isHoldingReports()) return;
    // One failure, one alert: what one action (one turn of the main loop) reports shows its
    // first report; the rest are in the log and the list.
    if (alertQueued_.exchange(true)) return;
    queueAlert(message);
}

void AppDelegate_Shared::showToUser(const std::string& message) {
    alertQueued_ = true;
    queueAlert(message);
}

void AppDelegate_Shared::queueAlert(const std::string& message) {
    // Reports come from any thread; the alert is always built on the main one.
    std::weak_ptr<AppDelegate_Base> weak = weak_from_this();
    platform::RunLoop::main().dispatch([weak, message] {
        if (auto self = std::dynamic_pointer_cast<AppDelegate_Shared>(weak.lock())) self->alertQueued_ = false;
        // Nor is the same text stacked again while it is still on screen.
        for (const auto& shown : platform::ui::AlertController::visibleAlerts()) {
            if (shown->message() == message) return;
        }
        platform::ui::AlertView alert(platform::localized(kErrorTitle), message, platform::localized(kOkButton));
        alert.show();
    });
}

bool AppDelegate_Shared::shouldTerminate(platform::ui::Application&) {
    if (save(false)) return true;
    askBeforeQuitting();
    return false;
}

void AppDelegate_Shared::askBeforeQuitting() {
    using platform::ui::AlertAction;
    using platform::ui::AlertActionStyle;
    const char* advice = lastSaveAdvice() != nullptr ? lastSaveAdvice() : errortext::kAdviceTryAgain;
    const std::string message = platform::format(platform::localized(kQuitMessage), lastSaveFailure(),
                                                 platform::localized(advice), UnsavedChanges::collect().told());
    auto alert = platform::ui::AlertController::create(platform::localized(kQuitTitle), message);
    std::weak_ptr<AppDelegate_Base> weak = weak_from_this();
    // Offered only where trying again can help: a store not written this run never takes them.
    if (lastSaveMayPass()) {
        alert->addAction(AlertAction{platform::localized(kTryAgainButton), AlertActionStyle::Default, [weak] {
            auto self = std::dynamic_pointer_cast<AppDelegate_Shared>(weak.lock());
            if (!self) return;
            if (self->save(false)) {
                platform::ui::Application::shared().replyToTerminate(true);
            } else {
                self->askBeforeQuitting();
            }
        }});
    }
    alert->addAction(AlertAction{platform::localized(kQuitWithoutButton), AlertActionStyle::Destructive, [weak] {
        if (auto self = std::dynamic_pointer_cast<AppDelegate_Shared>(weak.lock())) self->quitWithoutUnsaved_ = true;
        platform::ui::Application::shared().replyToTerminate(true);
    }});
    alert->addAction(AlertAction{platform::localized(kCancelButton), AlertActionStyle::Cancel,
                                 [] { platform::ui::Application::shared().replyToTerminate(false); }});
    alert->show();
}

void AppDelegate_Shared::applicationWillResignActive() {
    save();
    saveState();
    reportToAppGroup();
    kivCloudCoordinator::coordinator().pauseFilePresenting();
}

void AppDelegate_Shared::applicationDidBecomeActive() {
    kivTriggerWatch::sharedWatch().setTimerDate();
    kivCloudCoordinator::coordinator().activateFilePresenting();
}
