/*
 * Reads one JSON text on demand. Callers open containers with begin_object or begin_array and loop
 * on next_key or next_element until it returns false; only that false return closes the container
 * and lowers depth_. Each scalar is read with a read_ call or skip_value, and finish ends the
 * text. All calls advance one shared position, pos_, while first_in_container_ tells the next
 * next_key or next_element whether a comma is due. Escaped strings decode into scratch_, which the
 * next string overwrites, and every error throws JsonDecodeError through fail.
 */
#include "protocol/json_cursor.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "common/utf8.hpp"

namespace calidra::protocol {
namespace {

constexpr int kMaxDepth = 128;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// High bit set in each byte of `word` that is zero.
constexpr std::uint64_t zero_bytes(std::uint64_t word) {
    // Example: a zero byte minus 0x01 borrows to 0xFF, whose high bit survives the & ~word. Any
    // other byte is left unmarked unless a borrow from a lower zero byte reaches it.
    return (word - kEveryByte) & ~word & kHighBits;
}

// Bytes that a string holds as they are: printable ASCII other than quote and backslash.
constexpr auto kPlainStringByte = [] {
    // Bytes from 0x80 up stay false, so multi-byte characters leave the fast path and go through
    // UTF-8 checking.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[c] = c != '"' && c != '\\';
    return plain;
}();

// Marks the bytes of `word` that need more than copying inside a string: a quote, a
// backslash, a control character or the start of a multi-byte character. Borrows can mark
// a byte above a marked one falsely, never below, so the lowest mark is always right.
std::uint64_t attention_mask(std::uint64_t word) {
    const std::uint64_t quotes = zero_bytes(word ^ (kEveryByte * '"'));
    const std::uint64_t backslashes = zero_bytes(word ^ (kEveryByte * '\\'));
    // Subtracting 0x20 wraps each byte below 0x20 into its high bit, and ~word keeps only bytes
    // that had no high bit. Bytes from 0x80 up are marked by the last term instead.
    const std::uint64_t controls = (word - kEveryByte * 0x20) & ~word & kHighBits;
    return quotes | backslashes | controls | (word & kHighBits);
}

void append_utf8(std::string& out, std::uint32_t code_point) {
    // Callers pass only non-surrogate code points up to U+10FFFF. Example U+00E9: 0xC0 | (0xE9 >>
    // 6) = 0xC3, and 0x80 | 0x29 = 0xA9.
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

// How a string appears in an "invalid type" description: quoted, with the characters that
// would make the text ambiguous escaped.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            constexpr std::string_view kHex = "0123456789abcdef";
            out += "\\u00";
            out += kHex[static_cast<unsigned char>(c) >> 4];
            out += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            out += c;
        }
    }
    return out + '"';
}

// The value of a number that a double cannot hold: infinite when its magnitude is too
// large, zero when too small. `text` is a valid JSON number.
double out_of_range_value(std::string_view text) {
    // Called only after from_chars reports the value out of range, so only the sign matters, plus
    // whether the leading digit's decimal exponent is above zero.
    const bool negative = text.front() == '-';
    const auto exponent_start = text.find_first_of("eE");
    auto mantissa = text.substr(0, exponent_start);
    if (negative) mantissa.remove_prefix(1);
    const auto point = mantissa.find('.');
    const auto integer_part = mantissa.substr(0, point);
    // Decimal exponent of the leading significant digit; JSON forbids leading zeros, so
    // an integer part other than "0" starts with one.
    long long scale = static_cast<long long>(integer_part.size()) - 1;
    if (integer_part == "0") {
        const auto fraction = point == std::string_view::npos ? "" : mantissa.substr(point + 1);
        // Example "0.00012": the first nonzero fraction digit is at index 3, so scale is -4.
        scale = -static_cast<long long>(fraction.find_first_not_of('0')) - 1;
    }
    if (exponent_start != std::string_view::npos) {
        auto digits = text.substr(exponent_start + 1);
        const bool negative_exponent = digits.front() == '-';
        if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
        long long exponent = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
        if (error != std::errc()) exponent = std::numeric_limits<int>::max();
        scale += negative_exponent ? -exponent : exponent;
    }
    // Example "123e400": scale 2 + 400 = 402 gives infinity. "1e-400" gives scale -400 and so
    // zero.
    const double magnitude = scale > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

}  // namespace

