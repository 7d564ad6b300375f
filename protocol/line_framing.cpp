#include "protocol/line_framing.hpp"

#include "common/utf8.hpp"

namespace calidra::protocol {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The White_Space property of Unicode, as trimming functions of most languages use it.
bool is_unicode_whitespace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The code point of the well-formed sequence of `length` bytes at `text[pos]`.
char32_t decode_code_point(std::string_view text, std::size_t pos, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    if (length == 1) return byte(0);
    char32_t code_point = byte(0) & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        code_point = (code_point << 6) | (byte(i) & 0x3F);
    return code_point;
}

// Length of the whitespace character that starts at `pos`, or 0.
std::size_t whitespace_length_at(std::string_view text, std::size_t pos) {
    const std::size_t length = common::utf8_sequence_length(text, pos);
    if (length == 0) return 0;
    return is_unicode_whitespace(decode_code_point(text, pos, length)) ? length : 0;
}

// Length of the whitespace character that ends the text, or 0.
std::size_t trailing_whitespace_length(std::string_view text) {
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        --start;
    }
    const std::size_t length = whitespace_length_at(text, start);
    return start + length == text.size() ? length : 0;
}

}  // namespace

std::string_view strip_bridge_line(std::string_view line) {
    while (line.starts_with(kByteOrderMark))
        line.remove_prefix(kByteOrderMark.size());
    while (!line.empty()) {
        const std::size_t length = whitespace_length_at(line, 0);
        if (length == 0) break;
        line.remove_prefix(length);
    }
    while (!line.empty()) {
        const std::size_t length = trailing_whitespace_length(line);
        if (length == 0) break;
        line.remove_suffix(length);
    }
    return line;
}

}  // namespace calidra::protocol
