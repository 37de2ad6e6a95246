// Typing into a text field in the desktop window: keys and text events from SDL, and plain
// text to and from the desktop clipboard. Runs under SDL's dummy video driver unless the
// environment chooses another (SDL_VIDEODRIVER=x11 under Xvfb).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/foundation/files/Pasteboard.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "platform/host/windowed/WindowedHost.h"
#include "tests/windowed/SdlEvents.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/Window.h"

using namespace platform;
using namespace platform::ui;
using namespace sdltest;

namespace {

// Drives a single text field through SDL: a click gives it focus, text events insert characters,
// key events edit, select, copy and paste, and a right click opens the menu. The field is made
// only when the screen's view loads, so the fixture shows the window and runs frames before a test
// uses it. Events wait in SDL's queue until frames run, and clipboard checks look at both the
// desktop's text and the program's own pasteboard.
class FieldScreen : public ViewController {
public:
    void viewDidLoad() override {
        field = std::make_shared<TextField>(Rect{40, 60, 300, 30});
        field->setBorderStyle(TextBorderStyle::RoundedRect);
        view()->addSubview(field);
    }
    std::shared_ptr<TextField> field;
};

void click(Point p) {
    mouseButton(SDL_MOUSEBUTTONDOWN, p);
    mouseButton(SDL_MOUSEBUTTONUP, p);
}

void text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event starts zeroed and the copy stops one byte short of the buffer, so the text stays
    // terminated; longer text is cut.
    std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    push(e);
}

// The modifiers travel in the event itself, so SDL's global modifier state stays untouched. No
// text event goes with the key.
void key(SDL_Keycode code, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = code;
    e.key.keysym.mod = mod;
    push(e);
}

class WindowedText : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!openOnDummyDriver(host_, &error)) GTEST_SKIP() << "no SDL window here: " << error;
        window_ = std::make_shared<Window>(Rect{0, 0, 1024, 768});
        screen_ = std::make_shared<FieldScreen>();
        window_->setRootViewController(screen_);
        window_->makeKeyAndVisible();
        host_.start();
        frames(2);
    }
    void TearDown() override {
        host_.close();
        Animations::setEnabled(false);
    }
    host::WindowedHost host_;
    std::shared_ptr<Window> window_;
    std::shared_ptr<FieldScreen> screen_;
};

}  // namespace

TEST_F(WindowedText, TypedTextAndKeysEditTheFieldUnderTheClick) {
    TextField& field = *screen_->field;
    click(field.convertPoint(field.bounds().center(), nullptr));
    frames(2);
    ASSERT_TRUE(field.isEditing());
    text("Plan");
    text("\xC3\xA9t\xC3\xA9");  // "été", composed by the desktop's input method
    // The text is now 9 bytes (4 + 2 + 1 + 2). Backspace takes the last "é" whole, leaving 7, and
    // Shift-Left selects back from 7 to 6.
    key(SDLK_BACKSPACE);
    key(SDLK_LEFT, KMOD_LSHIFT);
    frames(2);
    EXPECT_EQ(field.text(), "Plan\xC3\xA9t");
    EXPECT_EQ(field.selectedRange(), (TextRange{6, 1}));  // the "t" after the two bytes of "é"
    key(SDLK_RETURN);
    frames(2);
    EXPECT_FALSE(field.isEditing());
}

TEST_F(WindowedText, PasteComesFromTheDesktopClipboardAndCopyGoesToIt) {
    TextField& field = *screen_->field;
    click(field.convertPoint(field.bounds().center(), nullptr));
    frames(2);
    ASSERT_EQ(SDL_SetClipboardText("from the desktop"), 0) << SDL_GetError();
    // The change is announced and given frames before Ctrl-V, so the paste finds the new text.
    SDL_Event update{};
    update.type = SDL_CLIPBOARDUPDATE;
    push(update);
    frames(2);
    key(SDLK_v, KMOD_LCTRL);
    frames(2);
    EXPECT_EQ(field.text(), "from the desktop");

    // From the end of the pasted text this selects back one word, "desktop", without the space
    // before it.
    key(SDLK_LEFT, KMOD_LCTRL | KMOD_LSHIFT);
    key(SDLK_c, KMOD_LCTRL);
    frames(2);
    EXPECT_EQ(host::WindowedHost::clipboardText(), "desktop");
    EXPECT_EQ(Pasteboard::general().string(), "desktop");
}

TEST_F(WindowedText, ARightClickOpensTheEditMenuOnTheField) {
    TextField& field = *screen_->field;
    Pasteboard::general().setString("something to paste");  // so the menu has a command
    Point p = field.convertPoint(field.bounds().center(), nullptr);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_PRESSED;
    e.button.x = static_cast<Sint32>(p.x);
    e.button.y = static_cast<Sint32>(p.y);
    push(e);
    // The same event is sent again as the release, keeping its button and position.
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    push(e);
    frames(60);
    // No left click came first, so the right click itself must have started editing.
    EXPECT_TRUE(field.isEditing());
    EXPECT_TRUE(MenuController::shared().isMenuVisible());
    // The menu controller is shared, so an open menu would outlast this test.
    MenuController::shared().setMenuVisible(false);
}
