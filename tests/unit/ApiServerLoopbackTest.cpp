// The local API's server for real, on 127.0.0.1 and a free port, with plain sockets as clients and
// the test's thread as the window's, taking what the inbox holds.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/StatusBoard.h"
#include "tests/unit/LoopbackClient.h"
#include "web/ApiConnections.h"
#include "web/ApiServer.h"

namespace kelvo {
namespace {

const std::string kTestKey = "Kelvo-test_key-0123456789abcdefghijklmn";
const std::string kTestSite = "https://kassa.example.com";

class ApiServerLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.emplace([this](const auto& listening) {
      ApiServer server(inbox, log, board);
      ApiSettings settings;
      settings.key = kTestKey;
      settings.origins = {kTestSite};
      server.Serve(settings, listening);
    });
    port = server_->Port();
    ASSERT_NE(port, 0);
    host = "127.0.0.1:" + std::to_string(port);
  }
  void TearDown() override {
    inbox.Close();
    server_.reset();
  }

  std::string Post(const std::string& path, const std::string& body,
                   const std::string& headers = "") const {
    return "POST " + path + " HTTP/1.1\r\nHost: " + host + "\r\nAuthorization: Bearer " + kTestKey +
           "\r\nContent-Type: application/json\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  // The response to request, sent on a connection of its own, marked "<closed>" when the server
  // closes the connection after it, as it says it will.
  std::string Exchange(const std::string& request) const {
    const UniqueFd client = Connect(port);
    Send(client, request);
    std::string seen;
    std::string response = ReadResponse(client, seen);
    if (response.find("\r\nConnection: close\r\n") != std::string::npos) {
      response += ReadUntil(client, "\x01 never sent", seen);
    }
    return response;
  }
  // What the inbox holds, as "CODE TEXT" each.
  std::vector<std::string> Taken() {
    std::vector<std::string> taken;
    while (const auto request = inbox.Take()) {
      taken.push_back(std::to_string(request->code) + " " + request->text);
    }
    return taken;
  }

  RequestInbox inbox;
  StatusBoard board{"2.2.0"};
  LockedLog log{&board};
  uint16_t port = 0;
  std::string host;  // 127.0.0.1:PORT

 private:
  std::optional<ServerThread> server_;
};

// A request is in the inbox the moment its 204 is read: the answer comes once it is there. The
// connection is kept, and the next requests come on it.
TEST_F(ApiServerLoopbackTest, ATakenRequestIsInTheInboxBeforeItsAnswer) {
  const std::string noContent =
      "HTTP/1.1 204 No Content\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
      "Connection: keep-alive\r\nKeep-Alive: timeout=30\r\n\r\n";
  const UniqueFd client = Connect(port);
  std::string seen;
  Send(client, Post("/api/rows", R"({"rows":["V\u00e4lkommen","Kassa 3"]})"));
  EXPECT_EQ(ReadResponse(client, seen), noContent);
  EXPECT_EQ(Taken(), std::vector<std::string>{"1 V\xE4lkommen\xA4Kassa 3"});
  Send(client, Post("/api/amounts", R"({"rows":[["Summa","43,50"]]})"));
  EXPECT_EQ(ReadResponse(client, seen), noContent);
  Send(client, Post("/api/drawer", "{}"));
  EXPECT_EQ(ReadResponse(client, seen), noContent);
  EXPECT_EQ(Taken(), (std::vector<std::string>{"2 Summa\xA4"
                                               "43,50",
                                               "3 "}));
  EXPECT_EQ(board.Status().api.taken, 3u);
  EXPECT_TRUE(board.Status().api.served);
  inbox.Close();
  ASSERT_TRUE(log.WaitFor("Local API called from", 1));
  EXPECT_EQ(log.Events(),
            (std::vector<std::string>{"Local API served on " + host,
                                      "Local API called from a program (no Origin)"}));
}

// Each refusal leaves the inbox empty, is counted by its reason, and reaches the log in one line
// (the first at once, the rest when the minute is over or at the end), never with its text.
TEST_F(ApiServerLoopbackTest, RefusedRequestsDoNothing) {
  const struct {
    std::string request;
    std::string status;
  } cases[] = {
      {"POST /api/drawer HTTP/1.1\r\nHost: " + host +
           "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}",
       "401 Unauthorized"},
      {Post("/api/drawer", "{}", "Origin: https://evil.example\r\n"), "403 Forbidden"},
      {"POST /api/drawer HTTP/1.1\r\nHost: " + host + "\r\nAuthorization: Bearer " + kTestKey +
           "\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\n{}",
       "415 Unsupported Media Type"},
      {Post("/api/rows", R"({"rows":"Hemligt"})"), "400 Bad Request"},
      {Post("/api/rows", "{\"rows\":[\"" + std::string(5000, 'x') + "\"]}"),
       "413 Content Too Large"},
      {"GET /api/rows HTTP/1.1\r\nHost: " + host + "\r\n\r\n", "405 Method Not Allowed"},
      {"POST /api/drawer HTTP/1.1\r\nHost: evil.example:" + std::to_string(port) +
           "\r\nAuthorization: Bearer " + kTestKey +
           "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}",
       "421 Misdirected Request"},
      {Post("/api/other", "{}"), "404 Not Found"},
      {"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", "400 Bad Request"},
  };
  for (const auto& c : cases) {
    const std::string response = Exchange(c.request);
    EXPECT_TRUE(response.starts_with("HTTP/1.1 " + c.status + "\r\n"))
        << c.request.substr(0, 60) << ": " << response;
    EXPECT_TRUE(response.ends_with("\"}\n<closed>")) << c.status << ": " << response;
    EXPECT_EQ(response.find("Access-Control"), std::string::npos) << c.status;
  }
  EXPECT_EQ(Taken(), std::vector<std::string>{});
  const TillStatus::Api api = board.Status().api;
  EXPECT_EQ(api.taken, 0u);
  EXPECT_EQ(api.refused[static_cast<size_t>(ApiRefusal::kBadRequest)], 2u);
  for (const ApiRefusal one : {ApiRefusal::kUnauthorized, ApiRefusal::kOrigin,
                               ApiRefusal::kMediaType, ApiRefusal::kTooLarge, ApiRefusal::kMethod,
                               ApiRefusal::kMisdirected, ApiRefusal::kNotFound}) {
    EXPECT_EQ(api.refused[static_cast<size_t>(one)], 1u) << ApiRefusalName(one);
  }
  inbox.Close();
  ASSERT_TRUE(log.WaitFor("Local API requests refused", 2));
  EXPECT_EQ(log.Events(),
            (std::vector<std::string>{
                "Local API served on " + host, "Local API requests refused: 1 unauthorized",
                "Local API requests refused: 1 origin, 1 mediaType, 2 "
                "badRequest, 1 tooLarge, 1 method, 1 misdirected, 1 notFound"}));
}

// Ten drawer requests within a second open the drawer once: the others are refused, and say when
// to try again.
TEST_F(ApiServerLoopbackTest, TheDrawerOpensAtMostOnceASecond) {
  std::vector<std::string> statuses;
  for (int i = 0; i < 10; ++i) {
    const std::string response = Exchange(Post("/api/drawer", "{}"));
    statuses.push_back(response.substr(0, response.find("\r\n")));
    if (i > 0) {
      EXPECT_NE(response.find("\r\nRetry-After: 1\r\n"), std::string::npos) << response;
    }
  }
  EXPECT_EQ(statuses[0], "HTTP/1.1 204 No Content");
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "HTTP/1.1 429 Too Many Requests"), 9);
  EXPECT_EQ(Taken(), std::vector<std::string>{"3 "});
  // Rows are never held back.
  EXPECT_TRUE(Exchange(Post("/api/rows", R"({"rows":["a"]})")).starts_with("HTTP/1.1 204"));
  EXPECT_EQ(board.Status().api.refused[static_cast<size_t>(ApiRefusal::kTooOften)], 9u);
}

