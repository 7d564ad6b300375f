#pragma once

#include <string>

#include "protocol/wire_records.hpp"

namespace calidra::protocol {

// Appends `message` to `out` as one JSON line ending with its line feed, which the monitor
// decodes back into the same record. Keys come in the order of the records' tables: "type",
// the lists, then "error", "isElevated", "pid" and "timestamp"; absent optionals are left
// out. A reading whose value is NaN or infinite is left out too: JSON has no such number,
// and the monitor would refuse the whole line for it. Strings are taken as UTF-8; bytes
// that are not arrive as U+FFFD.
void append_message_line(std::string& out, const BridgeMessage& message);

}  // namespace calidra::protocol
