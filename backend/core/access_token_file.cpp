#include "core/access_token_file.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace calidra::core {
namespace {

constexpr std::size_t kShortestToken = 32;
// Far beyond any token worth its name; a larger file is not meant as one.
constexpr std::size_t kLongestToken = 4096;

bool is_token_character(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

}  // namespace

std::variant<std::string, AccessTokenError> read_access_token_file(
    const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return AccessTokenError{"cannot read the access token file " + path.string()};
    std::string token(kLongestToken + 3, '\0');
    file.read(token.data(), static_cast<std::streamsize>(token.size()));
    token.resize(static_cast<std::size_t>(file.gcount()));
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
        token.pop_back();
    if (token.size() < kShortestToken || token.size() > kLongestToken ||
        !std::ranges::all_of(token, [](unsigned char c) { return is_token_character(c); })) {
        return AccessTokenError{"the access token in " + path.string() +
                                " must be 32 or more letters, digits, '-', '.', '_' or '~' on "
                                "one line"};
    }
    return token;
}

}  // namespace calidra::core
