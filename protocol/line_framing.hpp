#pragma once

#include <string_view>

namespace calidra::protocol {

// A received line (line ending removed, valid UTF-8) without its leading byte-order marks,
// then without Unicode whitespace at both ends; an empty result is no message at all.
std::string_view strip_bridge_line(std::string_view line);

}  // namespace calidra::protocol
