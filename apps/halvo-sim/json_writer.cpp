/*
 * Places the commas and colons and turns numbers and strings into JSON text, all appended to one
 * buffer. Two flags carry the state: first_ holds back the comma after an opening bracket,
 * afterKey_ the one between a key and its value. Closing a bracket clears first_, so nesting needs
 * no stack, but the caller must balance the calls.
 */
#include "json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace halvo {

void JsonWriter::sep() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_) out_ += ',';
    first_ = false;
}

JsonWriter& JsonWriter::key(std::string_view k) {
    value(k);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(double v) {
    sep();
    if (!std::isfinite(v)) {
        out_ += "null";
        return *this;
    }
    if (v == 0) v = 0;  // no "-0"
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view s) {
    sep();
    out_ += '"';
    for (char c : s) {
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                // Without the cast, a UTF-8 byte such as 0xC3 is negative where char is signed and
                // would be escaped as a control character.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char b[8];
                    std::snprintf(b, sizeof b, "\\u%04x", c);
                    out_ += b;
                } else {
                    out_ += c;
                }
        }
    }
    out_ += '"';
    return *this;
}

}  // namespace halvo
