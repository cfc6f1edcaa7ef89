#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

namespace kelvo {

// The options of the web page's listening socket, set before it binds, so that the server takes
// its port again at once after a restart, though connections of its last run linger (TIME_WAIT),
// and no other program can take the port while it listens. Each system gets there its own way.
void SetListenerOptions(boost::asio::ip::tcp::acceptor& acceptor, boost::system::error_code& error);

}  // namespace kelvo
