#include "platform/linux/preferred_languages.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace calidra::platform {
namespace {

using Tags = std::vector<std::string>;

Tags tags_for(const std::map<std::string, std::string>& environment) {
    return preferred_language_tags([&](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    });
}

TEST(PreferredLanguages, OneLocaleName) {
    const std::vector<std::pair<std::string, Tags>> cases{
        {"en_US.UTF-8", {"en-US"}},
        {"de_DE.UTF-8@euro", {"de-DE"}},
        {"pt_BR", {"pt-BR"}},
        {"sr_RS@latin", {"sr-Latn-RS"}},
        {"ca_ES.UTF-8@valencia", {"ca-ES-valencia"}},
        {"ja_JP.eucJP", {"ja-JP"}},
        {"es_419.UTF-8", {"es-419"}},
        {"fil_PH", {"fil-PH"}},
        {"fr", {"fr"}},
        {"DE_de", {"de-DE"}},
        {"C", {"en-US"}},
        {"C.UTF-8", {"en-US"}},
        {"C.utf8", {"en-US"}},
        {"POSIX", {"en-US"}},
        {"", {"en-US"}},
        {"en_US_POSIX", {"en-US"}},
        {"e1_US", {"en-US"}},
        {"english", {"en-US"}},
        {"de_DEU.UTF-8", {"en-US"}},
        {"de-DE", {"en-US"}},
        {"@euro", {"en-US"}},
    };
    for (const auto& [locale, expected] : cases)
        EXPECT_EQ(tags_for({{"LANG", locale}}), expected) << "LANG=" << locale;
}

TEST(PreferredLanguages, FirstSetVariableDecidesAndLanguageIsAList) {
    EXPECT_EQ(tags_for({{"LANGUAGE", "de:en_GB:de_DE"}, {"LANG", "fr_FR.UTF-8"}}),
              (Tags{"de", "en-GB", "de-DE"}));
    EXPECT_EQ(tags_for({{"LANGUAGE", "de:C:de"}}), (Tags{"de"}));
    EXPECT_EQ(tags_for({{"LANGUAGE", ""}, {"LC_ALL", "it_IT.UTF-8"}, {"LANG", "fr_FR"}}),
              (Tags{"it-IT"}));
    EXPECT_EQ(tags_for({{"LC_MESSAGES", "nl_NL"}, {"LANG", "fr_FR"}}), (Tags{"nl-NL"}));
    // A set but unusable value decides too: the user asked for the C locale.
    EXPECT_EQ(tags_for({{"LC_ALL", "C.UTF-8"}, {"LANG", "fr_FR"}}), (Tags{"en-US"}));
    EXPECT_EQ(tags_for({}), (Tags{"en-US"}));
}

}  // namespace
}  // namespace calidra::platform