TEST_F(ApiServerLoopbackTest, AnAllowedSitesPageIsAnsweredWithCors) {
  const std::string preflight =
      Exchange("OPTIONS /api/drawer HTTP/1.1\r\nHost: " + host + "\r\nOrigin: " + kTestSite +
               "\r\nAccess-Control-Request-Method: POST\r\n"
               "Access-Control-Request-Headers: authorization, content-type\r\n"
               "Access-Control-Request-Private-Network: true\r\n\r\n");
  EXPECT_TRUE(preflight.starts_with("HTTP/1.1 204 No Content\r\n")) << preflight;
  EXPECT_NE(preflight.find("\r\nAccess-Control-Allow-Origin: " + kTestSite + "\r\n"),
            std::string::npos);
  EXPECT_NE(preflight.find("\r\nAccess-Control-Allow-Private-Network: true\r\n"),
            std::string::npos);
  const std::string taken = Exchange(Post("/api/drawer", "{}", "Origin: " + kTestSite + "\r\n"));
  EXPECT_TRUE(taken.starts_with("HTTP/1.1 204 No Content\r\n")) << taken;
  EXPECT_NE(taken.find("\r\nAccess-Control-Allow-Origin: " + kTestSite + "\r\nVary: Origin\r\n"),
            std::string::npos);
  const std::string other =
      Exchange("OPTIONS /api/drawer HTTP/1.1\r\nHost: " + host +
               "\r\nOrigin: https://evil.example\r\nAccess-Control-Request-Method: POST\r\n\r\n");
  EXPECT_TRUE(other.starts_with("HTTP/1.1 403 Forbidden\r\n")) << other;
  EXPECT_EQ(other.find("Access-Control"), std::string::npos);
  EXPECT_EQ(Taken(), std::vector<std::string>{"3 "});
  inbox.Close();
  ASSERT_TRUE(log.WaitFor("Local API called from", 1));
  EXPECT_THAT(log.Events(), ::testing::Contains("Local API called from " + kTestSite));
}

