#include "platform/linux/preferred_languages.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace calidra::platform {
namespace {

constexpr std::string_view kFallbackTag = "en-US";

bool all_of(std::string_view text, bool (*accept)(char)) {
    return !text.empty() && std::ranges::all_of(text, accept);
}
bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// glibc's modifiers that name a script or a variant; others ("euro") say nothing about
// the language.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kScriptModifiers{{
    {"latin", "Latn"},
    {"cyrillic", "Cyrl"},
    {"devanagari", "Deva"},
    {"arabic", "Arab"},
    {"hebrew", "Hebr"},
}};
constexpr std::array<std::string_view, 2> kVariantModifiers{"valencia", "saaho"};

}  // namespace

std::optional<std::string> language_tag_of_locale(std::string_view locale) {
    std::string_view modifier;
    if (const auto at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    if (const auto dot = locale.find('.'); dot != std::string_view::npos)
        locale = locale.substr(0, dot);
    std::string_view territory;
    if (const auto underscore = locale.find('_'); underscore != std::string_view::npos) {
        territory = locale.substr(underscore + 1);
        locale = locale.substr(0, underscore);
    }
    // "C" and "POSIX" fail here: a language is two or three letters.
    if (locale.size() < 2 || locale.size() > 3 || !all_of(locale, is_letter)) return std::nullopt;
    const bool letter_territory = territory.size() == 2 && all_of(territory, is_letter);
    const bool number_territory = territory.size() == 3 && all_of(territory, is_digit);
    if (!territory.empty() && !letter_territory && !number_territory) return std::nullopt;

    std::string tag;
    std::ranges::transform(locale, std::back_inserter(tag), lower);
    for (const auto& [name, script] : kScriptModifiers)
        if (modifier == name) tag.append("-").append(script);
    if (!territory.empty()) {
        tag += '-';
        std::ranges::transform(territory, std::back_inserter(tag), upper);
    }
    if (std::ranges::find(kVariantModifiers, modifier) != kVariantModifiers.end())
        tag.append("-").append(modifier);
    return tag;
}

std::vector<std::string> preferred_language_tags(
    const std::function<const char*(const char*)>& environment_variable) {
    std::vector<std::string> tags;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = environment_variable(name);
        if (!value || !*value) continue;
        std::string_view list(value);
        while (!list.empty()) {
            const auto colon = list.find(':');
            const auto tag = language_tag_of_locale(list.substr(0, colon));
            if (tag && std::ranges::find(tags, *tag) == tags.end()) tags.push_back(*tag);
            list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
        }
        break;
    }
    if (tags.empty()) tags.emplace_back(kFallbackTag);
    return tags;
}

}  // namespace calidra::platform
