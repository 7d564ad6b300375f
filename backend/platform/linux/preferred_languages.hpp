#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calidra::platform {

// The BCP 47 tag of one POSIX locale name ("de_DE.UTF-8@euro" -> "de-DE",
// "sr_RS@latin" -> "sr-Latn-RS"); nothing for "C", "POSIX" and names that are not
// language[_TERRITORY][.codeset][@modifier].
std::optional<std::string> language_tag_of_locale(std::string_view locale);

// The languages the user's locale settings ask for, most wanted first, as BCP 47 tags for
// the web view. The first of LANGUAGE (a colon-separated list), LC_ALL, LC_MESSAGES and
// LANG that is set and not empty decides, as it does for message catalogues. Never empty:
// without a usable name the page gets "en-US", because web engines hand the process
// locale on unchanged and a page's Intl calls throw on "C".
std::vector<std::string> preferred_language_tags(
    const std::function<const char*(const char*)>& environment_variable);

}  // namespace calidra::platform
