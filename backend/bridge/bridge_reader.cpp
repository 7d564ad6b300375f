#include "bridge/bridge_reader.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <system_error>

#include "core/log.hpp"
#include "model/utf8.hpp"

namespace calidra::bridge {
namespace {

constexpr std::size_t kReadBufferSize = 8 * 1024;

// Reads through a fixed buffer and hands out one line at a time, line feed included; the
// last line of the stream may lack it.
class LineSplitter {
  public:
    explicit LineSplitter(platform::TcpStream& socket) : socket_(socket) {}

    // Fills `line` up to and including the next line feed; leaves it empty at the end of
    // the stream. Throws std::system_error on a read error.
    void next_line(std::string& line) {
        line.clear();
        while (true) {
            if (start_ == end_) {
                start_ = 0;
                end_ = socket_.read_some(buffer_);
                if (end_ == 0) return;
            }
            const auto* begin = buffer_.data() + start_;
            const auto* stop = buffer_.data() + end_;
            const auto* feed = std::find(begin, stop, '\n');
            const auto* taken = feed == stop ? stop : feed + 1;
            line.append(begin, taken);
            start_ += static_cast<std::size_t>(taken - begin);
            if (feed != stop) return;
        }
    }

  private:
    platform::TcpStream& socket_;
    std::array<char, kReadBufferSize> buffer_{};
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

std::string_view without_line_ending(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

}  // namespace

void run_bridge_reader(platform::TcpStream socket, LineSender lines) {
    core::log_line("[BRIDGE] Background reader thread started.");
    LineSplitter splitter(socket);
    std::string raw;
    while (true) {
        try {
            splitter.next_line(raw);
        } catch (const std::system_error& error) {
            core::log_line("[BRIDGE_ERR] TCP socket read error: " + error.code().message());
            break;
        }
        if (raw.empty()) {
            core::log_line("[BRIDGE] TCP stream reached EOF (bridge disconnected).");
            break;
        }
        core::log_line("[BRIDGE_RECV] Received raw TCP payload: " + std::to_string(raw.size()) +
                       " bytes");
        if (!lines.send(model::to_valid_utf8(without_line_ending(raw)))) {
            core::log_line("[BRIDGE] Receiver channel disconnected.");
            break;
        }
    }
    core::log_line("[BRIDGE] Reader thread exiting (connection closed)");
}

}  // namespace calidra::bridge
