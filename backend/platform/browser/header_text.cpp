/*
 * Small text helpers for comparing and trimming HTTP header values.
 */
#include "platform/browser/header_text.hpp"

#include <algorithm>
#include <cctype>

namespace calidra::platform {

std::string lowercase(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string_view trim_header_space(std::string_view text) {
    // Only space and tab are trimmed, as HTTP allows; CR, LF and other whitespace stay.
    const auto is_space = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace calidra::platform
