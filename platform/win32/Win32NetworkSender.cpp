#include "platform/win32/Win32NetworkSender.h"

#include <ws2tcpip.h>

#include <string>

#include "platform/win32/Win32Error.h"

namespace kelvo {

namespace {

// A socket of this program's, closed when it goes.
class Socket {
 public:
  explicit Socket(SOCKET socket) : socket_(socket) {}
  ~Socket() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  SOCKET get() const { return socket_; }
  explicit operator bool() const { return socket_ != INVALID_SOCKET; }

 private:
  SOCKET socket_;
};

// The reason of the last failed Windows Sockets call.
std::string SocketError(int error) { return SystemErrorText(static_cast<DWORD>(error)); }

// Connects socket to address within timeoutMs; the empty text, or why it did not connect.
std::string Connect(SOCKET socket, const addrinfo& address, uint32_t timeoutMs) {
  u_long nonBlocking = 1;
  ioctlsocket(socket, FIONBIO, &nonBlocking);
  if (connect(socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) return SocketError(error);
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket, &writable);
    FD_SET(socket, &failed);
    timeval timeout{static_cast<long>(timeoutMs / 1000),
                    static_cast<long>(timeoutMs % 1000) * 1000};
    const int ready = select(0, nullptr, &writable, &failed, &timeout);
    if (ready == 0) return "no answer within " + std::to_string(timeoutMs) + " ms";
    if (ready == SOCKET_ERROR) return SocketError(WSAGetLastError());
    int outcome = 0;
    int size = sizeof outcome;
    getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&outcome), &size);
    if (outcome != 0 || FD_ISSET(socket, &failed)) {
      return SocketError(outcome != 0 ? outcome : WSAECONNREFUSED);
    }
  }
  u_long blocking = 0;
  ioctlsocket(socket, FIONBIO, &blocking);
  return {};
}

}  // namespace

Win32NetworkSender::Win32NetworkSender() {
  WSADATA data;
  started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

Win32NetworkSender::~Win32NetworkSender() {
  if (started_) WSACleanup();
}

bool Win32NetworkSender::Send(const std::string& host, uint16_t port, const std::string& bytes,
                              uint32_t connectTimeoutMs, std::string& failure) {
  const std::string where = host + ":" + std::to_string(port);
  if (!started_) {
    failure = "no network: Windows Sockets did not start";
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
      error != 0) {
    failure = "finding " + host + ": " + SocketError(error);
    return false;
  }
  // The address list goes with this call, whichever way it ends.
  struct AddressList {
    addrinfo* first;
    ~AddressList() { freeaddrinfo(first); }
  } addresses{found};

  std::string why = "no address";
  for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
    Socket socket(::socket(address->ai_family, address->ai_socktype, address->ai_protocol));
    if (!socket) {
      why = SocketError(WSAGetLastError());
      continue;
    }
    why = Connect(socket.get(), *address, connectTimeoutMs);
    if (!why.empty()) continue;
    const DWORD timeout = kSendTimeoutMs;
    setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout),
               sizeof timeout);
    size_t sent = 0;
    while (sent < bytes.size()) {
      const int now =
          send(socket.get(), bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
      if (now == SOCKET_ERROR) {
        failure = "sending to " + where + ": " + SocketError(WSAGetLastError());
        return false;
      }
      sent += static_cast<size_t>(now);
    }
    // Everything handed over: the printer sees the end of the data when the connection closes.
    shutdown(socket.get(), SD_SEND);
    return true;
  }
  failure = "connecting to " + where + ": " + why;
  return false;
}

}  // namespace kelvo
