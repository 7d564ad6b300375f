/*
 * Turns the fixed values of app_config into the records the platform layer takes: shell settings
 * that merge them with one run's parsed options, and the identity used for starting at log-in.
 */
#include "core/app_config.hpp"

#include "core/options.hpp"

namespace calidra::core {

platform::ShellSettings shell_settings(const AppOptions& options) {
    using namespace app_config;
    platform::ShellSettings settings;
    settings.kind = options.shell;
    settings.window = {
        .title = std::string(kWindowTitle),
        .label = std::string(kWindowLabel),
        .application_id = std::string(kIdentifier),
        .window_class = std::string(kWindowClass),
        .width = kWindowWidth,
        .height = kWindowHeight,
        .developer_tools = options.developer_tools,
        .storage_folder = std::string(kStorageFolder),
    };
    settings.browser = {.bind_address = options.bind_address, .port = options.port};
    return settings;
}

platform::StartupIdentity startup_identity() {
    using namespace app_config;
    return {.application_id = std::string(kIdentifier),
            .name = std::string(kProductName),
            .comment = std::string(kDescription)};
}

}  // namespace calidra::core
