#pragma once

#include <filesystem>
#include <string>
#include <variant>

namespace calidra::core {

struct AccessTokenError {
    std::string reason;
};

// The access token kept in `path`, without the line break an editor or `echo` leaves at
// its end. It must be at least 32 characters from the URL-safe set (letters, digits and
// "-._~"), so that it travels unchanged as a query parameter, a cookie and a bearer token.
std::variant<std::string, AccessTokenError> read_access_token_file(
    const std::filesystem::path& path);

}  // namespace calidra::core
