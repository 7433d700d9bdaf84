#include "platform/sdl/sdl_forms.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_input.h"

namespace halvo {
namespace {

// A real window on SDL's offscreen driver with a form on the display root, fed with the events
// a user's keyboard and mouse would make, through the same routing as the game's frame loop.
struct FormsInAWindow : ::testing::Test {
    Platform platform;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<InputDispatcher> input;
    Form form;
    std::string area, line;
    int pressed = 0;
    std::vector<int> keysSeen;
    Connection keyWatch;
    int pointerPresses = 0;
    Connection pressWatch;

    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        std::string error;
        window = SdlWindow::open(400, 300, false, error);
        ASSERT_NE(window, nullptr) << error;
        input = std::make_unique<InputDispatcher>(platform);
        // Placed and scaled as the canvas would place it: the items' units are not pixels.
        form.x = 20, form.y = 10;
        form.scaleX = form.scaleY = 1.5;
        form.add(FormItem::area("area", {0, 0, 200, 80}, area));
        form.add(FormItem::line("line", {0, 100, 100, 24}, line));
        form.add(FormItem::button("go", {120, 100, 80, 24}, "go", [this] { ++pressed; }));
        platform.root.addChild(&form);
        keyWatch = platform.root.keyDown.connect([this](KeyEvent& e) { keysSeen.push_back(e.keyCode); });
        pressWatch = platform.root.pointer.pressed.connect([this](PointerEvent&) { ++pointerPresses; });
        frame();
    }
    void TearDown() override {
        platform.root.removeChild(&form);
        window.reset();
    }

    // One frame of the loop: the tree and its forms drawn, then a clicked button's press.
    void frame() {
        window->render(platform.root);
        window->present();
    }
    void send(SDL_Event e) {
        if (!window->formsTake(e)) input->dispatch(e, window->renderer());
    }
    // The middle of an item, in window points (the offscreen window has no high density).
    SDL_Point middle(const char* id) {
        const Rect& b = form.item(id)->box;
        Point p = form.localToGlobal({b.x + b.width / 2, b.y + b.height / 2});
        return {int(p.x), int(p.y)};
    }
    void click(SDL_Point at) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = at.x, e.motion.y = at.y;
        send(e);
        e = {};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = at.x, e.button.y = at.y;
        send(e);
        e.type = SDL_MOUSEBUTTONUP;
        send(e);
        frame();
        frame();
    }
    // A quick tap, down and up before the next frame, as a fast typist or a tool makes it.
    void tap(SDL_Keycode key, SDL_Scancode code, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        send(e);
        e.type = SDL_KEYUP;
        send(e);
    }
    void ctrlTap(SDL_Keycode key, SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_LCTRL;
        e.key.keysym.scancode = SDL_SCANCODE_LCTRL;
        e.key.keysym.mod = KMOD_LCTRL;
        send(e);
        tap(key, code, KMOD_LCTRL);
        e.type = SDL_KEYUP;
        e.key.keysym.mod = KMOD_NONE;
        send(e);
        settle();
    }
    void type(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        send(e);
        settle();
    }
    // Frames enough for ImGui to have taken every key and character sent.
    void settle() {
        for (int i = 0; i < 3; ++i) frame();
    }
};

TEST_F(FormsInAWindow, TypingGoesToTheFieldAndNotToTheGame) {
    tap(SDLK_SLASH, SDL_SCANCODE_SLASH);
    settle();
    EXPECT_EQ(keysSeen, std::vector<int>{keycode::SLASH}) << "no field has the keyboard: the game's key";

    keysSeen.clear();
    click(middle("line"));
    tap(SDLK_SLASH, SDL_SCANCODE_SLASH);
    type("/12");
    EXPECT_EQ(line, "/12");
    EXPECT_TRUE(keysSeen.empty()) << "typed into a field, a key is the field's alone";
    tap(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    settle();
    EXPECT_EQ(line, "/1");

    // Enter lets the field go; the keys are the game's again.
    tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    settle();
    keysSeen.clear();
    tap(SDLK_SLASH, SDL_SCANCODE_SLASH);
    EXPECT_EQ(keysSeen, std::vector<int>{keycode::SLASH});
}

TEST_F(FormsInAWindow, SelectAllCopyAndPasteGoThroughTheSystemClipboard) {
    // A line far longer than the area shows is drawn cut short, but what is copied is whole.
    area = "first line\n" + std::string(50000, 'x') + "\nlast line";
    const std::string whole = area;
    frame();
    click(middle("area"));
    ctrlTap(SDLK_a, SDL_SCANCODE_A);
    ctrlTap(SDLK_c, SDL_SCANCODE_C);
    char* copied = SDL_GetClipboardText();
    EXPECT_EQ(std::string(copied), whole);
    SDL_free(copied);
    EXPECT_EQ(area, whole);

    ctrlTap(SDLK_x, SDL_SCANCODE_X);
    EXPECT_EQ(area, "");
    SDL_SetClipboardText("pasted from elsewhere");
    click(middle("line"));
    ctrlTap(SDLK_v, SDL_SCANCODE_V);
    EXPECT_EQ(line, "pasted from elsewhere");
    click(middle("area"));
    ctrlTap(SDLK_v, SDL_SCANCODE_V);
    EXPECT_EQ(area, "pasted from elsewhere");
}

TEST_F(FormsInAWindow, AButtonActsOnAClickAndTheFormKeepsItsPressesFromTheGame) {
    click(middle("go"));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(pointerPresses, 0) << "a press on the form is not the game's";

    // Pressed on the button but released elsewhere: no click.
    SDL_Point on = middle("go");
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = on.x, e.button.y = on.y;
    send(e);
    frame();
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 5, e.motion.y = 290;
    send(e);
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 5, e.button.y = 290;
    send(e);
    frame();
    frame();
    EXPECT_EQ(pressed, 1);

    click({5, 290});
    EXPECT_EQ(pointerPresses, 1) << "beside the form, presses are the game's";

    // A hidden form takes nothing.
    form.visible = false;
    frame();
    click(middle("go"));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(pointerPresses, 2);
}

}  // namespace
}  // namespace halvo