void JsonCursor::fail(std::string_view message) const {
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < pos_; ++i) {
        if (text_[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    std::string text(message);
    text += " at line " + std::to_string(line) + " column " + std::to_string(pos_ - line_start);
    throw JsonDecodeError(text);
}

void JsonCursor::fail_unexpected_byte(std::string_view message) {
    if (pos_ < text_.size()) ++pos_;
    fail(message);
}

void JsonCursor::enter_container() {
    // Callers have already seen the bracket at pos_. Depth is checked after the increment, so 128
    // nested containers pass and the 129th fails. Setting first_in_container_ tells the first
    // next_key or next_element to expect no comma.
    ++pos_;
    if (++depth_ > kMaxDepth) fail("recursion limit exceeded");
    first_in_container_ = true;
}

void JsonCursor::fail_invalid_type(std::string_view expected) {
    std::string found;
    // peek_significant also returns '\0' at the end, so the position, not c, tells EOF apart from
    // a real NUL byte.
    const char c = peek_significant();
    if (pos_ >= text_.size()) fail("EOF while parsing a value");
    // The found value is consumed in order to describe it, so a malformed value reports its own
    // error instead; for containers only the bracket is read. Example: read_u32 on "ab" fails
    // with: invalid type: string "ab", expected u32.
    if (c == '"') {
        ++pos_;
        found = "string " + quoted(scan_string(scratch_));
    } else if (c == '-' || is_digit(c)) {
        const auto number = scan_number();
        found =
            (number.integral ? "integer `" : "floating point `") + std::string(number.text) + '`';
    } else if (c == 't' || c == 'f') {
        found = read_bool() ? "boolean `true`" : "boolean `false`";
    } else if (c == 'n') {
        consume_null();
        found = "null";
    } else if (c == '{' || c == '[') {
        ++pos_;
        found = c == '{' ? "map" : "sequence";
    } else {
        fail_unexpected_byte("expected value");
    }
    fail("invalid type: " + found + ", expected " + std::string(expected));
}

void JsonCursor::begin_object(std::string_view expected) {
    if (peek_significant() != '{') fail_invalid_type(expected);
    enter_container();
}

bool JsonCursor::next_key(std::string_view& key) {
    char c = peek_significant();
    // A '}' is accepted even as the first token, which is how an empty object ends. Closing sets
    // first_in_container_ false so that the enclosing container's next call expects a comma after
    // this value.
    if (c == '}') {
        ++pos_;
        --depth_;
        first_in_container_ = false;
        return false;
    }
    // A comma is due only after the first member, and a '}' right after that comma is a trailing
    // comma.
    if (!first_in_container_) {
        if (pos_ >= text_.size()) fail("EOF while parsing an object");
        if (c != ',') fail_unexpected_byte("expected `,` or `}`");
        ++pos_;
        c = peek_significant();
        if (c == '}') fail_unexpected_byte("trailing comma");
    }
    first_in_container_ = false;
    if (pos_ >= text_.size()) fail("EOF while parsing an object");
    if (c != '"') fail_unexpected_byte("key must be a string");
    ++pos_;
    // key may view scratch_, so it holds only until the next string is scanned.
    key = scan_string(scratch_);
    if (peek_significant() != ':') {
        if (pos_ >= text_.size()) fail("EOF while parsing an object");
        fail_unexpected_byte("expected `:`");
    }
    ++pos_;
    return true;
}

void JsonCursor::begin_array(std::string_view expected) {
    if (peek_significant() != '[') fail_invalid_type(expected);
    enter_container();
}

bool JsonCursor::next_element() {
    char c = peek_significant();
    // An empty array closes here on the first call. Unlike next_key, this consumes nothing of the
    // element, so the caller must read exactly one value before calling again.
    if (c == ']') {
        ++pos_;
        --depth_;
        first_in_container_ = false;
        return false;
    }
    if (pos_ >= text_.size()) fail("EOF while parsing a list");
    if (!first_in_container_) {
        if (c != ',') fail_unexpected_byte("expected `,` or `]`");
        ++pos_;
        c = peek_significant();
        if (c == ']') fail_unexpected_byte("trailing comma");
        if (pos_ >= text_.size()) fail("EOF while parsing a list");
    }
    first_in_container_ = false;
    return true;
}

std::string JsonCursor::read_string(std::string_view expected) {
    if (peek_significant() != '"') fail_invalid_type(expected);
    ++pos_;
    // The copy is needed because the scanned view may point into scratch_, which the next string
    // reuses.
    return std::string(scan_string(scratch_));
}

void JsonCursor::check_f64() {
    const char c = peek_significant();
    if (c != '-' && !is_digit(c)) fail_invalid_type("f64");
    scan_number();
}

void JsonCursor::skip_plain_string_bytes() {
    const char* byte = text_.data() + pos_;
    const char* const end = text_.data() + text_.size();
    // Plain ASCII runs, the bulk of every line, are crossed eight bytes at a time.
    while (end - byte >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, byte, sizeof word);
        if (const auto mask = attention_mask(word)) {
            // On a little-endian machine the first byte is the lowest, and so the mark
            // found first is right; elsewhere the byte loop below finds it.
            if constexpr (std::endian::native == std::endian::little) {
                // Example: a quote in the second byte gives mask 0x8000, whose countr_zero is 15,
                // so byte advances by 1.
                byte += std::countr_zero(mask) / 8;
                pos_ = static_cast<std::size_t>(byte - text_.data());
                return;
            }
            // The byte loop below resumes at the start of this word.
            break;
        }
        byte += 8;
    }
    // Handles the last fewer than eight bytes one at a time, and on a big-endian machine also a
    // word that holds a mark.
    while (byte != end && kPlainStringByte[static_cast<unsigned char>(*byte)])
        ++byte;
    pos_ = static_cast<std::size_t>(byte - text_.data());
}

// The common case, a string without escapes, is returned as a view of the input; only
// escapes make it decode into `scratch`.
std::string_view JsonCursor::scan_string(std::string& scratch) {
    // pos_ must sit just past the opening quote.
    const std::size_t start = pos_;
    bool escaped = false;
    while (true) {
        const std::size_t run = pos_;
        skip_plain_string_bytes();
        // Once any escape has been seen, every plain run is appended too, so scratch holds the
        // whole decoded text. Example a\nb: "a" is copied into scratch at the backslash, the
        // escape adds a newline, then the run "b" is appended.
        if (escaped) scratch.append(text_.substr(run, pos_ - run));
        if (pos_ >= text_.size()) fail("EOF while parsing a string");
        const auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            const auto raw = text_.substr(start, pos_ - start);
            ++pos_;
            return escaped ? std::string_view(scratch) : raw;
        }
        if (c == '\\') {
            if (!escaped) scratch.assign(text_.substr(start, pos_ - start));
            escaped = true;
            decode_escape(scratch);
            continue;
        }
        if (c < 0x20) {
            fail_unexpected_byte(
                "control character (\\u0000-\\u001F) found while parsing a string");
        }
        // Bytes from 0x80 up leave the fast path here, and they must form one whole well-formed
        // UTF-8 sequence.
        const std::size_t length = common::utf8_sequence_length(text_, pos_);
        if (length == 0) fail_unexpected_byte("invalid unicode code point");
        if (escaped) scratch.append(text_.substr(pos_, length));
        pos_ += length;
    }
}

