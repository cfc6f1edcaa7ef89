// The web page's server for real, on 127.0.0.1 and a free port, with plain sockets as clients.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/UniqueFd.h"
#include "web/PageMailbox.h"
#include "web/WebServer.h"

namespace kelvo {
namespace {

constexpr int kWaitMs = 5000;  // for what must come at once: a failing test ends after it

// The server's log, recorded on its thread, read on the test's.
class LockedLog : public DiagnosticLog {
 public:
  void Record(const std::string& event) override {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    changed_.notify_all();
  }
  std::vector<std::string> Events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Waits until count events start with prefix.
  bool WaitFor(const std::string& prefix, size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] {
      size_t n = 0;
      for (const std::string& event : events_) n += event.starts_with(prefix) ? 1 : 0;
      return n >= count;
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

UniqueFd Connect(uint16_t port) {
  UniqueFd fd(socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

void Send(const UniqueFd& fd, const std::string& text) {
  EXPECT_EQ(send(fd.Get(), text.data(), text.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(text.size()));
}

// What arrives until marker has (or the connection ends, or nothing comes for kWaitMs).
std::string ReadUntil(const UniqueFd& fd, const std::string& marker, std::string& seen) {
  for (;;) {
    const size_t found = seen.find(marker);
    if (found != std::string::npos) {
      std::string text = seen.substr(0, found + marker.size());
      seen.erase(0, found + marker.size());
      return text;
    }
    pollfd poll_fd{fd.Get(), POLLIN, 0};
    if (poll(&poll_fd, 1, kWaitMs) != 1) return std::exchange(seen, "") + "<nothing more>";
    char buffer[4096];
    const ssize_t n = recv(fd.Get(), buffer, sizeof buffer, 0);
    if (n <= 0) return std::exchange(seen, "") + "<closed>";
    seen.append(buffer, static_cast<size_t>(n));
  }
}

std::string ReadToEnd(const UniqueFd& fd) {
  std::string seen;
  return ReadUntil(fd, "\x01 never sent", seen);
}

class WebServerLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mutex mutex;
    std::condition_variable listening;
    thread_ = std::thread([&] {
      WebServer server(mailbox, log);
      server.Serve({"127.0.0.1", 0}, [&](uint16_t taken) {
        std::lock_guard lock(mutex);
        port = taken;
        listening.notify_all();
      });
    });
    std::unique_lock lock(mutex);
    ASSERT_TRUE(listening.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return port; }));
  }
  void TearDown() override {
    mailbox.Close();
    thread_.join();
  }

  PageMailbox mailbox;
  LockedLog log;
  uint16_t port = 0;

 private:
  std::thread thread_;
};

TEST_F(WebServerLoopbackTest, ThePageAndTheStreamFollowTheRowsUntilTheEnd) {
  mailbox.Put({"        Kelvo       ", "V\xC3\xA4lkommen \xE2\x82\xAC         "});
  const UniqueFd page = Connect(port);
  Send(page, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  const std::string response = ReadToEnd(page);
  EXPECT_TRUE(response.starts_with("HTTP/1.1 200 OK\r\n")) << response;
  EXPECT_NE(response.find("id=\"row2\">V\xC3\xA4lkommen \xE2\x82\xAC         </div>"),
            std::string::npos);
  EXPECT_TRUE(response.ends_with("</html>\n<closed>"));

  const UniqueFd events = Connect(port);
  Send(events, "GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n");
  std::string seen;
  const std::string head = ReadUntil(events, "\n\n", seen);
  EXPECT_TRUE(head.starts_with("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream")) << head;
  EXPECT_EQ(ReadUntil(events, "\n\n", seen),
            "data: {\"row1\":\"        Kelvo       \","
            "\"row2\":\"V\xC3\xA4lkommen \xE2\x82\xAC         \"}\n\n");
  mailbox.Put({"A", "1"});
  EXPECT_EQ(ReadUntil(events, "\n\n", seen), "data: {\"row1\":\"A\",\"row2\":\"1\"}\n\n");
  mailbox.Put({"B", "2"});
  EXPECT_EQ(ReadUntil(events, "\n\n", seen), "data: {\"row1\":\"B\",\"row2\":\"2\"}\n\n");

  // The end closes the stream.
  mailbox.Close();
  EXPECT_EQ(ReadUntil(events, "\n\n", seen), "<closed>");
  const std::vector<std::string> events_logged = log.Events();
  EXPECT_EQ(events_logged.front(), "Web page served on 127.0.0.1:" + std::to_string(port));
  for (const std::string& event : events_logged) {
    EXPECT_EQ(event.find("Kelvo"), std::string::npos) << "no rows in the log";
    if (event != events_logged.front()) {
      EXPECT_EQ(event, "Web page client connected: 127.0.0.1");
    }
  }
}

TEST_F(WebServerLoopbackTest, WhatIsNoRequestOfThePageIsAnsweredAndClosed) {
  const struct {
    std::string request;
    std::string status;
  } cases[] = {
      {"GET /favicon.ico HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found\r\n"},
      {"POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405 Method Not Allowed\r\n"},
      {"GET / HTTP/1.1\r\nX-Big: " + std::string(9000, 'x') + "\r\n\r\n",
       "HTTP/1.1 400 Bad Request\r\n"},
      {std::string(20000, 'G'), "HTTP/1.1 400 Bad Request\r\n"},  // no line end at all
      {"GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", "HTTP/1.1 400 Bad Request\r\n"},
      {"GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       "HTTP/1.1 400 Bad Request\r\n"},
      {"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
  };
  for (const auto& c : cases) {
    const UniqueFd client = Connect(port);
    Send(client, c.request);
    const std::string response = ReadToEnd(client);
    EXPECT_TRUE(response.starts_with(c.status)) << c.request.substr(0, 40) << ": " << response;
    EXPECT_TRUE(response.ends_with("<closed>")) << response;
  }
}

TEST_F(WebServerLoopbackTest, TheSeventeenthClientIsRefusedUntilAnotherGoes) {
  std::vector<UniqueFd> idle;
  for (int i = 0; i < 16; ++i) idle.push_back(Connect(port));
  ASSERT_TRUE(log.WaitFor("Web page client connected: 127.0.0.1", 16));
  const UniqueFd refused = Connect(port);
  EXPECT_TRUE(ReadToEnd(refused).starts_with("HTTP/1.1 503 Service Unavailable\r\n"));
  EXPECT_TRUE(log.WaitFor("Web page client refused (16 connected): 127.0.0.1", 1));

  idle.pop_back();  // an idle client that goes frees its place
  const UniqueFd admitted = [&] {
    for (int attempt = 0; attempt < 100; ++attempt) {
      UniqueFd client = Connect(port);
      Send(client, "GET / HTTP/1.1\r\n\r\n");
      std::string seen;
      if (ReadUntil(client, "\r\n", seen).starts_with("HTTP/1.1 200 OK")) return client;
    }
    return UniqueFd();
  }();
  EXPECT_TRUE(admitted.Valid()) << "the place was never freed";
}

TEST(WebServerLoopback, APortInUseIsLoggedAndNothingIsServed) {
  const UniqueFd taken(socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(taken.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(taken.Get(), 1), 0);
  socklen_t length = sizeof address;
  getsockname(taken.Get(), reinterpret_cast<sockaddr*>(&address), &length);
  const uint16_t port = ntohs(address.sin_port);

  PageMailbox mailbox;
  LockedLog log;
  WebServer server(mailbox, log);
  server.Serve({"127.0.0.1", port});  // returns at once
  server.Serve({"till.local", port});
  server.Serve({"192.0.2.1", port});  // a documentation address: no machine's own
  const std::vector<std::string> events = log.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_TRUE(events[0].starts_with("Web page not served on 127.0.0.1:" + std::to_string(port) +
                                    ": the port is in use by another program (error "))
      << events[0];
  EXPECT_EQ(events[1], "Web page not served on till.local:" + std::to_string(port) +
                           ": not an IPv4 or IPv6 address");
  EXPECT_TRUE(events[2].starts_with("Web page not served on 192.0.2.1:" + std::to_string(port) +
                                    ": the address is not one of this computer's (error "))
      << events[2];
}

}  // namespace
}  // namespace kelvo
