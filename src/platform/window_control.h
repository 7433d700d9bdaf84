#pragma once
// The window the game draws in, as far as the game itself changes it: fullscreen or not.
// The backend's window answers; without one (headless runs, tests) a stand-in keeps the
// choice, so the rules that use it run the same.

namespace halvo {

class WindowControl {
public:
    virtual ~WindowControl() = default;
    virtual bool fullscreen() const = 0;
    // Borderless fullscreen on the window's display, or back to the window as it was. Returns
    // whether the window is now as asked.
    virtual bool setFullscreen(bool on) = 0;
};

class HeadlessWindow : public WindowControl {
public:
    bool fullscreen() const override { return fullscreen_; }
    bool setFullscreen(bool on) override {
        fullscreen_ = on;
        return true;
    }

private:
    bool fullscreen_ = false;
};

}  // namespace halvo
