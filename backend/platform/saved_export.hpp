#pragma once

#include <functional>
#include <string_view>

#include "platform/shell.hpp"

namespace calidra::platform {

// Asks the user where to save an exported file, given its suggested name.
using SavePathChooser = std::function<SaveChoice(std::string_view suggested_name)>;

// Writes `text` where `choose_save_path` says and answers {"savedTo": PATH}, or
// {"cancelled": true} when the user cancels; fails with "Cannot write PATH" when the write
// does. A shell without a dialog gets {"fileName": NAME, "csv": TEXT} back, for the page to
// save itself.
CommandReply save_export(std::string_view file_name, std::string_view text,
                         const SavePathChooser& choose_save_path);

}  // namespace calidra::platform