void JsonCursor::decode_escape(std::string& out) {
    // pos_ is on the backslash, and this step skips it.
    ++pos_;
    if (pos_ >= text_.size()) fail("EOF while parsing a string");
    const char c = text_[pos_++];
    switch (c) {
        case '"':
            out += '"';
            return;
        case '\\':
            out += '\\';
            return;
        case '/':
            out += '/';
            return;
        case 'b':
            out += '\b';
            return;
        case 'f':
            out += '\f';
            return;
        case 'n':
            out += '\n';
            return;
        case 'r':
            out += '\r';
            return;
        case 't':
            out += '\t';
            return;
        case 'u':
            break;
        default:
            // pos_ is already past the escape letter, so the plain fail reports its column.
            fail("invalid escape");
    }
    std::uint32_t code_point = read_hex4();
    if (code_point >= 0xDC00 && code_point <= 0xDFFF) fail("lone trailing surrogate in hex escape");
    if (code_point >= 0xD800 && code_point <= 0xDBFF) {
        if (text_.substr(pos_, 2) != "\\u") {
            fail(pos_ >= text_.size() ? "EOF while parsing a string"
                                      : "lone leading surrogate in hex escape");
        }
        pos_ += 2;
        const std::uint32_t low = read_hex4();
        if (low < 0xDC00 || low > 0xDFFF) fail("lone leading surrogate in hex escape");
        code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(out, code_point);
}

std::uint32_t JsonCursor::read_hex4() {
    std::uint32_t value = 0;
    // Example "00e9" gives 0xE9. Hex digits are accepted in both upper and lower case.
    for (int i = 0; i < 4; ++i) {
        if (pos_ >= text_.size()) fail("EOF while parsing a string");
        const char c = text_[pos_++];
        std::uint32_t digit = 0;
        if (is_digit(c)) {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            fail("invalid escape");
        }
        value = value * 16 + digit;
    }
    return value;
}

void JsonCursor::expect_literal(std::string_view rest) {
    // The caller has already consumed the first letter. "nul" at the end fails with the EOF
    // message, and "nulx" fails with expected ident.
    for (const char c : rest) {
        if (pos_ >= text_.size()) fail("EOF while parsing a value");
        if (text_[pos_] != c) fail_unexpected_byte("expected ident");
        ++pos_;
    }
}

bool JsonCursor::read_bool() {
    const char c = peek_significant();
    if (c == 't') {
        ++pos_;
        expect_literal("rue");
        return true;
    }
    if (c == 'f') {
        ++pos_;
        expect_literal("alse");
        return false;
    }
    // fail_invalid_type never returns, so no value is needed after it.
    fail_invalid_type("a boolean");
}

bool JsonCursor::consume_null() {
    // Returns false without consuming anything when no null comes next, so callers can fall
    // through to reading a real value.
    if (peek_significant() != 'n') return false;
    ++pos_;
    expect_literal("ull");
    return true;
}

JsonCursor::NumberToken JsonCursor::scan_number() {
    NumberToken number;
    // Callers have checked that the next significant byte is '-' or a digit.
    const std::size_t start = pos_;
    int digit_count = 0;
    // Reads a run of digits into the significand; returns their count. Past 19 digits it
    // may have wrapped and is marked inexact (leading zeros count too: rare enough).
    auto digits = [&](bool fraction) {
        // Locals, not members, so that the loop runs in registers.
        const char* const begin = text_.data() + pos_;
        const char* const end = text_.data() + text_.size();
        const char* digit = begin;
        std::uint64_t significand = number.significand;
        for (; digit != end && is_digit(*digit); ++digit) {
            significand = significand * 10 + static_cast<unsigned>(*digit - '0');
        }
        number.significand = significand;
        const auto count = static_cast<std::size_t>(digit - begin);
        pos_ += count;
        digit_count += static_cast<int>(count);
        if (digit_count > 19) number.significand_exact = false;
        if (fraction) number.exponent -= static_cast<long long>(count);
        return count;
    };
    if (text_[pos_] == '-') {
        number.negative = true;
        ++pos_;
    }
    if (pos_ >= text_.size()) fail("EOF while parsing a value");
    // A leading '0' stands alone, so "01" fails; the '0' adds nothing to significand or
    // digit_count.
    if (text_[pos_] == '0') {
        ++pos_;
        if (pos_ < text_.size() && is_digit(text_[pos_])) fail_unexpected_byte("invalid number");
    } else if (digits(false) == 0) {
        fail_unexpected_byte("invalid number");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
        number.integral = false;
        ++pos_;
        if (digits(true) == 0) fail_unexpected_byte("invalid number");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        number.integral = false;
        ++pos_;
        bool negative_exponent = false;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
            negative_exponent = text_[pos_++] == '-';
        }
        long long exponent = 0;
        const std::size_t first = pos_;
        for (; pos_ < text_.size() && is_digit(text_[pos_]); ++pos_) {
            // Growth stops at 100000, far beyond any exponent the fast path accepts, so a long
            // exponent cannot overflow.
            if (exponent < 100000) exponent = exponent * 10 + (text_[pos_] - '0');
        }
        if (pos_ == first) fail_unexpected_byte("invalid number");
        // Example "12.5e3": the significand is 125, and the exponent is -1 from the fraction plus
        // 3, giving 2, so the value is 125 × 10^2.
        number.exponent += negative_exponent ? -exponent : exponent;
    }
    // text spans the whole token, sign included, for from_chars and for error messages.
    number.text = text_.substr(start, pos_ - start);
    return number;
}

