#include "platform/win32/Win32NetworkConnector.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/win32/Handles.h"
#include "platform/win32/TcpAddresses.h"
#include "platform/win32/Win32Error.h"

namespace kelvo {

namespace {

// The reason of a failed Windows Sockets call.
std::string SocketError(int error) { return SystemErrorText(static_cast<DWORD>(error)); }

// Connects socket to address within timeoutMs; why it did not (kNoAnswer or kNotConnected), or
// nothing.
std::optional<NetworkConnector::Outcome> Connect(SOCKET socket, const addrinfo& address,
                                                 uint32_t timeoutMs, std::string& why) {
  using Outcome = NetworkConnector::Outcome;
  u_long nonBlocking = 1;
  ioctlsocket(socket, FIONBIO, &nonBlocking);
  if (connect(socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) {
      why = SocketError(error);
      return Outcome::kNotConnected;
    }
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket, &writable);
    FD_SET(socket, &failed);
    timeval timeout{static_cast<long>(timeoutMs / 1000),
                    static_cast<long>(timeoutMs % 1000) * 1000};
    const int ready = select(0, nullptr, &writable, &failed, &timeout);
    if (ready == 0) return Outcome::kNoAnswer;
    if (ready == SOCKET_ERROR) {
      why = SocketError(WSAGetLastError());
      return Outcome::kNotConnected;
    }
    int outcome = 0;
    int size = sizeof outcome;
    getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&outcome), &size);
    if (outcome != 0 || FD_ISSET(socket, &failed)) {
      why = SocketError(outcome != 0 ? outcome : WSAECONNREFUSED);
      return Outcome::kNotConnected;
    }
  }
  u_long blocking = 0;
  ioctlsocket(socket, FIONBIO, &blocking);
  return std::nullopt;
}

}  // namespace

std::optional<NetworkConnector::Outcome> Win32NetworkConnector::ConnectAndSend(
    UniqueSocket& socket, const std::string& address, uint16_t port, const std::string& bytes,
    uint32_t connectTimeoutMs, std::string& why) {
  if (!winsock_.Started()) {
    why = "Windows Sockets did not start";
    return Outcome::kNotConnected;
  }
  // The address is numeric: its socket address is read from the text, without any lookup.
  UniqueAddressList found;
  if (const int error =
          FindTcpAddresses(address, std::to_string(port).c_str(), AI_NUMERICHOST, found);
      error != 0) {
    why = SocketError(error);
    return Outcome::kNotConnected;
  }
  const addrinfo& first = *found.get();
  socket.reset(::socket(first.ai_family, first.ai_socktype, first.ai_protocol));
  if (!socket) {
    why = SocketError(WSAGetLastError());
    return Outcome::kNotConnected;
  }
  if (const auto notConnected = Connect(socket.get(), first, connectTimeoutMs, why)) {
    return *notConnected;
  }
  const DWORD timeout = kSendTimeoutMs;
  setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout),
             sizeof timeout);
  size_t sent = 0;
  while (sent < bytes.size()) {
    const int now =
        send(socket.get(), bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (now == SOCKET_ERROR) {
      why = SocketError(WSAGetLastError());
      return Outcome::kNotSent;
    }
    sent += static_cast<size_t>(now);
  }
  return std::nullopt;
}

NetworkConnector::Outcome Win32NetworkConnector::Send(const std::string& address, uint16_t port,
                                                      const std::string& bytes,
                                                      uint32_t connectTimeoutMs, std::string& why) {
  UniqueSocket socket;
  if (const auto failed = ConnectAndSend(socket, address, port, bytes, connectTimeoutMs, why)) {
    return *failed;
  }
  // Everything handed over: the printer sees the end of the data when the connection closes.
  shutdown(socket.get(), SD_SEND);
  return Outcome::kSent;
}

NetworkConnector::Outcome Win32NetworkConnector::Ask(const std::string& address, uint16_t port,
                                                     const std::string& question,
                                                     const AskLimits& limits, std::string& answer,
                                                     std::string& why) {
  answer.clear();
  UniqueSocket socket;
  if (const auto failed =
          ConnectAndSend(socket, address, port, question, limits.connectTimeoutMs, why)) {
    return *failed;
  }
  // The connection stays open both ways while the answer is awaited: a printer may take the end
  // of the data for the end of the job before it has answered.
  const ULONGLONG deadline = GetTickCount64() + limits.readTimeoutMs;
  while (answer.size() < limits.most) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) break;
    const ULONGLONG left = deadline - now;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket.get(), &readable);
    timeval timeout{static_cast<long>(left / 1000), static_cast<long>(left % 1000) * 1000};
    const int ready = select(0, &readable, nullptr, nullptr, &timeout);
    if (ready == 0) break;
    char buffer[64];
    const int wanted =
        static_cast<int>(std::min<size_t>(sizeof buffer, limits.most - answer.size()));
    const int got = ready == SOCKET_ERROR ? SOCKET_ERROR : recv(socket.get(), buffer, wanted, 0);
    if (got == SOCKET_ERROR) {
      if (!answer.empty()) break;
      why = SocketError(WSAGetLastError());
      return Outcome::kNotSent;
    }
    if (got == 0) break;  // the device closed its side
    answer.append(buffer, static_cast<size_t>(got));
  }
  return Outcome::kSent;
}

}  // namespace kelvo
