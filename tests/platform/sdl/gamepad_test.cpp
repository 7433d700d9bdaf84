// Gamepads, driven through SDL's virtual joystick: its buttons and stick give the keyboard's
// key codes, a built-in stage played on a pad plays exactly as on the keyboard, and a pad
// pulled out lets go of what it held.

#include "platform/sdl/sdl_gamepad.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "audio/sound_control.h"
#include "platform/bounded_read.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_input.h"
#include "shell/builtin_stages.h"
#include "shell/catalogue.h"
#include "sim/key_script.h"
#include "sim/make_engine.h"
#include "sim/player.h"
#include "sim/player_control.h"
#include "world/stage_text.h"

namespace halvo {
namespace {

using namespace keycode;

// A pad as SDL's virtual joystick driver makes one: all the buttons and axes of a game
// controller, for which SDL makes a controller mapping of its own.
struct VirtualPad {
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID id = -1;

    VirtualPad() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        d.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        d.name = "test pad";
        int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        EXPECT_TRUE(SDL_IsGameController(index)) << "no controller mapping for the virtual pad";
        joystick = SDL_JoystickOpen(index);
        id = SDL_JoystickInstanceID(joystick);
    }
    ~VirtualPad() { unplug(); }
    void button(int b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
    void stick(int value) { SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, Sint16(value)); }
    void unplug() {
        if (!joystick) return;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
        SDL_JoystickClose(joystick);
        joystick = nullptr;
    }
    // Passes SDL's queued events to the dispatcher, as the frame loop does: only this pad's,
    // should the machine have a real one plugged in.
    void pump(InputDispatcher& input) const {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            bool padEvent = e.type >= SDL_CONTROLLERAXISMOTION && e.type <= SDL_CONTROLLERDEVICEREMAPPED;
            SDL_JoystickID from = e.type == SDL_CONTROLLERDEVICEADDED ? SDL_JoystickGetDeviceInstanceID(e.cdevice.which)
                                                                     : e.cdevice.which;
            if (!padEvent || from == id) input.dispatch(e, nullptr);
        }
    }
};

struct Gamepads : ::testing::Test {
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }
    void SetUp() override {
        // What an earlier test's pad left in the queue is not this one's.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
};

// A pad plugged in beside a root, with the key presses and releases that reach the root
// written down as "+39", "-39".
struct PadOnRoot {
    Platform platform;
    InputDispatcher input{platform};
    VirtualPad pad;
    std::vector<std::string> keys;
    Connection downs, ups;

    PadOnRoot() {
        downs = platform.root.keyDown.connect([this](KeyEvent& e) { keys.push_back("+" + std::to_string(e.keyCode)); });
        ups = platform.root.keyUp.connect([this](KeyEvent& e) { keys.push_back("-" + std::to_string(e.keyCode)); });
        pad.pump(input);
    }
    std::vector<std::string> pumped() {
        pad.pump(input);
        return std::exchange(keys, {});
    }
    void keyboard(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        input.dispatch(e, nullptr);
    }
};

using Keys = std::vector<std::string>;

TEST_F(Gamepads, ButtonsGiveTheKeysOfPlayOrOfTheSelectScreen) {
    PadOnRoot p;
    struct Case {
        SDL_GameControllerButton button;
        int inPlay, onSelect;  // 0: no key
    };
    for (const Case& c : {Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, LEFT, LEFT},
                          Case{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, RIGHT, RIGHT},
                          Case{SDL_CONTROLLER_BUTTON_DPAD_UP, UP, UP},
                          Case{SDL_CONTROLLER_BUTTON_DPAD_DOWN, DOWN, DOWN},
                          Case{SDL_CONTROLLER_BUTTON_A, UP, ENTER},
                          Case{SDL_CONTROLLER_BUTTON_B, DOWN, ESCAPE},
                          Case{SDL_CONTROLLER_BUTTON_X, DOWN, 0},
                          Case{SDL_CONTROLLER_BUTTON_START, ESCAPE, ESCAPE},
                          Case{SDL_CONTROLLER_BUTTON_Y, 0, 0},
                          Case{SDL_CONTROLLER_BUTTON_BACK, 0, 0}}) {
        for (bool menu : {false, true}) {
            SCOPED_TRACE(std::string(SDL_GameControllerGetStringForButton(c.button)) +
                         (menu ? " on the select screen" : " in play"));
            int code = menu ? c.onSelect : c.inPlay;
            p.platform.root.menuKeys = menu;
            p.pad.button(c.button, true);
            EXPECT_EQ(p.pumped(), code ? Keys{"+" + std::to_string(code)} : Keys{});
            p.pad.button(c.button, false);
            EXPECT_EQ(p.pumped(), code ? Keys{"-" + std::to_string(code)} : Keys{});
        }
    }
    // A held A that started a stage lets go of Enter, not of the jump it would be now.
    p.platform.root.menuKeys = true;
    p.pad.button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(p.pumped(), Keys{"+13"});
    p.platform.root.menuKeys = false;
    p.pad.button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(p.pumped(), Keys{"-13"});
}

