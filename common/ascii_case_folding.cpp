/*
 * Lowers text for matching against ASCII, rewriting the two multi-byte characters whose lower case
 * holds ASCII letters.
 */
#include "common/ascii_case_folding.hpp"

namespace calidra::common {
namespace {

constexpr std::string_view kKelvinSign = "\xE2\x84\xAA";
constexpr std::string_view kCapitalIWithDotAbove = "\xC4\xB0";
constexpr std::string_view kSmallIWithCombiningDot = "i\xCC\x87";

}  // namespace

std::string lowercase_for_ascii_match(std::string_view text) {
    std::string lower;
    lower.reserve(text.size());
    // Each step consumes one byte or one whole special sequence; all other bytes, including pieces
    // of other multi-byte characters, are copied unchanged.
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            lower += static_cast<char>(c - 'A' + 'a');
            ++i;
        } else if (text.substr(i).starts_with(kKelvinSign)) {
            lower += 'k';
            i += kKelvinSign.size();
        } else if (text.substr(i).starts_with(kCapitalIWithDotAbove)) {
            lower += kSmallIWithCombiningDot;
            i += kCapitalIWithDotAbove.size();
        } else {
            lower += c;
            ++i;
        }
    }
    return lower;
}

}  // namespace calidra::common
