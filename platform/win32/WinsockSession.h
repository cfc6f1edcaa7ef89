#pragma once

#include <winsock2.h>

namespace kelvo {

// Windows Sockets in use for as long as the object lives. The system counts its starts and
// cleanups, so each user of sockets holds a session of its own and none can end another's.
class WinsockSession {
 public:
  WinsockSession() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~WinsockSession() {
    if (started_) WSACleanup();
  }
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;

  // False when Windows Sockets did not start: no socket call may be made.
  bool Started() const { return started_; }

 private:
  bool started_ = false;
};

}  // namespace kelvo
