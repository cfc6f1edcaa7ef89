#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/NameResolver.h"
#include "platform/win32/Win32MessagePump.h"
#include "platform/win32/Win32NameLookup.h"
#include "platform/win32/Win32NetworkConnector.h"
#include "platform/win32/WinsockSession.h"

namespace kelvo {
namespace {

using Found = NameResolver::Outcome;
using Sent = NetworkConnector::Outcome;

// A socket of the test's on a loopback address and a port the system chose; listening with the
// backlog given, or only bound (a port where nothing listens) with none.
class LoopbackPort {
 public:
  LoopbackPort(int family, int backlog) : socket_(::socket(family, SOCK_STREAM, IPPROTO_TCP)) {
    sockaddr_storage address{};
    int size = 0;
    if (family == AF_INET6) {
      auto& ipv6 = reinterpret_cast<sockaddr_in6&>(address);
      ipv6.sin6_family = AF_INET6;
      ipv6.sin6_addr = in6addr_loopback;
      size = sizeof ipv6;
    } else {
      auto& ipv4 = reinterpret_cast<sockaddr_in&>(address);
      ipv4.sin_family = AF_INET;
      ipv4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      size = sizeof ipv4;
    }
    bind(socket_, reinterpret_cast<sockaddr*>(&address), size);
    if (backlog >= 0) listen(socket_, backlog);
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                     : reinterpret_cast<sockaddr_in&>(address).sin_port);
  }
  ~LoopbackPort() { closesocket(socket_); }
  LoopbackPort(const LoopbackPort&) = delete;
  LoopbackPort& operator=(const LoopbackPort&) = delete;

  uint16_t Port() const { return port_; }

  // Takes the next connection, reads the question's size in bytes, answers reply (nothing when
  // empty) and reads on until the other side closes; what it read.
  std::string Answer(size_t questionSize, const std::string& reply) {
    const SOCKET connection = accept(socket_, nullptr, nullptr);
    std::string bytes;
    char buffer[64];
    int got = 0;
    while (bytes.size() < questionSize && (got = recv(connection, buffer, sizeof buffer, 0)) > 0)
      bytes.append(buffer, got);
    if (!reply.empty()) send(connection, reply.data(), static_cast<int>(reply.size()), 0);
    while ((got = recv(connection, buffer, sizeof buffer, 0)) > 0) bytes.append(buffer, got);
    closesocket(connection);
    return bytes;
  }

  // The bytes of the next connection, up to its end.
  std::string Received() {
    const SOCKET connection = accept(socket_, nullptr, nullptr);
    std::string bytes;
    char buffer[64];
    for (int got; (got = recv(connection, buffer, sizeof buffer, 0)) > 0;)
      bytes.append(buffer, got);
    closesocket(connection);
    return bytes;
  }

