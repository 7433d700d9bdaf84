#pragma once
// Numbers as stage texts carry them.

#include <string>
#include <string_view>

namespace halvo {

// The shortest decimal text that reads back as the same double. Whole numbers have no point
// and no exponent, negative zero is "0", and magnitudes below 1e-6 or from 1e21 up use an
// exponent ("1.5e-7", "1e+21"). Values that are not finite are written as "0", since a
// stage text never holds them.
std::string formatNumber(double v);

// Reads an attribute value: a decimal number, blanks around it allowed. Anything else (an
// empty or missing value, text, NaN or an infinity) reads as 0.
double parseNumber(std::string_view text);

}  // namespace halvo
