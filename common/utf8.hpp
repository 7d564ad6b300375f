#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace calidra::common {

// Length of the well-formed UTF-8 sequence starting at `text[pos]`, or 0 when the bytes
// there are not one (bad lead byte, overlong form, surrogate, beyond U+10FFFF, cut short).
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos);

bool is_valid_utf8(std::string_view text);

// Each maximal ill-formed subsequence becomes one U+FFFD, as web browsers decode.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace calidra::common
