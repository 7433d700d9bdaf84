#include "platform/bounded_read.h"

#include <algorithm>
#include <fstream>
#include <istream>

namespace halvo {

BoundedRead readBounded(std::istream& in, std::size_t limit, std::string& text) {
    text.clear();
    char buf[65536];
    while (in) {
        // One byte past the bound is enough to tell that the input is too large.
        std::size_t want = std::min(sizeof buf, limit + 1 - text.size());
        in.read(buf, static_cast<std::streamsize>(want));
        text.append(buf, static_cast<std::size_t>(in.gcount()));
        if (text.size() > limit) return BoundedRead::tooLarge;
    }
    return in.bad() ? BoundedRead::cannotRead : BoundedRead::ok;
}

BoundedRead readBoundedFile(const std::string& path, std::size_t limit, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return BoundedRead::cannotRead;
    return readBounded(in, limit, text);
}

}  // namespace halvo
