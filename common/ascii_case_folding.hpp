#pragma once

#include <string>
#include <string_view>

namespace calidra::common {

// Full Unicode lower-casing as far as it can decide a match against ASCII text: ASCII
// letters are lowered, and so are the only two characters whose lower case holds ASCII
// letters, KELVIN SIGN ("k") and LATIN CAPITAL LETTER I WITH DOT ABOVE ("i" and a
// combining dot). Every other character is kept: its lower case has no ASCII byte, so it
// can never be part of such a match either way. Needs no Unicode tables.
std::string lowercase_for_ascii_match(std::string_view text);

}  // namespace calidra::common
