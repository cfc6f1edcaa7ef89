#include "web/ListenerOptions.h"

namespace kelvo {

// On POSIX systems SO_REUSEADDR lets a listener bind while the last run's connections linger; it
// never lets two sockets listen on the same port.
void SetListenerOptions(boost::asio::ip::tcp::acceptor& acceptor,
                        boost::system::error_code& error) {
  acceptor.set_option(boost::asio::socket_base::reuse_address(true), error);
}

}  // namespace kelvo
