// The application's side of the defaults suite it shares with the Today widget: the focus
// object's identifier, picture and names, written on resign-active and read back at launch.
#include <algorithm>

#include "core/kivDiagramm.h"
#include "core/screens/AppDelegate_Shared.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/app/Device.h"

namespace {

constexpr const char* kNoContextObject = "No context object";

constexpr double kMaxSide = 230;
constexpr double kMargin = 15;

}  // namespace

// The margin is added on both sides after the limit is applied: an object of 100 by 50 gives 130
// by 80, and neither side of the result passes 260.
platform::Size AppDelegate_Shared::focusImageSize(platform::Size objectSize) {
    double w = objectSize.width, h = objectSize.height;
    if (w > kMaxSide) {
        h = w * h / kMaxSide;
        w = kMaxSide;
    }
    h = std::min(h, kMaxSide);
    return {w + 2 * kMargin, h + 2 * kMargin};
}

// Past the suite check, each path sets or removes all four keys, so nothing of an earlier focus
// object stays behind.
void AppDelegate_Shared::reportToAppGroup() {
    auto suite = platform::UserDefaults::suite(kivAppGroupSuite);
    if (!suite) return;
    auto focus = kivObject::focusObject();
    if (!focus) {
        // 0 marks that there is no focus object, and the folder name's key carries the message in
        // its place.
        suite->setInteger(0, kFocusObjectIDKey);
        suite->setObject(platform::localized(kNoContextObject), kFocusObjectFolderNameKey);
        suite->removeObjectForKey(kFocusObjectImageKey);
        suite->removeObjectForKey(kFocusObjectDiagramNameKey);
        return;
    }
    const platform::Size size = focusImageSize(focus->rect().size());
    {
        platform::gfx::ImageContext ctx(size, platform::ui::Device::scale(), false);
        // Taking both margins off the image size leaves the object's area, so the drawing sits 15
        // in from each edge.
        focus->draw(ctx, platform::Rect{kMargin, kMargin, size.width - 2 * kMargin, size.height - 2 * kMargin});
        platform::Image image = ctx.image();
        // Without PNG data the old picture goes, since it would otherwise stand beside the new
        // object's identifier.
        if (!image.pngData().empty()) {
            suite->setObject(image.pngData(), kFocusObjectImageKey);
        } else {
            suite->removeObjectForKey(kFocusObjectImageKey);
        }
    }
    suite->setInteger(static_cast<int64_t>(focus->kivID()), kFocusObjectIDKey);
    auto diagram = focus->diagramm();
    suite->setObject(diagram ? diagram->name().value_or("") : std::string(), kFocusObjectDiagramNameKey);
    auto parent = diagram ? diagram->parent() : nullptr;
    if (parent && parent->kivType() == ObjectTypeFolder) {
        suite->removeObjectForKey(kFocusObjectFolderNameKey);
    } else {
        suite->setObject(focus->folderName(), kFocusObjectFolderNameKey);
    }
}

void AppDelegate_Shared::initFromAppGroup() {
    auto suite = platform::UserDefaults::suite(kivAppGroupSuite);
    if (!suite) return;
    // A negative number cast to unsigned would become a huge identifier, so it is raised to 0, the
    // number written when nothing has the focus.
    kivObject::setFocusObjectID(static_cast<uint64_t>(std::max<int64_t>(0, suite->integerForKey(kFocusObjectIDKey))));
}
