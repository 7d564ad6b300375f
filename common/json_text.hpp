#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Primitives for writing JSON text by appending to a string. Used for every record the
// back end publishes and every line a sensor bridge sends; far cheaper than building a
// document tree first.
namespace calidra::common {

// Escapes quotes, backslashes and control characters; valid UTF-8 passes through and
// ill-formed bytes become U+FFFD, so the output is always valid JSON.
void append_json_string(std::string& out, std::string_view text);

// Shortest text that reads back to the same value; whole numbers keep a fraction part
// (45.0) and NaN or infinity become null.
void append_json_number(std::string& out, double value);

void append_json_unsigned(std::string& out, std::uint64_t value);

inline void append_json_bool(std::string& out, bool value) {
    out += value ? "true" : "false";
}

// Writes `"key":`, after a comma unless the key opens its object. Keys are fixed texts of the
// caller's that need no escaping.
inline void append_json_key(std::string& out, std::string_view key, bool first = false) {
    if (!first) out += ',';
    out += '"';
    out += key;
    out += "\":";
}

}  // namespace calidra::common
