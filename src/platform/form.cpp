/*
 * Builds the items of a form and finds them again by id. Each maker fills the fields its kind uses
 * and leaves the others at their defaults, and the form holds the items by value.
 */
#include "platform/form.h"

namespace halvo {

namespace {
FormItem made(FormItem::Kind kind, std::string id, Rect box) {
    FormItem i;
    i.kind = kind;
    i.id = std::move(id);
    i.box = box;
    return i;
}
}  // namespace

FormItem FormItem::words(std::string id, Rect box, std::string caption, bool quiet) {
    FormItem i = made(Kind::Text, std::move(id), box);
    i.caption = std::move(caption);
    i.quiet = quiet;
    return i;
}

FormItem FormItem::liveWords(std::string id, Rect box, std::function<std::string()> live, bool quiet) {
    FormItem i = made(Kind::Text, std::move(id), box);
    i.live = std::move(live);
    i.quiet = quiet;
    return i;
}

// Keeps the address of `text`, as area() does, so the string must outlive the item and stay where
// it is.
FormItem FormItem::line(std::string id, Rect box, std::string& text) {
    FormItem i = made(Kind::Line, std::move(id), box);
    i.text = &text;
    return i;
}

FormItem FormItem::area(std::string id, Rect box, std::string& text) {
    FormItem i = made(Kind::Area, std::move(id), box);
    i.text = &text;
    return i;
}

FormItem FormItem::button(std::string id, Rect box, std::string caption, std::function<void()> pressed) {
    FormItem i = made(Kind::Button, std::move(id), box);
    i.caption = std::move(caption);
    i.pressed = std::move(pressed);
    return i;
}

// The reference points into the vector, so another add() may move the items and leave it dangling.
FormItem& Form::add(FormItem item) {
    items.push_back(std::move(item));
    return items.back();
}

// Where ids repeat, the first in the list is found.
FormItem* Form::item(std::string_view id) {
    for (FormItem& i : items) {
        if (i.id == id) return &i;
    }
    return nullptr;
}

bool Form::press(std::string_view id) {
    FormItem* i = item(id);
    if (!i || i->kind != FormItem::Kind::Button || !i->pressed) return false;
    // The handler may rebuild the form's items; it runs on a copy.
    std::function<void()> pressed = i->pressed;
    pressed();
    return true;
}

std::string Form::shownText(const FormItem& item) const {
    return item.live ? item.live() : item.caption;
}

// Starts from an empty rectangle, which united() ignores: boxes spanning x 10 to 20 and 30 to 50
// give x 10, width 40.
Rect Form::itemBounds() const {
    Rect r;
    for (const FormItem& i : items) r = r.united(i.box);
    return r;
}

}  // namespace halvo