double JsonCursor::read_f64() {
    const char c = peek_significant();
    if (c != '-' && !is_digit(c)) fail_invalid_type("f64");
    const auto number = scan_number();
    // Both the significand and the power of ten are exact doubles here, so one multiply
    // or divide rounds correctly; only other numbers need the general conversion.
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t kExactLimit = 1ULL << 53;
    // Example: "12.5e3" takes this path as 125 × 1e2, and "0.1" becomes 1 / 1e1. A significand
    // over 2^53 or an exponent beyond ±22 goes to from_chars instead.
    if (number.significand_exact && number.significand <= kExactLimit && number.exponent >= -22 &&
        number.exponent <= 22) {
        const auto significand = static_cast<double>(number.significand);
        const double magnitude = number.exponent >= 0
                                     ? significand * kPowersOfTen[number.exponent]
                                     : significand / kPowersOfTen[-number.exponent];
        return number.negative ? -magnitude : magnitude;
    }
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(number.text.data(), number.text.data() + number.text.size(), value);
    // from_chars leaves value untouched when the result is out of range, so out_of_range_value
    // supplies ±infinity or ±0 instead.
    if (error == std::errc::result_out_of_range) return out_of_range_value(number.text);
    return value;
}

std::uint64_t JsonCursor::read_unsigned(std::uint64_t max, std::string_view type_name) {
    const char c = peek_significant();
    if (c != '-' && !is_digit(c)) fail_invalid_type(type_name);
    const auto number = scan_number();
    // Any fraction or exponent is rejected as a floating point, even "1.0" or "1e2".
    if (!number.integral) {
        fail("invalid type: floating point `" + std::string(number.text) + "`, expected " +
             std::string(type_name));
    }
    std::uint64_t value = number.significand;
    // A minus sign puts the number out of range even on zero, so "-0" fails.
    bool in_range = !number.negative;
    if (!number.significand_exact) {
        // Twenty digits and more: only the general conversion can tell whether it fits.
        const auto [end, error] =
            std::from_chars(number.text.data(), number.text.data() + number.text.size(), value);
        // Example: the 20-digit 12345678901234567890 parses, while 99999999999999999999 overflows
        // and fails.
        in_range = in_range && error == std::errc();
    }
    // Example: read_u32 on 4294967296 fails here with an invalid value message.
    if (!in_range || value > max) {
        fail("invalid value: integer `" + std::string(number.text) + "`, expected " +
             std::string(type_name));
    }
    return value;
}

