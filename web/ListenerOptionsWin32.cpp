#include "web/ListenerOptions.h"

namespace kelvo {

// Windows binds a port whose last connections linger without being asked, and keeps other
// accounts from binding a port in use. No option is set: SO_REUSEADDR would let any program bind
// the port too and take clients, and SO_EXCLUSIVEADDRUSE would refuse the port after a restart for
// as long as the last run's connections linger.
void SetListenerOptions(boost::asio::ip::tcp::acceptor&, boost::system::error_code& error) {
  error.clear();
}

}  // namespace kelvo