TEST_F(Gamepads, TheStickWalksPastItsDeadZoneAndStopsOnlyWellInsideIt) {
    PadOnRoot p;
    struct Step {
        int value;
        Keys keys;
    };
    for (const Step& s : {Step{14000, {}}, Step{20000, {"+39"}}, Step{14000, {}}, Step{12000, {"-39"}},
                          Step{-20000, {"+37"}}, Step{-14000, {}}, Step{32767, {"-37", "+39"}},
                          Step{-32768, {"-39", "+37"}}, Step{0, {"-37"}}}) {
        SCOPED_TRACE(s.value);
        p.pad.stick(s.value);
        EXPECT_EQ(p.pumped(), s.keys);
    }
    // The other axes walk nowhere.
    for (int axis : {SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_TRIGGERLEFT}) {
        SDL_JoystickSetVirtualAxis(p.pad.joystick, axis, 32767);
        EXPECT_EQ(p.pumped(), Keys{});
    }
}

// A key the keyboard and the pad (on two of its inputs) all hold goes up once all have let go.
TEST_F(Gamepads, AKeyHeldOnTheKeyboardAndThePadGoesUpWhenBothLetGo) {
    PadOnRoot p;
    p.keyboard(SDLK_RIGHT, true);
    EXPECT_EQ(p.pumped(), Keys{"+39"});
    p.pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    p.pad.stick(32767);
    EXPECT_EQ(p.pumped(), Keys{});
    p.keyboard(SDLK_RIGHT, false);
    p.pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    EXPECT_EQ(p.pumped(), Keys{});
    p.pad.stick(0);
    EXPECT_EQ(p.pumped(), Keys{"-39"});

    // The keyboard's presses go out as they come, even of a key the pad holds; its release
    // waits for the pad's.
    p.pad.button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(p.pumped(), Keys{"+38"});
    p.keyboard(SDLK_UP, true);
    p.keyboard(SDLK_UP, false);
    EXPECT_EQ(p.pumped(), Keys{"+38"});
    p.pad.button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(p.pumped(), Keys{"-38"});
}

// A built-in stage played headless, with what the robot does written down each frame.
struct Played {
    Platform platform;
    std::unique_ptr<HalvosEngine> engine;

    explicit Played(int stage) {
        SoundControl::attach(platform.audio.get(), &platform.random);
        StageDescription description;
        std::string error;
        EXPECT_TRUE(readStageText(readCatalogue(CATALOGUETEXT).at(stage), description, error)) << error;
        engine = makeEngine(platform, platform.root, description);
        engine->startEngine();
    }
    std::string frame() {
        platform.runFrame();
        const Player& p = *engine->player;
        std::ostringstream o;
        o << std::setprecision(17) << p.x << ' ' << p.y << ' ' << p.anim << ' ' << p.currentFrame() << " walk "
          << engine->control->walk << (p.carrying ? " carrying" : "") << (engine->win ? " won" : "");
        return o.str();
    }
};

std::vector<Hold> solution(int stage) {
    std::string text, error;
    EXPECT_EQ(readBoundedFile(test::builtinStageFile(stage, ".inputs"), MAXSTAGETEXT, text), BoundedRead::ok);
    std::vector<Hold> holds;
    EXPECT_TRUE(parseInputs(text, holds, error)) << error;
    return holds;
}

// Which of the pad's inputs plays each key of a solution: a button, or the stick (-1).
struct PadLayout {
    int left, right, up, down;
};
constexpr int STICK = -1;

// The frames after a solution's last key, for the robot to reach the gate and the win to show.
constexpr int AFTERKEYS = 90;

std::vector<std::string> playedOnKeys(int stage) {
    Played played(stage);
    std::vector<Hold> holds = solution(stage);
    KeyScript script(holds);
    std::vector<std::string> trace;
    for (int64_t f = 0; f < inputFrames(holds) + AFTERKEYS; ++f) {
        script.step(played.platform.root);
        trace.push_back(played.frame());
    }
    return trace;
}

