#pragma once
// The game's window and its frame loop: an SDL window and renderer that draw the display
// tree, fed with SDL's events and ticked at the game's fixed rate.

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdl/sdl_forms.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/window_control.h"

namespace halvo {

class InputDispatcher;
class Platform;
class RedrawGate;
class SdlAudio;

class SdlWindow : public WindowControl {
public:
    // A resizable, high-DPI window of `width` x `height` points. Without vsync the renderer
    // presents at once, for runs that go frame after frame. None, with the reason, on failure.
    static std::unique_ptr<SdlWindow> open(int width, int height, bool vsync, std::string& error);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // The drawable size in pixels, which the canvas is fitted to.
    void drawableSize(int& width, int& height) const;
    // Clears to the bars' colour and draws the tree, its forms over it; shown by present().
    void render(const Node& root);
    // Shows what render() drew, then runs the press of a form's button clicked in it.
    void present();
    // Whether an event belongs to a form alone (see SdlForms::take).
    bool formsTake(const SDL_Event& e) { return forms_ && forms_->take(e); }
    // Whether a form's text field has the keyboard.
    bool typing() const { return forms_ && forms_->typing(); }
    // Writes what render() drew as a PNG. Call before present(), which may discard it.
    bool saveScreenshot(const std::string& path, std::string& error);

    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Window* window() const { return window_; }

    // Borderless fullscreen on the display the window is on (the desktop's own mode, so
    // nothing flickers), and back.
    bool fullscreen() const override;
    bool setFullscreen(bool on) override;

private:
    SdlWindow(SDL_Window* window, SDL_Renderer* renderer);
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    std::unique_ptr<TreeRenderer> tree_;
    // Made when the tree first shows a form.
    std::unique_ptr<SdlForms> forms_;
};

struct LoopSettings {
    // Quit after this many frames, run back to back without waiting for the tick.
    std::optional<int64_t> frames;
    std::string screenshot;  // with frames: the last frame, as a PNG
    // Report on standard error how long the first frame took from this moment.
    std::optional<std::chrono::steady_clock::time_point> timeStartupFrom;
    // Run before each frame of play (scripted keys, say).
    std::function<void()> beforeFrame;
};

// What every frame does first, on the desktop and in the browser: hands SDL's waiting events
// on (the sound's own to the audio, the rest to the text fields or else the game) and has a
// window that may have lost its contents drawn again. False, at once, when the user quit.
bool takeEvents(Platform& platform, SdlWindow& window, SdlAudio* audio, InputDispatcher& input,
                RedrawGate& redraw);

// Runs the game until it quits; returns the process's exit status.
int runFrameLoop(Platform& platform, SdlWindow& window, SdlAudio* audio,
                 const LoopSettings& settings);

}  // namespace halvo