// A client that waits for "100 Continue" gets it, then sends its body; one that sends a body far
// over the limit reads its refusal rather than a reset.
TEST_F(ApiServerLoopbackTest, ContinueAndAnOversizedBodyReadNotReset) {
  const UniqueFd waiting = Connect(port);
  const std::string body = R"({"rows":["Efter","v\u00e4ntan"]})";
  const std::string request = Post("/api/rows", body, "Expect: 100-continue\r\n");
  Send(waiting, request.substr(0, request.size() - body.size()));
  std::string seen;
  EXPECT_EQ(ReadUntil(waiting, "\r\n\r\n", seen), "HTTP/1.1 100 Continue\r\n\r\n");
  Send(waiting, body);
  EXPECT_TRUE(ReadUntil(waiting, "\r\n", seen).starts_with("HTTP/1.1 204 No Content"));
  EXPECT_EQ(Taken(), std::vector<std::string>{"1 Efter\xA4v\xE4ntan"});

  constexpr size_t kLarge = 8 << 20;
  const UniqueFd large = Connect(port);
  Send(large, "POST /api/rows HTTP/1.1\r\nHost: " + host + "\r\nAuthorization: Bearer " + kTestKey +
                  "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
  const std::string chunk = "10000\r\n" + std::string(1 << 16, ' ') + "\r\n";
  for (size_t sent = 0; sent < kLarge; sent += 1 << 16) Send(large, chunk);
  const std::string refusal = ReadToEnd(large);
  EXPECT_TRUE(refusal.starts_with("HTTP/1.1 413 Content Too Large\r\n")) << refusal.substr(0, 80);
  EXPECT_EQ(Taken(), std::vector<std::string>{});
}

// Connections that send nothing hold every place: once they have been there a moment, each new
// connection takes the place of the one that came first, and the till's program is served.
TEST_F(ApiServerLoopbackTest, IdleConnectionsCannotKeepTheTillsProgramOut) {
  std::vector<UniqueFd> idle;
  for (size_t i = 0; i < ApiConnections::kMostConnections; ++i) idle.push_back(Connect(port));
  std::this_thread::sleep_for(std::chrono::milliseconds(ApiConnections::kMakesRoomAfterMs + 50));
  EXPECT_TRUE(Exchange(Post("/api/drawer", "{}")).starts_with("HTTP/1.1 204 No Content"));
  EXPECT_EQ(ReadToEnd(idle[0]), "<closed>");
  EXPECT_EQ(Taken(), std::vector<std::string>{"3 "});
}

// Kept connections that send nothing more give way the same way.
TEST_F(ApiServerLoopbackTest, KeptConnectionsCannotKeepTheTillsProgramOut) {
  std::vector<UniqueFd> kept;
  for (size_t i = 0; i < ApiConnections::kMostConnections; ++i) {
    kept.push_back(Connect(port));
    Send(kept.back(), Post("/api/rows", R"({"rows":["Kvar )" + std::to_string(i) + "\"]}"));
    std::string seen;
    EXPECT_TRUE(ReadResponse(kept.back(), seen)
                    .ends_with("Connection: keep-alive\r\n"
                               "Keep-Alive: timeout=30\r\n\r\n"));
  }
  EXPECT_EQ(Taken().size(), ApiConnections::kMostConnections);
  std::this_thread::sleep_for(std::chrono::milliseconds(ApiConnections::kMakesRoomAfterMs + 50));
  EXPECT_TRUE(Exchange(Post("/api/drawer", "{}")).starts_with("HTTP/1.1 204 No Content"));
  EXPECT_EQ(ReadToEnd(kept[0]), "<closed>");
  EXPECT_EQ(Taken(), std::vector<std::string>{"3 "});
  // The others are still kept.
  std::string seen;
  Send(kept[1], Post("/api/rows", R"({"rows":["Sist"]})"));
  EXPECT_TRUE(ReadResponse(kept[1], seen).starts_with("HTTP/1.1 204 No Content\r\n"));
  EXPECT_EQ(Taken(), std::vector<std::string>{"1 Sist"});
}

