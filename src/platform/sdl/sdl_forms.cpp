#include "platform/sdl/sdl_forms.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "platform/form.h"
#include "platform/sdl/sdl_input.h"

namespace halvo {

namespace {

// The game's colours (the panels, the outlines, the stage boxes' blues), for ImGui's parts.
ImVec4 rgb(uint32_t hex, float alpha = 1) {
    return {((hex >> 16) & 0xFF) / 255.f, ((hex >> 8) & 0xFF) / 255.f, (hex & 0xFF) / 255.f, alpha};
}
constexpr uint32_t INK = 0x2B3048, QUIETINK = 0x6B7591, PAPER = 0xFFFFFF, MIST = 0xE1E7F1;
constexpr uint32_t SKY = 0x6FD3EE, SEA = 0x3486CC, STEEL = 0x9AA3B5;

// Text sizes the font atlas is built at are kept within this range.
constexpr int MINFONTPIXELS = 6, MAXFONTPIXELS = 96;

// The box of an item on the window, in pixels.
struct PixelBox {
    ImVec2 min, max;
    ImVec2 size() const { return {max.x - min.x, max.y - min.y}; }
};
PixelBox pixelBox(const Affine& m, const Rect& r) {
    Quad q = quadCorners(m, r);
    return {{float(std::min(q[0].x, q[2].x)), float(std::min(q[0].y, q[2].y))},
            {float(std::max(q[0].x, q[2].x)), float(std::max(q[0].y, q[2].y))}};
}

}  // namespace

bool SdlForms::AreaView::refresh(const std::string& text) {
    if (text == source) return cut;
    source = text;
    shown.clear();
    cut = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::size_t keep = end - at;
        if (keep > SHOWNLINEBYTES) {
            keep = SHOWNLINEBYTES;
            // Never in the middle of a character.
            while (keep > 0 && (static_cast<unsigned char>(text[at + keep]) & 0xC0) == 0x80) --keep;
            cut = true;
        }
        shown.append(text, at, keep);
        if (end < text.size()) shown += '\n';
        at = end + 1;
    }
    if (!cut) shown.clear();
    return cut;
}

SdlForms::SdlForms(SDL_Window* window, SDL_Renderer* renderer, const std::string& fontPath)
    : window_(window), renderer_(renderer), fontPath_(fontPath) {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the forms' layout is kept between runs: the game places them.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui_ImplSDL2_InitForSDLRenderer(window_);
    ImGui_ImplSDLRenderer_Init(renderer_);
    // The keyboard's text and the input method's window come only while a field is edited
    // (on a phone, that is what brings the on-screen keyboard up).
    SDL_StopTextInput();
}

SdlForms::~SdlForms() {
    ImGui::SetCurrentContext(context_);
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context_);
}

bool SdlForms::typing() const {
    ImGui::SetCurrentContext(context_);
    return !drawnAt_.empty() && ImGui::GetIO().WantTextInput;
}

bool SdlForms::overForm(double x, double y) const {
    return std::any_of(drawnAt_.begin(), drawnAt_.end(), [&](const Rect& r) {
        return x >= r.x && x < r.right() && y >= r.y && y < r.bottom();
    });
}

bool SdlForms::take(const SDL_Event& e) {
    ImGui::SetCurrentContext(context_);
    switch (e.type) {
        case SDL_MOUSEMOTION: {
            Point p = mousePixels(renderer_, e.motion.x, e.motion.y);
            mouseX_ = p.x, mouseY_ = p.y;
            // A drag that began on a form (a selection) is the form's.
            return pressTaken_;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button != SDL_BUTTON_LEFT) return overForm(mouseX_, mouseY_);
            Point p = mousePixels(renderer_, e.button.x, e.button.y);
            mouseX_ = p.x, mouseY_ = p.y;
            mouseHeld_ = e.type == SDL_MOUSEBUTTONDOWN;
            if (mouseHeld_) {
                mousePressedSinceFrame_ = true;
                pressTaken_ = overForm(p.x, p.y);
                return pressTaken_;
            }
            // The release of a press the forms took is theirs too.
            bool taken = pressTaken_;
            pressTaken_ = false;
            return taken;
        }
        case SDL_MOUSEWHEEL:
            ImGui_ImplSDL2_ProcessEvent(&e);
            return overForm(mouseX_, mouseY_);
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL makes mouse events of a finger too, which move the forms' pointer above; the
            // finger itself is kept from the game where it lands on a form.
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(renderer_, &w, &h);
            return overForm(double(e.tfinger.x) * w, double(e.tfinger.y) * h) || pressTaken_;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // With no form shown, the keys are the game's alone.
            if (drawnAt_.empty()) return false;
            KeyChange k;
            k.scancode = e.key.keysym.scancode;
            k.down = e.type == SDL_KEYDOWN;
            k.modifiers = e.key.keysym.mod;
            if (k.scancode >= 0 && k.scancode < int(IM_ARRAYSIZE(ImGui::GetIO().KeysDown))) {
                keysToFeed_.push_back(std::move(k));
            }
            // A release reaches the game too: a key it saw go down must not stay held.
            return e.type == SDL_KEYDOWN && typing();
        }
        case SDL_TEXTINPUT: {
            if (drawnAt_.empty()) return false;
            KeyChange k;
            k.text = true;
            k.typed = e.text.text;
            keysToFeed_.push_back(std::move(k));
            return true;
        }
        case SDL_TEXTEDITING: return true;
        case SDL_WINDOWEVENT:
            ImGui_ImplSDL2_ProcessEvent(&e);
            return false;
        default: return false;
    }
}

