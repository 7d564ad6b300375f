#pragma once

#include <string>
#include <string_view>

namespace calidra::platform {

// The running application as the back end sees it: the way to send named events with a
// JSON payload to every listener of the page. The shell that hosts the page is one.
class AppHandle {
  public:
    virtual ~AppHandle() = default;

    // Callable from any thread. Only queues the event and returns at once: it is called with
    // the cache lock held, so waiting for the page could deadlock with a command waiting for
    // that lock. Events emitted before the page can receive them are held until it can. A
    // failure to deliver is the shell's to swallow.
    virtual void emit(std::string_view event, std::string payload_json) = 0;
};

}  // namespace calidra::platform