// A kept connection's requests are each read and judged on their own, however they come: two at
// once, or one in pieces. A refusal closes the connection, and what came after it is not read; so
// does a client's "Connection: close".
TEST_F(ApiServerLoopbackTest, EachRequestOnAKeptConnectionIsJudgedOnItsOwn) {
  const UniqueFd client = Connect(port);
  std::string seen;
  Send(client,
       Post("/api/rows", R"({"rows":["Ett"]})") + Post("/api/rows", R"({"rows":["Tv\u00e5"]})"));
  EXPECT_TRUE(ReadResponse(client, seen).starts_with("HTTP/1.1 204 No Content\r\n"));
  EXPECT_TRUE(ReadResponse(client, seen).starts_with("HTTP/1.1 204 No Content\r\n"));
  const std::string third = Post("/api/amounts", R"({"rows":[["Tre","3,00"]]})");
  Send(client, third.substr(0, 9));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  Send(client, third.substr(9, third.size() - 12));  // the head's end and the body's start
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  Send(client, third.substr(third.size() - 3));
  EXPECT_TRUE(ReadResponse(client, seen).starts_with("HTTP/1.1 204 No Content\r\n"));
  EXPECT_EQ(Taken(), (std::vector<std::string>{"1 Ett", "1 Tv\xE5",
                                               "2 Tre\xA4"
                                               "3,00"}));
  const std::string noKey = "POST /api/drawer HTTP/1.1\r\nHost: " + host +
                            "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
  Send(client, noKey + Post("/api/drawer", "{}"));
  const std::string refusal = ReadResponse(client, seen);
  EXPECT_TRUE(refusal.starts_with("HTTP/1.1 401 Unauthorized\r\n")) << refusal;
  EXPECT_NE(refusal.find("\r\nConnection: close\r\n"), std::string::npos) << refusal;
  EXPECT_EQ(ReadUntil(client, "\x01 never sent", seen), "<closed>");
  EXPECT_EQ(Taken(), std::vector<std::string>{});

  const std::string closing = Exchange(Post("/api/drawer", "{}", "Connection: close\r\n"));
  EXPECT_TRUE(closing.starts_with("HTTP/1.1 204 No Content\r\n")) << closing;
  EXPECT_TRUE(closing.ends_with("\r\nConnection: close\r\n\r\n<closed>")) << closing;
  EXPECT_EQ(Taken(), std::vector<std::string>{"3 "});
}

TEST_F(ApiServerLoopbackTest, AFullInboxRefusesWithNothingDone) {
  for (size_t i = 0; i < RequestInbox::kMostWaiting; ++i) inbox.Put({1, "waiting"});
  const std::string busy = Exchange(Post("/api/rows", R"({"rows":["more"]})"));
  EXPECT_TRUE(busy.starts_with("HTTP/1.1 503 Service Unavailable\r\nRetry-After: 1\r\n")) << busy;
  EXPECT_EQ(Taken().size(), RequestInbox::kMostWaiting);
  EXPECT_EQ(board.Status().api.taken, 0u);
}

TEST(ApiServerLoopback, WhatCannotBeServedIsLogged) {
  RequestInbox inbox;
  StatusBoard board{"2.2.0"};
  LockedLog log{&board};
  ApiServer server(inbox, log, board);
  ApiSettings settings;
  settings.key = kTestKey;
  settings.address = "kassa.local";
  settings.port = 8088;
  server.Serve(settings);          // returns at once
  settings.address = "192.0.2.1";  // a documentation address: no machine's own
  server.Serve(settings);
  const std::vector<std::string> events = log.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "Local API not served: kassa.local:8088: not an IPv4 or IPv6 address");
  EXPECT_TRUE(events[1].starts_with(
      "Local API not served: 192.0.2.1:8088: the address is not one of this computer's (error "))
      << events[1];
  EXPECT_FALSE(board.Status().api.served);
}

}  // namespace
}  // namespace kelvo
