#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/browser/connection_limits.hpp"
#include "platform/browser/embedded_files.hpp"
#include "platform/browser/event_streams.hpp"
#include "platform/shell.hpp"

namespace calidra::platform {

struct BrowserShellLimits {
    EventStreams::Limits streams;
    // A stream with nothing to send writes a comment this often, which is how a vanished
    // client is noticed.
    std::chrono::milliseconds heartbeat_interval{15000};
    ConnectionLimits connections;
};

// The shell for machines without a display: an HTTP server that serves the page to a
// browser, answers `POST /api/invoke/{command}` and streams events as Server-Sent Events
// from `/api/events`.
class BrowserShell final : public Shell {
  public:
    // Binds the listening socket; the error says why it could not.
    static ShellStart<BrowserShell> start(FileTable files, CommandHandler commands,
                                          const BrowserSettings& settings,
                                          BrowserShellLimits limits = {});

    ~BrowserShell() override;
    BrowserShell(const BrowserShell&) = delete;
    BrowserShell& operator=(const BrowserShell&) = delete;

    void emit(std::string_view event, std::string payload_json) override;
    // Serves until `stop`.
    void run() override;
    // With the access token when bound beyond loopback.
    std::optional<std::string> page_address() const override;
    // A browser's tab has no tray to go to.
    void set_close_to_tray(bool) override {}

    // Ends every event stream and makes `run` return; callable from any thread.
    void stop();
    std::uint16_t port() const;
    // The pages that have the user interface open: each holds one event stream. A page
    // that has gone counts until its stream's next write fails (a heartbeat at the latest).
    std::size_t open_pages() const;
    // The clients' connections open now, at most `BrowserShellLimits::connections` many.
    std::size_t open_connections() const;

  private:
    struct Server;
    explicit BrowserShell(std::unique_ptr<Server> server);

    std::unique_ptr<Server> server_;
};

}  // namespace calidra::platform
