#pragma once
// Reading a whole file or stream that comes from outside, refusing one larger than a bound,
// so that no input can make the program allocate without limit.

#include <cstddef>
#include <iosfwd>
#include <string>

namespace halvo {

enum class BoundedRead { ok, cannotRead, tooLarge };

// Reads all of `in` into `text`; stops as soon as more than `limit` bytes have come.
BoundedRead readBounded(std::istream& in, std::size_t limit, std::string& text);

// The same for the file at `path`.
BoundedRead readBoundedFile(const std::string& path, std::size_t limit, std::string& text);

}  // namespace halvo
