#pragma once

#include <string>
#include <string_view>

namespace calidra::platform {

enum class PageTransport { webkit, http };

// The script that installs window.calidraShell over one transport; the shells run it
// before any script of the page.
std::string bridge_script(PageTransport transport);

// One event as both transports hand it to the page: {"event":NAME,"payload":PAYLOAD}.
std::string event_envelope(std::string_view event, std::string_view payload_json);

}  // namespace calidra::platform
