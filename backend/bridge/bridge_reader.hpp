#pragma once

#include "bridge/line_channel.hpp"
#include "platform/loopback_sockets.hpp"

namespace calidra::bridge {

// Body of a connection's reader thread: cuts the socket's byte stream into lines (trailing
// CR and LF removed, invalid UTF-8 replaced) and sends each into the channel, until the
// stream ends, a read fails or the receiving end is gone. Owns everything it touches, so
// it may outlive the connection it feeds. Logs sizes only, never the payload.
void run_bridge_reader(platform::TcpStream socket, LineSender lines);

}  // namespace calidra::bridge
