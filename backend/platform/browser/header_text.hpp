#pragma once

#include <string>
#include <string_view>

namespace calidra::platform {

// Header names, tokens and schemes compare without regard to case.
std::string lowercase(std::string_view text);

// Strips the spaces and tabs HTTP allows around a header value or one of its parts.
std::string_view trim_header_space(std::string_view text);

}  // namespace calidra::platform
