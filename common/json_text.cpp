/*
 * Appends JSON text for strings and numbers to an existing buffer. Strings take one pass that
 * copies runs of plain bytes in bulk and only validates non-ASCII sequences; on ill-formed UTF-8
 * the output is rolled back and the repaired text is escaped again. Doubles always keep a fraction
 * or exponent, and non-finite ones become null.
 */
#include "common/json_text.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "common/utf8.hpp"

namespace calidra::common {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Non-ASCII bytes are flagged only so their UTF-8 can be checked; they are copied raw, never
// escaped.
bool needs_attention(unsigned char byte) {
    return byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80;
}

void append_escaped_control(std::string& out, unsigned char byte) {
    switch (byte) {
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    const char escaped[] = {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
    out.append(escaped, sizeof escaped);
}

// Writes `text` as a JSON string; returns false, leaving `out` partly written, when the
// text holds ill-formed UTF-8.
bool append_escaped_if_valid(std::string& out, std::string_view text) {
    out += '"';
    // `run_start` marks the first byte not yet copied; plain bytes and valid sequences are
    // appended together at the next escape or at the end.
    std::size_t run_start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (!needs_attention(byte)) {
            ++pos;
            continue;
        }
        if (byte >= 0x80) {
            const std::size_t length = utf8_sequence_length(text, pos);
            if (length == 0) return false;
            pos += length;
            continue;
        }
        out.append(text.substr(run_start, pos - run_start));
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else {
            append_escaped_control(out, byte);
        }
        ++pos;
        run_start = pos;
    }
    out.append(text.substr(run_start));
    out += '"';
    return true;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    if (append_escaped_if_valid(out, text)) return;
    // Drops the partial write so the second pass starts from the same place.
    out.resize(start);
    append_escaped_if_valid(out, to_valid_utf8(text));
}

void append_json_number(std::string& out, double value) {
    // NaN and infinities have no JSON form.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::size_t length = static_cast<std::size_t>(result.ptr - buffer);
    out.append(buffer, length);
    // The shortest form of 3.0 is "3", which gains ".0"; "1e+20" already has an exponent and is
    // left alone.
    if (std::memchr(buffer, '.', length) == nullptr &&
        std::memchr(buffer, 'e', length) == nullptr) {
        out += ".0";
    }
}

void append_json_unsigned(std::string& out, std::uint64_t value) {
    // Holds the 20 digits of the largest 64-bit value.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

}  // namespace calidra::common
