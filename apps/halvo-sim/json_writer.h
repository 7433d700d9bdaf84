#pragma once
// A small JSON writer that keeps members in the order written and prints numbers in their
// shortest round-trip form, so traces are stable byte for byte.

#include <string>
#include <string_view>

namespace halvo {

class JsonWriter {
public:
    JsonWriter& beginObject() { sep(); out_ += '{'; first_ = true; return *this; }
    JsonWriter& endObject() { out_ += '}'; first_ = false; return *this; }
    JsonWriter& beginArray() { sep(); out_ += '['; first_ = true; return *this; }
    JsonWriter& endArray() { out_ += ']'; first_ = false; return *this; }
    JsonWriter& key(std::string_view k);
    JsonWriter& value(double v);
    JsonWriter& value(int v) { return value(static_cast<double>(v)); }
    JsonWriter& value(bool v) { sep(); out_ += v ? "true" : "false"; return *this; }
    JsonWriter& value(std::string_view s);
    JsonWriter& value(const char* s) { return value(std::string_view(s)); }
    JsonWriter& null() { sep(); out_ += "null"; return *this; }
    template <typename T>
    JsonWriter& member(std::string_view k, const T& v) { key(k); return value(v); }

    const std::string& str() const { return out_; }
    void clear() { out_.clear(); first_ = true; afterKey_ = false; }

private:
    void sep();
    std::string out_;
    bool first_ = true;
    bool afterKey_ = false;
};

}  // namespace halvo
