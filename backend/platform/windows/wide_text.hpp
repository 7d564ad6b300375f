#pragma once

#include <string>
#include <string_view>

// Windows speaks UTF-16; the rest of the program speaks UTF-8.
namespace calidra::platform::windows {

// `utf8` as UTF-16; invalid sequences become U+FFFD.
std::wstring widen(std::string_view utf8);

// `utf16` as UTF-8; unpaired surrogates, which Windows allows in file names, become U+FFFD.
std::string narrow(std::wstring_view utf16);

}  // namespace calidra::platform::windows
