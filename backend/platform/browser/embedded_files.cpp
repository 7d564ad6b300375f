/*
 * Maps request paths to files built into the executable and names their MIME types.
 * resolve_page_request strips leading slashes, looks up the exact path with find_embedded_file,
 * and falls back to index.html for extensionless routes; mime_type_for reads the extension that
 * extension_of takes from the last path segment.
 */
#include "platform/browser/embedded_files.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace calidra::platform {
namespace {

// Searched by a linear scan; any extension not listed here is served as application/octet-stream.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kMimeTypes{{
    {"html", "text/html"},       {"htm", "text/html"},
    {"js", "text/javascript"},   {"mjs", "text/javascript"},
    {"css", "text/css"},         {"json", "application/json"},
    {"map", "application/json"}, {"webmanifest", "application/manifest+json"},
    {"txt", "text/plain"},       {"xml", "application/xml"},
    {"svg", "image/svg+xml"},    {"png", "image/png"},
    {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},        {"webp", "image/webp"},
    {"avif", "image/avif"},      {"ico", "image/x-icon"},
    {"woff", "font/woff"},       {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},         {"wasm", "application/wasm"},
}};

std::string_view last_segment(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "name.ext" has the extension "ext"; a leading dot (".hidden") or none has none.
std::string_view extension_of(std::string_view path) {
    const auto name = last_segment(path);
    const auto dot = name.rfind('.');
    // A dot at position 0 is a hidden name's leading dot, so ".hidden" and "README" both give an
    // empty extension.
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // Only ASCII letters fold, so "PNG" matches "png" regardless of locale.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

}  // namespace

std::string_view mime_type_for(std::string_view path) {
    const auto extension = extension_of(path);
    for (const auto& [known, type] : kMimeTypes)
        if (equals_ignoring_case(extension, known)) return type;
    return "application/octet-stream";
}

const EmbeddedFile* find_embedded_file(FileTable files, std::string_view path) {
    // Exact, case-sensitive comparison with the table's paths; no match gives null.
    const auto found =
        std::ranges::find_if(files, [&](const EmbeddedFile& file) { return file.path == path; });
    return found == files.end() ? nullptr : &*found;
}

std::string_view as_text(const EmbeddedFile& file) {
    // A view over the embedded bytes themselves, valid as long as they are; nothing is copied.
    return {reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()};
}

std::optional<PageFile> resolve_page_request(FileTable files, std::string_view url_path) {
    while (url_path.starts_with('/'))
        url_path.remove_prefix(1);
    if (url_path.empty()) url_path = "index.html";
    if (const auto* file = find_embedded_file(files, url_path))
        return PageFile{file, mime_type_for(file->path)};
    // "/settings/general" has no extension and falls through to index.html; "/app.js" that is not
    // embedded answers with nothing, so a missing asset is not answered with the page instead.
    if (!extension_of(url_path).empty()) return std::nullopt;
    if (const auto* index = find_embedded_file(files, "index.html"))
        return PageFile{index, mime_type_for(index->path)};
    return std::nullopt;
}

}  // namespace calidra::platform