 private:
  SOCKET socket_;
  uint16_t port_ = 0;
};

class Win32Network : public ::testing::Test {
 protected:
  WinsockSession winsock;
  const std::string kick{'\x1B', 'p', '\x00', '\x19', '\xFA'};
};

// An address is read as it is written; a name is looked up on the lookup's own thread, which may
// outlive the wait that started it and the resolver itself.
TEST_F(Win32Network, NamesAndAddressesAreFound) {
  Win32MessagePump clock;
  NameResolver resolver(std::make_unique<Win32NameLookup>(), clock);
  std::vector<std::string> addresses;
  std::string why;
  EXPECT_EQ(resolver.Resolve("127.0.0.1", 0, addresses, why), Found::kFound) << why;
  EXPECT_EQ(addresses, std::vector<std::string>{"127.0.0.1"});
  addresses.clear();
  EXPECT_EQ(resolver.Resolve("::1", 0, addresses, why), Found::kFound) << why;
  EXPECT_EQ(addresses, std::vector<std::string>{"::1"});

  // A name is looked up through the system's resolver. Under Wine on a busy machine a lookup,
  // even of an address written as such, has now and then taken over ten seconds, as long as a
  // name server's time-outs (Wine's getaddrinfo, not the hosts file: a numeric lookup stalled
  // too), so each wait for a lookup's thread here is given half a minute: the test is about the
  // thread and the hand-over, not the lookup's speed. A wait of nothing may or may not see the
  // answer; the next wait takes over a lookup still running, or uses the answer that came after
  // the first wait.
  addresses.clear();
  const Found first = resolver.Resolve("localhost", 0, addresses, why);
  EXPECT_TRUE(first == Found::kFound || first == Found::kNoAnswer);
  addresses.clear();
  ASSERT_EQ(resolver.Resolve("localhost", 30000, addresses, why), Found::kFound) << why;
  // The machine's hosts file says which loopback addresses the name has, and in which order
  // (Debian's own lists ::1 as well, and the system's rules put it first).
  ASSERT_FALSE(addresses.empty());
  for (const std::string& address : addresses) {
    EXPECT_TRUE(address == "127.0.0.1" || address == "::1") << address;
  }

  // The lookup's answer comes on its thread, also to a wait that has given up on it; an address
  // goes the same way as a name.
  Win32NameLookup lookup;
  std::unique_ptr<NameLookup::Pending> pending = lookup.Start("127.0.0.1", why);
  ASSERT_NE(pending, nullptr) << why;
  std::optional<NameLookup::Answer> answer;
  for (int i = 0; i < 300 && !answer; ++i) {
    answer = pending->Await(0);
    if (!answer) Sleep(100);
  }
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->addresses, std::vector<std::string>{"127.0.0.1"}) << answer->why;

  // A lookup let go of while it runs ends on its own.
  lookup.Start("localhost", why);
}

// The kick reaches a printer at an IPv4 or an IPv6 address whole, and the connection ends after
// it; a port where nothing listens refuses with the system's error.
TEST_F(Win32Network, TheConnectorSendsOrSaysWhyNot) {
  Win32NetworkConnector connector;
  for (const auto& [family, address] :
       {std::pair{AF_INET, "127.0.0.1"}, std::pair{AF_INET6, "::1"}}) {
    SCOPED_TRACE(address);
    LoopbackPort printer(family, 1);
    std::string why;
    EXPECT_EQ(connector.Send(address, printer.Port(), kick, 5000, why), Sent::kSent) << why;
    EXPECT_EQ(printer.Received(), kick);

    LoopbackPort closed(family, -1);
    EXPECT_EQ(connector.Send(address, closed.Port(), kick, 5000, why), Sent::kNotConnected);
    EXPECT_TRUE(why.starts_with("Error 10061: ")) << why;
  }
}

// A question is asked on a connection of its own, its answer read up to the bytes wanted, and the
// connection closed after it (the printer's read ends); a printer that says nothing gives an empty
// answer once the read's limit has passed.
TEST_F(Win32Network, TheConnectorAsksAndReadsTheAnswerWithinItsLimit) {
  Win32NetworkConnector connector;
  const std::string question{'\x10', '\x04', '\x01'};
  for (const std::string& reply : {std::string("\x16\x12"), std::string()}) {
    SCOPED_TRACE(reply.size());
    LoopbackPort printer(AF_INET, 1);
    std::string received;
    std::thread answering([&] { received = printer.Answer(question.size(), reply); });
    std::string answer = "left over";
    std::string why;
    EXPECT_EQ(connector.Ask("127.0.0.1", printer.Port(), question, {5000, 300, 1}, answer, why),
              Sent::kSent)
        << why;
    answering.join();
    EXPECT_EQ(received, question);
    EXPECT_EQ(answer, reply.substr(0, 1));
  }

  LoopbackPort closed(AF_INET, -1);
  std::string answer;
  std::string why;
  EXPECT_EQ(connector.Ask("127.0.0.1", closed.Port(), question, {5000, 300, 1}, answer, why),
            Sent::kNotConnected);
  EXPECT_TRUE(why.starts_with("Error 10061: ")) << why;
}

}  // namespace
}  // namespace kelvo
