#include "core/access_token_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace calidra::core {
namespace {

TEST(AccessTokenFile, TakesOneUrlSafeLineOfAtLeast32Characters) {
    const auto file =
        std::filesystem::temp_directory_path() / ("calidra-token-" + std::to_string(getpid()));
    const std::string hex(64, 'a');
    struct Case {
        std::string content;
        std::optional<std::string> token;
    };
    const Case cases[] = {
        {hex, hex},
        {hex + "\n", hex},
        {hex + "\r\n", hex},
        {"Az09-._~Az09-._~Az09-._~Az09-._~", "Az09-._~Az09-._~Az09-._~Az09-._~"},
        {std::string(31, 'a') + "\n", std::nullopt},
        {"", std::nullopt},
        {hex + "\n" + hex, std::nullopt},
        {hex + " ", std::nullopt},
        {hex + "+/=", std::nullopt},
        {std::string(5000, 'a'), std::nullopt},
    };
    for (const auto& c : cases) {
        std::ofstream(file, std::ios::binary) << c.content;
        const auto result = read_access_token_file(file);
        if (c.token) {
            ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.content;
            EXPECT_EQ(std::get<std::string>(result), *c.token);
        } else {
            ASSERT_TRUE(std::holds_alternative<AccessTokenError>(result)) << c.content;
            EXPECT_NE(std::get<AccessTokenError>(result).reason.find(file.string()),
                      std::string::npos);
        }
    }
    std::filesystem::remove(file);
    const auto missing = read_access_token_file(file);
    ASSERT_TRUE(std::holds_alternative<AccessTokenError>(missing));
    EXPECT_EQ(std::get<AccessTokenError>(missing).reason,
              "cannot read the access token file " + file.string());
}

}  // namespace
}  // namespace calidra::core
