#pragma once
// A panel of real text fields and push buttons, for the tools that need typed text. The core
// says what the form holds and where, in the form node's own coordinates, so it follows the
// canvas's scale and placement like any node; the backend draws it over the tree with a
// text-editing widget set (caret, selection, clipboard, input methods) and, while one of its
// fields has the keyboard, keeps the keys it types from the rest of the game.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "platform/node.h"

namespace halvo {

struct FormItem {
    enum class Kind {
        Text,    // a line of words: `caption`, or what `live` says each frame
        Line,    // a one-line text field editing `*text`
        Area,    // a multi-line text field editing `*text`, scrolling when it holds more
        Button,  // a push button labelled `caption`, acting on a click
    };
    Kind kind = Kind::Text;
    // Names the item within its form (the tools find their fields by it).
    std::string id;
    // Where it is drawn, in the form's coordinates.
    Rect box;
    std::string caption;
    // Text: words that follow what they describe (a slot's contents as its number is typed).
    std::function<std::string()> live;
    // Text: drawn quieter than the labels.
    bool quiet = false;
    // Line and Area: the text edited, owned by whoever built the form.
    std::string* text = nullptr;
    // Button: what a click does.
    std::function<void()> pressed;

    static FormItem words(std::string id, Rect box, std::string caption, bool quiet = false);
    static FormItem liveWords(std::string id, Rect box, std::function<std::string()> live, bool quiet = false);
    static FormItem line(std::string id, Rect box, std::string& text);
    static FormItem area(std::string id, Rect box, std::string& text);
    static FormItem button(std::string id, Rect box, std::string caption, std::function<void()> pressed);
};

class Form : public Node {
public:
    // The size of the form's words, in its coordinates.
    double textSize = 16;
    std::vector<FormItem> items;

    FormItem& add(FormItem item);
    // The item named `id`, or null.
    FormItem* item(std::string_view id);
    // Clicks a button: what the backend does when a button is pressed and released on it.
    // False when there is no such button.
    bool press(std::string_view id);
    // What a text item shows now.
    std::string shownText(const FormItem& item) const;
    // The area the items cover, in the form's coordinates.
    Rect itemBounds() const;
};

}  // namespace halvo