std::uint32_t JsonCursor::read_u32() {
    return static_cast<std::uint32_t>(
        read_unsigned(std::numeric_limits<std::uint32_t>::max(), "u32"));
}

std::uint64_t JsonCursor::read_u64() {
    return read_unsigned(std::numeric_limits<std::uint64_t>::max(), "u64");
}

void JsonCursor::skip_value() {
    // Containers recurse through skip_value, so nesting is bounded by enter_container's depth
    // limit.
    const char c = peek_significant();
    switch (c) {
        case '{': {
            enter_container();
            std::string_view key;
            while (next_key(key))
                skip_value();
            return;
        }
        case '[':
            enter_container();
            while (next_element())
                skip_value();
            return;
        case '"':
            ++pos_;
            scan_string(scratch_);
            return;
        case 't':
        case 'f':
            read_bool();
            return;
        case 'n':
            consume_null();
            return;
        default:
            if (c == '-' || is_digit(c)) {
                scan_number();
                return;
            }
            if (pos_ >= text_.size()) fail("EOF while parsing a value");
            fail_unexpected_byte("expected value");
    }
}

void JsonCursor::finish() {
    // Skips trailing whitespace. Any byte left fails and is reported at its own column.
    peek_significant();
    if (pos_ < text_.size()) fail_unexpected_byte("trailing characters");
}

}  // namespace calidra::protocol
