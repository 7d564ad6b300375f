#include "platform/saved_export.hpp"

#include <fstream>

#include "common/json_text.hpp"
#include "platform/paths.hpp"

namespace calidra::platform {

CommandReply save_export(std::string_view file_name, std::string_view text,
                         const SavePathChooser& choose_save_path) {
    const auto choice = choose_save_path(file_name);
    std::string out = "{";
    switch (choice.kind) {
        case SaveChoice::Kind::cancelled:
            return std::string(R"({"cancelled":true})");
        case SaveChoice::Kind::chosen: {
            std::ofstream file(choice.path, std::ios::binary | std::ios::trunc);
            file << text;
            file.close();
            const auto where = path_text(choice.path);
            if (!file) return CommandReply::failure("Cannot write " + where);
            out += R"("savedTo":)";
            common::append_json_string(out, where);
            return out + '}';
        }
        case SaveChoice::Kind::unsupported:
            break;
    }
    out += R"("fileName":)";
    common::append_json_string(out, file_name);
    out += R"(,"csv":)";
    common::append_json_string(out, text);
    return out + '}';
}

}  // namespace calidra::platform
