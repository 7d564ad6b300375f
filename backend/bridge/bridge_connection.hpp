#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/timings.hpp"
#include "bridge/line_channel.hpp"
#include "bridge/line_decoder.hpp"
#include "bridge/traffic_log.hpp"
#include "model/records.hpp"
#include "platform/loopback_sockets.hpp"
#include "protocol/wire_records.hpp"

namespace calidra::bridge {

// One launched and connected bridge. Owned by one thread (the supervisor's); the reader
// thread that feeds it shares only the line channel.
class BridgeConnection {
  public:
    BridgeConnection(std::string bridge_path, LineReceiver lines, platform::TcpStream stream,
                     base::Timings timings, TrafficLogPolicy log_policy);
    BridgeConnection(const BridgeConnection&) = delete;
    BridgeConnection& operator=(const BridgeConnection&) = delete;
    // Closes the connection if that has not happened yet.
    ~BridgeConnection();

    // The next decoded message. Nothing when no line came within the timeout, when the
    // line was blank, undecodable or overlong, or when the connection is lost (then at
    // once, each time, with a log line, and `connected()` turns false).
    std::optional<protocol::BridgeMessage> receive(std::chrono::milliseconds timeout);

    // Tells the bridge to quit, waits the close pause, then shuts the socket down so the
    // reader's blocked read ends. Runs once; later calls do nothing.
    void close();

    // A snapshot of the connection for the diagnostics page: the line's side of it, to
    // which the message interpreter adds what the discovery said.
    model::BridgeDiagnostics diagnostics() const;

    bool connected() const { return connected_; }
    // What the line channel went through: how much it held, and how often the bridge had to
    // wait for room.
    LineChannelCounters channel_counters() const { return lines_.counters(); }

  private:
    // Once a burst of lines has been taken and the channel is empty again, the memory it
    // needed is handed back to the system at the next receive.
    void note_burst(std::size_t wire_bytes, bool drained);

    std::string bridge_path_;
    LineReceiver lines_;
    platform::TcpStream stream_;
    base::Timings timings_;
    bool connected_ = true;
    bool closed_ = false;

    LineDecodingState decoding_;
    TrafficLog traffic_;
    // Bytes taken since the channel was last empty.
    std::size_t burst_bytes_ = 0;
    bool release_due_ = false;
};

}  // namespace calidra::bridge