void SdlForms::feedKeys() {
    ImGuiIO& io = ImGui::GetIO();
    std::vector<int> changed;
    bool modifiersChanged = false;
    while (!keysToFeed_.empty()) {
        const KeyChange& k = keysToFeed_.front();
        if (k.text) {
            io.AddInputCharactersUTF8(k.typed.c_str());
        } else {
            if (std::find(changed.begin(), changed.end(), k.scancode) != changed.end()) break;
            bool ctrl = k.modifiers & KMOD_CTRL, shift = k.modifiers & KMOD_SHIFT;
            bool alt = k.modifiers & KMOD_ALT, super = k.modifiers & KMOD_GUI;
            bool modifiers = ctrl != io.KeyCtrl || shift != io.KeyShift || alt != io.KeyAlt || super != io.KeySuper;
            if (modifiers && modifiersChanged) break;
            modifiersChanged = modifiersChanged || modifiers;
            io.KeysDown[k.scancode] = k.down;
            io.KeyCtrl = ctrl, io.KeyShift = shift, io.KeyAlt = alt, io.KeySuper = super;
            changed.push_back(k.scancode);
        }
        keysToFeed_.pop_front();
    }
}

void SdlForms::useFontSize(int pixels) {
    pixels = std::clamp(pixels, MINFONTPIXELS, MAXFONTPIXELS);
    if (pixels == fontPixels_) return;
    fontPixels_ = pixels;
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    ImFont* font = nullptr;
    if (!fontPath_.empty()) font = io.Fonts->AddFontFromFileTTF(fontPath_.c_str(), float(pixels));
    if (!font) {
        ImFontConfig config;
        config.SizePixels = float(pixels);
        io.Fonts->AddFontDefault(&config);
    }
    ImGui_ImplSDLRenderer_DestroyFontsTexture();
    ImGui_ImplSDLRenderer_CreateFontsTexture();
}

void SdlForms::applyTheme(double scale) {
    if (std::abs(scale - themeScale_) < 1e-3) return;
    themeScale_ = scale;
    ImGuiStyle s;
    s.WindowPadding = {0, 0};
    s.WindowBorderSize = 0;
    s.FrameRounding = 7;
    s.FrameBorderSize = 1.5f;
    s.FramePadding = {8, 4};
    s.ScrollbarSize = 14;
    s.ScrollbarRounding = 7;
    s.GrabRounding = 7;
    s.ItemSpacing = {0, 0};
    ImVec4* c = s.Colors;
    c[ImGuiCol_Text] = rgb(INK);
    c[ImGuiCol_TextDisabled] = rgb(QUIETINK);
    c[ImGuiCol_WindowBg] = rgb(PAPER, 0);
    c[ImGuiCol_ChildBg] = rgb(PAPER, 0);
    c[ImGuiCol_Border] = rgb(INK, 0.55f);
    c[ImGuiCol_BorderShadow] = rgb(INK, 0);
    c[ImGuiCol_FrameBg] = rgb(PAPER);
    c[ImGuiCol_FrameBgHovered] = rgb(0xF7FBFF);
    c[ImGuiCol_FrameBgActive] = rgb(PAPER);
    c[ImGuiCol_Button] = rgb(MIST);
    c[ImGuiCol_ButtonHovered] = rgb(0xCFEFFA);
    c[ImGuiCol_ButtonActive] = rgb(SKY);
    c[ImGuiCol_TextSelectedBg] = rgb(SKY, 0.55f);
    c[ImGuiCol_ScrollbarBg] = rgb(MIST, 0.8f);
    c[ImGuiCol_ScrollbarGrab] = rgb(STEEL);
    c[ImGuiCol_ScrollbarGrabHovered] = rgb(SEA, 0.8f);
    c[ImGuiCol_ScrollbarGrabActive] = rgb(SEA);
    c[ImGuiCol_NavHighlight] = rgb(SEA);
    s.ScaleAllSizes(float(scale));
    ImGui::GetStyle() = s;
}

