#pragma once

#include <cstddef>

#include "bridge/line_channel.hpp"
#include "platform/loopback_sockets.hpp"

namespace calidra::bridge {

// The longest line the reader collects: a bridge's largest message is a few megabytes, and
// without a cap a line without a line feed would take all the memory there is.
inline constexpr std::size_t kBridgeLineCap = 16 * 1024 * 1024;

// Body of a connection's reader thread: cuts the socket's byte stream into lines (trailing
// CR and LF removed, invalid UTF-8 replaced) and sends each into the channel, until the
// stream ends, a read fails or the receiving end is gone. A line longer than the cap is
// discarded as it arrives and sent as an overlong line; reading goes on after its line
// feed. Owns everything it touches, so it may outlive the connection it feeds. Never logs
// the payload.
void run_bridge_reader(platform::TcpStream socket, LineSender lines);

}  // namespace calidra::bridge
