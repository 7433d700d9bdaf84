#pragma once
// The forms of the display tree drawn with Dear ImGui over the rest, in the game's colours and
// font: real text fields (caret, selection, the system clipboard, input methods) and buttons.
// It sees every SDL event first and keeps from the game what belongs to a form: the keys while
// one of its fields has the keyboard, and the presses and wheel turns that land on a form.

#include <SDL.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/draw_walk.h"

struct ImGuiContext;

namespace halvo {

class Form;

class SdlForms {
public:
    // `fontPath` is the game's font; without one ImGui's own is used.
    SdlForms(SDL_Window* window, SDL_Renderer* renderer, const std::string& fontPath);
    ~SdlForms();
    SdlForms(const SdlForms&) = delete;
    SdlForms& operator=(const SdlForms&) = delete;

    // Passes an event to the forms; true when it is theirs alone and the game must not see it.
    bool take(const SDL_Event& e);
    // Draws the forms met while the tree was drawn, over it, in the same window pixels.
    void draw(const std::vector<std::pair<const Form*, DrawState>>& forms);
    // Runs the press of the button clicked while the forms were last drawn. Apart from the
    // drawing, as the press may change the tree (a started stage drops the form).
    void runPressed();
    // Whether a field has the keyboard now.
    bool typing() const;

private:
    // Builds the font atlas for text of `pixels` pixels, when it is not that already.
    void useFontSize(int pixels);
    void applyTheme(double scale);
    bool overForm(double x, double y) const;
    // Hands ImGui the keys and text that came since its last frame, as far as it can take them
    // in one frame: it reads keys as held or not once a frame, so a key that went down and up
    // between two frames (a quick tap, a tool's typing) would be lost. A key's second change,
    // or the modifiers' second, waits for the next frame.
    void feedKeys();

    struct KeyChange {
        bool text = false;     // typed text, or a key going down or up
        std::string typed;     // text
        int scancode = 0;      // key
        bool down = false;
        Uint16 modifiers = 0;  // the modifiers held with the key
    };
    std::deque<KeyChange> keysToFeed_;

    // What a text area shows while it does not have the keyboard: its lines cut where no
    // window is wide enough to show more.
    struct AreaView {
        static constexpr std::size_t SHOWNLINEBYTES = 2000;
        std::string source;  // the text it was made from
        std::string shown;   // that text with its lines cut, when any was cut
        bool cut = false;
        // Follows the text; whether it had a line to cut (and `shown` is to be shown).
        bool refresh(const std::string& text);
    };
    std::map<unsigned int, AreaView> areaViews_;

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    ImGuiContext* context_;
    std::string fontPath_;
    int fontPixels_ = 0;
    double themeScale_ = 0;
    // Where the forms were drawn last, in window pixels: presses there are theirs.
    std::vector<Rect> drawnAt_;
    // The press the forms took, so that its release is theirs too.
    bool pressTaken_ = false;
    // The left button as the events told it, in drawable pixels.
    double mouseX_ = -1, mouseY_ = -1;
    bool mouseHeld_ = false, mousePressedSinceFrame_ = false;
    bool textInputOn_ = false;
    // The button clicked in the last drawing: its form and id.
    const Form* pressedForm_ = nullptr;
    std::string pressedId_;
};

}  // namespace halvo
