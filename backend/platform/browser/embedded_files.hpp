#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace calidra::platform {

// One file built into the executable (see cmake/EmbedFiles.cmake): its path relative to
// the embedded directory, with forward slashes, and its bytes.
struct EmbeddedFile {
    std::string_view path;
    std::span<const unsigned char> bytes;
};

using FileTable = std::span<const EmbeddedFile>;

// The built user interface, and the scripts the shells inject into it.
FileTable built_in_ui_files();
FileTable page_script_files();

// The MIME type browsers expect for a file name, by its extension.
std::string_view mime_type_for(std::string_view path);

struct PageFile {
    const EmbeddedFile* file;
    std::string_view mime_type;
};

// The file a request for `url_path` (already percent-decoded) answers with. Paths without
// a file extension are routes of the single-page application and answer with
// "index.html"; a path with an extension that names no file answers with nothing.
std::optional<PageFile> resolve_page_request(FileTable files, std::string_view url_path);

// The file at exactly `path`, or null.
const EmbeddedFile* find_embedded_file(FileTable files, std::string_view path);

std::string_view as_text(const EmbeddedFile& file);

}  // namespace calidra::platform
