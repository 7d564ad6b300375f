/*
 * Builds the script injected into the page and the JSON envelope for each event sent to it.
 */
#include "platform/browser/page_script.hpp"

#include <nlohmann/json.hpp>

#include "platform/browser/embedded_files.hpp"
#include "platform/browser/system_calls.hpp"

namespace calidra::platform {
namespace {

std::string_view page_script(std::string_view name) {
    const auto* file = find_embedded_file(page_script_files(), name);
    return file ? as_text(*file) : std::string_view{};
}

}  // namespace

std::string bridge_script(PageTransport transport) {
    const auto transport_script = page_script(
        transport == PageTransport::webkit ? "webkit_transport.js" : "http_transport.js");
    // The parts are wrapped in one strict function, with platform declared first and the
    // transport, bridge and guard scripts joined in that order; a missing script adds nothing.
    std::string script = "(() => {\n'use strict';\n";
    script += "const platform = " + nlohmann::json(browser_system::platform_name()).dump() + ";\n";
    script += transport_script;
    script += page_script("bridge.js");
    script += page_script("page_guards.js");
    script += "})();\n";
    return script;
}

std::string event_envelope(std::string_view event, std::string_view payload_json) {
    std::string envelope = R"({"event":)";
    envelope += nlohmann::json(std::string(event)).dump();
    envelope += R"(,"payload":)";
    // The payload goes in unchanged: event "saved" with {"id":1} gives
    // {"event":"saved","payload":{"id":1}}.
    envelope += payload_json;
    envelope += '}';
    return envelope;
}

}  // namespace calidra::platform
