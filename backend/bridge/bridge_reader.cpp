#include "bridge/bridge_reader.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <system_error>

#include "base/log.hpp"
#include "common/utf8.hpp"

namespace calidra::bridge {
namespace {

constexpr std::size_t kReadBufferSize = 8 * 1024;
// A line buffer grown past this by one large line is given back once the line is sent,
// rather than held for the rest of the connection.
constexpr std::size_t kKeptLineBufferSize = 1024 * 1024;

// Reads through a fixed buffer and hands out one line at a time. A line longer than the cap
// is not collected: its bytes are only counted until its line feed.
class LineSplitter {
  public:
    LineSplitter(platform::TcpStream& socket, std::size_t line_cap)
        : socket_(socket), line_cap_(line_cap) {}

    struct Cut {
        // Bytes taken from the stream for the line, line feed included; 0 at the end of the
        // stream.
        std::size_t wire_bytes = 0;
        bool overlong = false;
    };

    // Fills `line` up to and including the next line feed (the last line of the stream may
    // lack it); an overlong line leaves it empty. Throws std::system_error on a read error.
    Cut next_line(std::string& line) {
        line.clear();
        Cut cut;
        while (true) {
            if (start_ == end_) {
                start_ = 0;
                end_ = socket_.read_some(buffer_);
                if (end_ == 0) return cut;
            }
            const auto* begin = buffer_.data() + start_;
            const auto* stop = buffer_.data() + end_;
            const auto* feed = std::find(begin, stop, '\n');
            const auto* taken = feed == stop ? stop : feed + 1;
            const auto count = static_cast<std::size_t>(taken - begin);
            cut.wire_bytes += count;
            start_ += count;
            if (!cut.overlong) {
                const auto content = cut.wire_bytes - (feed == stop ? 0 : 1);
                if (content > line_cap_) {
                    cut.overlong = true;
                    line.clear();
                } else {
                    append_within_cap(line, begin, count);
                }
            }
            if (feed != stop) return cut;
        }
    }

  private:
    // Grows the line buffer no further than the cap (plus its line feed), where doubling
    // would reach twice that.
    void append_within_cap(std::string& line, const char* bytes, std::size_t count) const {
        const auto needed = line.size() + count;
        if (needed > line.capacity())
            line.reserve(std::min(std::max(needed, 2 * line.capacity()), line_cap_ + 1));
        line.append(bytes, count);
    }

    platform::TcpStream& socket_;
    const std::size_t line_cap_;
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
    base::log_line("[BRIDGE] Background reader thread started.");
    LineSplitter splitter(socket, kBridgeLineCap);
    std::string raw;
    while (true) {
        LineSplitter::Cut cut;
        try {
            cut = splitter.next_line(raw);
        } catch (const std::system_error& error) {
            base::log_line("[BRIDGE_ERR] TCP socket read error: " + error.code().message());
            break;
        }
        if (cut.wire_bytes == 0) {
            base::log_line("[BRIDGE] TCP stream reached EOF (bridge disconnected).");
            break;
        }
        ReceivedLine line{
            .text = cut.overlong ? std::string() : common::to_valid_utf8(without_line_ending(raw)),
            .wire_bytes = cut.wire_bytes,
            .overlong = cut.overlong};
        lines.report_buffer(raw.capacity());
        if (raw.capacity() > kKeptLineBufferSize) {
            // Assigning an empty string would keep the allocation.
            raw.clear();
            raw.shrink_to_fit();
        }
        if (!lines.send(std::move(line))) {
            base::log_line("[BRIDGE] Receiver channel disconnected.");
            break;
        }
    }
    base::log_line("[BRIDGE] Reader thread exiting (connection closed)");
}

}  // namespace calidra::bridge
