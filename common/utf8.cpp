/*
 * Checks and repairs UTF-8 one sequence at a time. utf8_sequence_length validates a sequence
 * against its lead byte's rule, and is_valid_utf8 walks the text with it. to_valid_utf8 copies
 * each well-formed sequence and replaces each ill-formed stretch with a single U+FFFD;
 * ill_formed_span measures how long that stretch is.
 */
#include "common/utf8.hpp"

namespace calidra::common {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// A length of 0 means the byte cannot start a multi-byte sequence.
struct LeadRule {
    std::size_t length;
    unsigned char second_low;
    unsigned char second_high;
};

// The second byte's range depends on the lead byte; that is how overlong forms,
// surrogates and code points beyond U+10FFFF are refused.
constexpr LeadRule lead_rule(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
    // E0 and ED are tested before the E1–EF range so that their narrower second-byte limits take
    // effect.
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
    return {0, 0, 0};
}

bool is_continuation(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// Number of bytes that form the longest valid prefix of a sequence (at least 1), which is
// what one replacement character stands for.
std::size_t ill_formed_span(std::string_view text, std::size_t pos) {
    const auto rule = lead_rule(static_cast<unsigned char>(text[pos]));
    // A bad lead byte, or a lead at the very end, counts alone. Example: E2 82 followed by 'A'
    // spans 2 bytes, so one U+FFFD replaces those two bytes and 'A' is then copied.
    if (rule.length == 0 || pos + 1 >= text.size()) return 1;
    const auto second = static_cast<unsigned char>(text[pos + 1]);
    if (second < rule.second_low || second > rule.second_high) return 1;
    std::size_t span = 2;
    while (span < rule.length && pos + span < text.size() &&
           is_continuation(static_cast<unsigned char>(text[pos + span]))) {
        ++span;
    }
    return span;
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) return 1;
    const auto rule = lead_rule(lead);
    // Checking the full length against the end first keeps the reads of text[pos + 1] and later
    // bytes in bounds. pos itself must be below text.size().
    if (rule.length == 0 || pos + rule.length > text.size()) return 0;
    const auto second = static_cast<unsigned char>(text[pos + 1]);
    if (second < rule.second_low || second > rule.second_high) return 0;
    for (std::size_t i = 2; i < rule.length; ++i) {
        if (!is_continuation(static_cast<unsigned char>(text[pos + i]))) return 0;
    }
    return rule.length;
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = utf8_sequence_length(text, pos);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    // The output is usually the same size as the input, but each replacement can grow it, with one
    // byte becoming three.
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t length = utf8_sequence_length(bytes, pos);
        if (length == 0) {
            out += kReplacementCharacter;
            pos += ill_formed_span(bytes, pos);
        } else {
            out.append(bytes.substr(pos, length));
            pos += length;
        }
    }
    return out;
}

}  // namespace calidra::common