void SdlForms::draw(const std::vector<std::pair<const Form*, DrawState>>& forms) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    if (forms.empty()) {
        if (drawnAt_.empty()) return;
        // The last form went: one frame without it lets its field go, and the keys with it.
        drawnAt_.clear();
        keysToFeed_.clear();
        ImGui::NewFrame();
        ImGui::EndFrame();
        SDL_StopTextInput();
        textInputOn_ = false;
        return;
    }
    double scale = verticalScale(forms.front().second.transform);
    useFontSize(static_cast<int>(std::lround(forms.front().first->textSize * scale)));
    applyTheme(scale);

    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The tree is in drawable pixels, and so are the forms: the backend's window points and
    // its own reading of the mouse are replaced by what the events said.
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    io.DisplaySize = {float(pw), float(ph)};
    io.DisplayFramebufferScale = {1, 1};
    io.MousePos = mouseX_ >= 0 ? ImVec2(float(mouseX_), float(mouseY_)) : ImVec2(-FLT_MAX, -FLT_MAX);
    // A press and release between two frames still counts as a click.
    io.MouseDown[0] = mouseHeld_ || mousePressedSinceFrame_;
    io.MouseDown[1] = io.MouseDown[2] = false;
    mousePressedSinceFrame_ = false;
    if (!(io.DeltaTime > 0)) io.DeltaTime = 1.f / 30;
    feedKeys();
    ImGui::NewFrame();

    drawnAt_.clear();
    pressedForm_ = nullptr;
    std::optional<PixelBox> editedAt;
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoFocusOnAppearing;
    int n = 0;
    for (const auto& [form, state] : forms) {
        PixelBox all = pixelBox(state.transform, form->itemBounds());
        drawnAt_.push_back({all.min.x, all.min.y, all.size().x, all.size().y});
        ImGui::SetNextWindowPos(all.min);
        ImGui::SetNextWindowSize(all.size());
        ImGui::Begin(("##form" + std::to_string(n++)).c_str(), nullptr, flags);
        ImGui::PushID(form);
        const float font = ImGui::GetFontSize();
        for (const FormItem& item : form->items) {
            PixelBox box = pixelBox(state.transform, item.box);
            ImVec2 size = box.size();
            ImGui::PushID(item.id.c_str());
            ImGui::SetCursorScreenPos(box.min);
            switch (item.kind) {
                case FormItem::Kind::Text: {
                    std::string shown = form->shownText(item);
                    ImGui::PushClipRect(box.min, box.max, true);
                    ImGui::SetCursorScreenPos({box.min.x, box.min.y + std::max(0.f, (size.y - font) / 2)});
                    if (item.quiet) ImGui::PushStyleColor(ImGuiCol_Text, rgb(QUIETINK));
                    ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
                    if (item.quiet) ImGui::PopStyleColor();
                    ImGui::PopClipRect();
                    break;
                }
                case FormItem::Kind::Line: {
                    if (!item.text) break;
                    // The frame fills the box: the padding takes what the text leaves.
                    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                                        {ImGui::GetStyle().FramePadding.x, std::max(0.f, (size.y - font) / 2)});
                    ImGui::SetNextItemWidth(size.x);
                    ImGui::InputText("##line", item.text);
                    ImGui::PopStyleVar();
                    break;
                }
                case FormItem::Kind::Area: {
                    if (!item.text) break;
                    // ImGui lays out every character of each line it shows, to the end of the
                    // line, however far past the edge: a whole export is one line of megabytes.
                    // Shown without the keyboard, the area never scrolls sideways, so it is
                    // given the lines cut short; the text itself goes in whenever it is
                    // edited, or about to be (a click on it).
                    const ImGuiID id = ImGui::GetID("##area");
                    bool editing = ImGui::GetActiveID() == id ||
                                   (ImGui::IsMouseClicked(0) && ImGui::IsMouseHoveringRect(box.min, box.max));
                    AreaView& view = areaViews_[id];
                    ImGui::PushAllowKeyboardFocus(false);
                    if (editing || !view.refresh(*item.text)) {
                        ImGui::InputTextMultiline("##area", item.text, size);
                    } else {
                        ImGui::InputTextMultiline("##area", &view.shown, size, ImGuiInputTextFlags_ReadOnly);
                    }
                    ImGui::PopAllowKeyboardFocus();
                    break;
                }
                case FormItem::Kind::Button:
                    if (ImGui::Button(item.caption.c_str(), size)) {
                        pressedForm_ = form;
                        pressedId_ = item.id;
                    }
                    break;
            }
            if ((item.kind == FormItem::Kind::Line || item.kind == FormItem::Kind::Area) &&
                ImGui::IsItemActive()) {
                editedAt = box;
            }
            ImGui::PopID();
        }
        ImGui::PopID();
        ImGui::End();
    }
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());

    // The input method's window goes beside the field being edited (window points).
    bool wanted = editedAt.has_value();
    if (wanted != textInputOn_) {
        if (wanted) SDL_StartTextInput();
        else SDL_StopTextInput();
        textInputOn_ = wanted;
    }
    if (editedAt) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        double sx = pw > 0 ? double(ww) / pw : 1, sy = ph > 0 ? double(wh) / ph : 1;
        SDL_Rect r{int(editedAt->min.x * sx), int(editedAt->min.y * sy), int(editedAt->size().x * sx),
                   int(editedAt->size().y * sy)};
        SDL_SetTextInputRect(&r);
    }
}

void SdlForms::runPressed() {
    if (!pressedForm_) return;
    // The tree holds its forms as it draws them; a press writes back into the game, which
    // is the one thing the backend does to the tree.
    Form* form = const_cast<Form*>(pressedForm_);
    pressedForm_ = nullptr;
    std::string id = std::move(pressedId_);
    form->press(id);
}

}  // namespace halvo