std::vector<std::string> playedOnPad(int stage, const PadLayout& layout) {
    Played played(stage);
    InputDispatcher input(played.platform);
    VirtualPad pad;
    pad.pump(input);
    auto set = [&](int control, bool held, int stickWay) {
        if (control == STICK) {
            if (held) pad.stick(stickWay > 0 ? 32767 : -32768);
        } else {
            pad.button(control, held);
        }
    };
    auto holdKeys = [&](const std::vector<int>& keys) {
        auto has = [&](int code) { return std::find(keys.begin(), keys.end(), code) != keys.end(); };
        EXPECT_FALSE(layout.left == STICK && layout.right == STICK && has(LEFT) && has(RIGHT));
        if (layout.left == STICK || layout.right == STICK) pad.stick(0);
        set(layout.left, has(LEFT), -1);
        set(layout.right, has(RIGHT), 1);
        set(layout.up, has(UP), 0);
        set(layout.down, has(DOWN), 0);
        EXPECT_FALSE(has(BACKSPACE)) << "a pad has no give-up key in play";
    };
    std::vector<std::string> trace;
    for (const Hold& h : solution(stage)) {
        for (int64_t f = 0; f < h.frames; ++f) {
            holdKeys(h.keys);
            pad.pump(input);
            trace.push_back(played.frame());
        }
    }
    holdKeys({});
    for (int f = 0; f < AFTERKEYS; ++f) {
        pad.pump(input);
        trace.push_back(played.frame());
    }
    return trace;
}

// Stage 3 walks and jumps, stage 6 carries a key too: each is played with the stick and with
// the d-pad, so that every input of play is used.
TEST_F(Gamepads, AStagePlayedOnThePadPlaysAsOnTheKeyboard) {
    if (!test::builtinStagesRequired() && !test::missingBuiltinStages().empty()) GTEST_SKIP();
    constexpr int LEFTPAD = SDL_CONTROLLER_BUTTON_DPAD_LEFT, RIGHTPAD = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    struct Case {
        int stage;
        PadLayout layout;
    };
    std::map<int, std::vector<std::string>> onKeys;
    for (const Case& c : {Case{3, {STICK, STICK, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B}},
                          Case{3, {LEFTPAD, RIGHTPAD, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN}},
                          Case{6, {LEFTPAD, RIGHTPAD, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_X}},
                          Case{6, {STICK, STICK, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B}}}) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        if (!onKeys.count(c.stage)) onKeys[c.stage] = playedOnKeys(c.stage);
        const std::vector<std::string>& keys = onKeys[c.stage];
        ASSERT_NE(keys.back().find(" won"), std::string::npos) << keys.back();
        std::vector<std::string> pad = playedOnPad(c.stage, c.layout);
        ASSERT_EQ(pad.size(), keys.size());
        for (std::size_t f = 0; f < keys.size(); ++f) ASSERT_EQ(pad[f], keys[f]) << "frame " << f;
    }
    // Stage 6 really carries.
    const std::vector<std::string>& six = onKeys[6];
    EXPECT_TRUE(std::any_of(six.begin(), six.end(), [](const std::string& f) { return f.find(" carrying") != std::string::npos; }));
}

TEST_F(Gamepads, APadPulledOutWhileWalkingLetsGoAndTheRobotStops) {
    if (!test::builtinStagesRequired() && !test::missingBuiltinStages().empty()) GTEST_SKIP();
    // Stage 3 starts with a walk to the right.
    Played played(3);
    InputDispatcher input(played.platform);
    std::vector<int> ups;
    auto watch = played.platform.root.keyUp.connect([&](KeyEvent& e) { ups.push_back(e.keyCode); });
    VirtualPad pad;
    pad.pump(input);
    double startX = played.engine->player->x;
    pad.stick(30000);
    pad.pump(input);
    for (int f = 0; f < 20; ++f) played.frame();
    const PlayerControl& control = *played.engine->control;
    ASSERT_EQ(control.walk, 1);
    ASSERT_GT(played.engine->player->x, startX);

    pad.unplug();
    pad.pump(input);
    EXPECT_EQ(ups, std::vector<int>{RIGHT});
    EXPECT_EQ(control.keysDown[RIGHT], 0);
    played.frame();
    EXPECT_EQ(control.walk, 0);
    // The ground brakes it from a walk's speed to a standstill within a few frames.
    for (int f = 0; f < 10; ++f) played.frame();
    EXPECT_LT(std::abs(played.engine->player->v.x), 0.01);

    // SDL lets go of a pulled pad's buttons itself first; the removal notice alone does too.
    VirtualPad second;
    second.pump(input);
    second.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    second.pump(input);
    ups.clear();
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = second.id;
    input.dispatch(removed, nullptr);
    EXPECT_EQ(ups, std::vector<int>{LEFT});
    EXPECT_EQ(control.keysDown[LEFT], 0);
}

}  // namespace
}  // namespace halvo
