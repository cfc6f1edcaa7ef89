// The web page's server for real, on 127.0.0.1 and a free port, with plain sockets as clients.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "log/LogEvents.h"
#include "server/StatusBoard.h"
#include "tests/unit/LoopbackClient.h"
#include "web/PageMailbox.h"
#include "web/WebServer.h"

namespace kelvo {
namespace {

class WebServerLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.emplace([this](const auto& listening) {
      WebServer server(mailbox, log, [this] { return board.Status(); });
      server.Serve({listenOn, 0}, listening);
    });
    port = server_->Port();
    ASSERT_NE(port, 0);
    host = "127.0.0.1:" + std::to_string(port);
  }
  void TearDown() override {
    mailbox.Close();
    server_.reset();
  }

  // A request of path with the Host that names the page.
  std::string Get(const std::string& path) const {
    return "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
  }

  std::string listenOn = "127.0.0.1";  // set before SetUp
  PageMailbox mailbox;
  StatusBoard board{"2.2.0"};
  LockedLog log{&board};
  uint16_t port = 0;
  std::string host;  // 127.0.0.1:PORT

 private:
  std::optional<ServerThread> server_;
};

TEST_F(WebServerLoopbackTest, ThePageAndTheStreamFollowTheRowsUntilTheEnd) {
  mailbox.Put({"        Kelvo       ", "V\xC3\xA4lkommen \xE2\x82\xAC         "});
  const UniqueFd page = Connect(port);
  Send(page, Get("/"));
  const std::string response = ReadToEnd(page);
  EXPECT_TRUE(response.starts_with("HTTP/1.1 200 OK\r\n")) << response;
  EXPECT_NE(response.find("id=\"row2\">V\xC3\xA4lkommen \xE2\x82\xAC         </div>"),
            std::string::npos);
  EXPECT_TRUE(response.ends_with("</html>\n<closed>"));

  const UniqueFd events = Connect(port);
  Send(events, "GET /events HTTP/1.1\r\nHost: " + host + "\r\nAccept: text/event-stream\r\n\r\n");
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
  // The visitor, and at the end what came since (the minute not over); never the rows.
  EXPECT_EQ(
      log.Events(),
      (std::vector<std::string>{
          "Web page served on 127.0.0.1:" + std::to_string(port), "Web page visited from 127.0.0.1",
          "Web page visits from 127.0.0.1 in the last minute: 1 connected, 0 refused"}));
}

TEST_F(WebServerLoopbackTest, WhatIsNoRequestOfThePageIsAnsweredAndClosed) {
  const struct {
    std::string request;
    std::string status;
  } cases[] = {
      {Get("/favicon.ico"), "HTTP/1.1 404 Not Found\r\n"},
      {"POST / HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 0\r\n\r\n",
       "HTTP/1.1 405 Method Not Allowed\r\n"},
      {"GET / HTTP/1.1\r\nX-Big: " + std::string(9000, 'x') + "\r\n\r\n",
       "HTTP/1.1 400 Bad Request\r\n"},
      {std::string(20000, 'G'), "HTTP/1.1 400 Bad Request\r\n"},  // no line end at all
      {"GET / HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 5\r\n\r\nhello",
       "HTTP/1.1 400 Bad Request\r\n"},
      {"GET / HTTP/1.1\r\nHost: " + host +
           "\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       "HTTP/1.1 400 Bad Request\r\n"},
      {"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"HEAD / HTTP/1.1\r\nHost: " + host + "\r\n\r\n", "HTTP/1.1 200 OK\r\n"},
  };
  // All at once, from addresses of their own, since each lingers until its time is over.
  std::vector<UniqueFd> clients;
  for (size_t i = 0; i < std::size(cases); ++i) {
    clients.push_back(Connect(port, ("127.0.1." + std::to_string(i + 1)).c_str()));
    Send(clients.back(), cases[i].request);
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string response = ReadToEnd(clients[i]);
    const std::string what = cases[i].request.substr(0, 40);
    EXPECT_TRUE(response.starts_with(cases[i].status)) << what << ": " << response;
    EXPECT_TRUE(response.ends_with("\n<closed>")) << what << ": " << response;
    if (what.starts_with("HEAD")) {
      EXPECT_TRUE(response.ends_with("\r\n\r\n<closed>")) << "the head alone: " << response;
    }
  }
}

TEST_F(WebServerLoopbackTest, TheSeventeenthClientIsRefusedUntilAnotherGoes) {
  // Sixteen idle connections, four from each of four computers, accepted in order before the next.
  std::vector<UniqueFd> idle;
  for (int i = 0; i < 16; ++i) {
    idle.push_back(Connect(port, ("127.0.0." + std::to_string(2 + i / 4)).c_str()));
  }
  const UniqueFd refused = Connect(port, "127.0.0.9");
  Send(refused, Get("/"));
  EXPECT_TRUE(ReadToEnd(refused).starts_with("HTTP/1.1 503 Service Unavailable\r\n"));

  idle.pop_back();  // an idle client that goes frees its place
  const UniqueFd admitted = [&] {
    for (int attempt = 0; attempt < 100; ++attempt) {
      UniqueFd client = Connect(port, "127.0.0.9");
      Send(client, Get("/"));
      std::string seen;
      if (ReadUntil(client, "\r\n", seen).starts_with("HTTP/1.1 200 OK")) return client;
    }
    return UniqueFd();
  }();
  EXPECT_TRUE(admitted.Valid()) << "the place was never freed";
}

// Another computer of the shop holds all it may: its fifth connection is refused, with a 503 that
// it reads (it had sent its request already), while the page is served to the others.
TEST_F(WebServerLoopbackTest, OneAddressHoldsAtMostFourPlaces) {
  std::vector<UniqueFd> idle;
  for (int i = 0; i < 4; ++i) idle.push_back(Connect(port, "127.0.0.2"));
  const UniqueFd fifth = Connect(port, "127.0.0.2");
  Send(fifth, Get("/"));
  const std::string refusal = ReadToEnd(fifth);
  EXPECT_TRUE(refusal.starts_with("HTTP/1.1 503 Service Unavailable\r\n")) << refusal;
  EXPECT_TRUE(refusal.ends_with("<closed>")) << refusal;

  const UniqueFd other = Connect(port, "127.0.0.3");
  Send(other, Get("/"));
  EXPECT_TRUE(ReadToEnd(other).starts_with("HTTP/1.1 200 OK\r\n"));
}

// The monitoring is answered however the places are held: from an address that holds its four,
// and from another while sixteen idle connections, too young to make room, hold every place. The
// page is not.
TEST_F(WebServerLoopbackTest, TheStatusIsAnsweredWhenEveryPlaceIsTaken) {
  const auto answerTo = [this](const char* from, const std::string& path) {
    const UniqueFd client = Connect(port, from);
    Send(client, Get(path));
    const std::string response = ReadToEnd(client);
    return response.substr(0, response.find("\r\n"));
  };
  std::vector<UniqueFd> idle;
  for (int i = 0; i < 4; ++i) idle.push_back(Connect(port, "127.0.0.2"));
  EXPECT_EQ(answerTo("127.0.0.2", "/status"), "HTTP/1.1 200 OK");
  EXPECT_EQ(answerTo("127.0.0.2", "/metrics"), "HTTP/1.1 200 OK");
  EXPECT_EQ(answerTo("127.0.0.2", "/"), "HTTP/1.1 503 Service Unavailable");
  for (int i = 0; i < 12; ++i) {
    idle.push_back(Connect(port, ("127.0.0." + std::to_string(3 + i / 4)).c_str()));
  }
  EXPECT_EQ(answerTo("127.0.0.9", "/status"), "HTTP/1.1 200 OK");
  EXPECT_EQ(answerTo("127.0.0.9", "/events"), "HTTP/1.1 503 Service Unavailable");
  // The log counts the status served, the stream refused.
  mailbox.Close();
  ASSERT_TRUE(log.WaitFor("Web page visits from 127.0.0.9", 1));
  EXPECT_THAT(log.Events(),
              ::testing::IsSupersetOf(
                  {"Web page visited from 127.0.0.9",
                   "Web page visits from 127.0.0.9 in the last minute: 0 connected, 1 refused"}));
}

// Listening on an IPv4 address mapped into IPv6, as a listener on every address does, the server
// gets its IPv4 clients as mapped addresses: each still counts as its own address.
class WebServerMappedTest : public WebServerLoopbackTest {
 protected:
  WebServerMappedTest() { listenOn = "::ffff:127.0.0.1"; }
};

// Four computers follow the rows with four pages each, every place: the monitoring, and a page
// from a fifth computer, take the places of the first followers of those that hold the most.
TEST_F(WebServerMappedTest, EveryPlaceFollowingTheStatusAndANewPageAreServed) {
  mailbox.Put({"Kelvo", "Hej"});
  std::vector<UniqueFd> streams;
  std::vector<std::string> seen(16);
  for (size_t i = 0; i < 16; ++i) {
    streams.push_back(Connect(port, ("127.0.0." + std::to_string(2 + i / 4)).c_str()));
    Send(streams[i], Get("/events"));
    EXPECT_NE(ReadUntil(streams[i], "data:", seen[i]).find("200 OK"), std::string::npos) << i;
    ReadUntil(streams[i], "\n\n", seen[i]);
  }
  const UniqueFd monitoring = Connect(port, "127.0.0.1");
  Send(monitoring, Get("/status"));
  const std::string status = ReadToEnd(monitoring);
  ASSERT_TRUE(status.starts_with("HTTP/1.1 200 OK\r\n")) << status;
  EXPECT_NE(status.find("\"webPage\":{\"clients\":15}"), std::string::npos) << status;
  EXPECT_EQ(ReadToEnd(streams[0]), "<closed>") << "the first follower of 127.0.0.2";
  // Its page opens the stream again, and every place is taken again.
  streams[0] = Connect(port, "127.0.0.2");
  Send(streams[0], Get("/events"));
  EXPECT_NE(ReadUntil(streams[0], "data:", seen[0]).find("200 OK"), std::string::npos);
  ReadUntil(streams[0], "\n\n", seen[0]);

  // Four places each: the follower that came first of all makes room.
  const UniqueFd page = Connect(port, "127.0.0.6");
  Send(page, Get("/"));
  EXPECT_TRUE(ReadToEnd(page).starts_with("HTTP/1.1 200 OK\r\n"));
  EXPECT_EQ(ReadToEnd(streams[1]), "<closed>") << "the first follower of all";
  const UniqueFd pageStream = Connect(port, "127.0.0.6");
  Send(pageStream, Get("/events"));
  std::string pageSeen;
  EXPECT_NE(ReadUntil(pageStream, "data:", pageSeen).find("200 OK"), std::string::npos);
  EXPECT_EQ(ReadUntil(pageStream, "\n\n", pageSeen), " {\"row1\":\"Kelvo\",\"row2\":\"Hej\"}\n\n");
  mailbox.Put({"A", "1"});
  EXPECT_EQ(ReadUntil(pageStream, "\n\n", pageSeen), "data: {\"row1\":\"A\",\"row2\":\"1\"}\n\n");
  for (const size_t kept : {0, 2, 4, 8, 12, 15}) {
    EXPECT_EQ(ReadUntil(streams[kept], "\n\n", seen[kept]),
              "data: {\"row1\":\"A\",\"row2\":\"1\"}\n\n")
        << kept;
  }
}

// What a client sends beyond its request's head (the rest of an oversized head, a body) is read
// and dropped after the answer, so that the client sends it all and reads the answer instead of a
// reset. Each is larger than the sockets' buffers take, so that the client is still sending when
// the server has answered.
TEST_F(WebServerLoopbackTest, ErrorAnswersAreReadNotReset) {
  constexpr size_t kLarge = 8 << 20;
  const std::string length = "Content-Length: " + std::to_string(kLarge) + "\r\n";
  const struct {
    std::string head;  // kLarge bytes follow, then the end
    std::string end;
    std::string status;
    const char* from = "127.0.0.1";
  } cases[] = {
      {"GET / HTTP/1.1\r\nHost: " + host + "\r\nX-Big: ", "\r\n\r\n",
       "HTTP/1.1 400 Bad Request\r\n"},
      {"POST / HTTP/1.1\r\nHost: " + host +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\n" + length + "\r\n",
       "", "HTTP/1.1 405 Method Not Allowed\r\n"},
      {"GET / HTTP/1.1\r\nHost: " + host + "\r\n" + length + "\r\n", "",
       "HTTP/1.1 400 Bad Request\r\n"},
      // From an address that holds all its places.
      {"POST / HTTP/1.1\r\nHost: " + host + "\r\n" + length + "\r\n", "",
       "HTTP/1.1 503 Service Unavailable\r\n", "127.0.0.2"},
  };
  std::vector<UniqueFd> idle;
  for (int i = 0; i < 4; ++i) idle.push_back(Connect(port, "127.0.0.2"));
  const std::string piece(1 << 16, 'x');
  for (const auto& c : cases) {
    const UniqueFd client = Connect(port, c.from);
    Send(client, c.head);
    for (size_t sent = 0; sent < kLarge; sent += piece.size()) {
      ASSERT_EQ(send(client.Get(), piece.data(), piece.size(), MSG_NOSIGNAL),
                static_cast<ssize_t>(piece.size()))
          << c.head.substr(0, 40) << ", after " << sent << " bytes: " << std::strerror(errno);
    }
    Send(client, c.end);
    const std::string response = ReadToEnd(client);
    EXPECT_TRUE(response.starts_with(c.status)) << c.head.substr(0, 40) << ": " << response;
    EXPECT_TRUE(response.ends_with("<closed>")) << c.head.substr(0, 40) << ": " << response;
  }
}

TEST_F(WebServerLoopbackTest, OnlyAHostThatNamesThePageGetsTheRows) {
  mailbox.Put({"        Kelvo       ", "                    "});
  const struct {
    std::string hostLine;
    std::string status;
  } cases[] = {
      {"Host: " + host + "\r\n", "HTTP/1.1 200 OK\r\n"},
      {"Host: rebound.example:" + std::to_string(port) + "\r\n",
       "HTTP/1.1 421 Misdirected Request\r\n"},
      {"", "HTTP/1.1 421 Misdirected Request\r\n"},
  };
  for (const auto& c : cases) {
    const UniqueFd client = Connect(port);
    Send(client, "GET / HTTP/1.1\r\n" + c.hostLine + "\r\n");
    const std::string response = ReadToEnd(client);
    EXPECT_TRUE(response.starts_with(c.status)) << c.hostLine << response;
    if (c.status != "HTTP/1.1 200 OK\r\n") {
      EXPECT_EQ(response.find("Kelvo"), std::string::npos) << "rows in a refusal";
    }
  }
}

TEST_F(WebServerLoopbackTest, AStreamOrTheStatusAskedForByAnotherSiteIsRefused) {
  for (const std::string path : {"/events", "/status"}) {
    for (const std::string header :
         {"Origin: http://shop.example\r\n", "Sec-Fetch-Site: cross-site\r\n"}) {
      const UniqueFd client = Connect(port);
      Send(client, "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + header + "\r\n");
      const std::string response = ReadToEnd(client);
      EXPECT_TRUE(response.starts_with("HTTP/1.1 403 Forbidden\r\n")) << header << response;
    }
  }
  const UniqueFd own = Connect(port);
  Send(own, "GET /events HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host +
                "\r\nSec-Fetch-Site: same-origin\r\n\r\n");
  std::string seen;
  const std::string head = ReadUntil(own, "\n\n", seen);
  EXPECT_TRUE(head.starts_with("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream")) << head;
  EXPECT_NE(head.find("\r\nCross-Origin-Resource-Policy: same-origin\r\n"), std::string::npos);
}

// The status answer is the board's figures as JSON, with the page's own headers; HEAD gives the
// head alone. A client that asks for it is answered and let go of, as one that asks for the page.
TEST_F(WebServerLoopbackTest, TheStatusIsTheBoardsFiguresAsJson) {
  board.Changed(DisplayConnected("Epson kompatibel comport 3"));
  board.RequestArrived(TillStatus::RequestSource::kRegister);
  const UniqueFd client = Connect(port);
  Send(client, Get("/status"));
  const std::string response = ReadToEnd(client);
  ASSERT_TRUE(response.starts_with("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"))
      << response;
  EXPECT_NE(response.find("\r\nCache-Control: no-store\r\n"), std::string::npos);
  ASSERT_TRUE(response.ends_with("<closed>")) << "answered and let go of";
  const size_t body = response.find("\r\n\r\n") + 4;
  const std::string json = response.substr(body, response.size() - body - 8);
  const boost::json::value status = boost::json::parse(json);
  EXPECT_EQ(status.at("display").at("state").as_string(), "connected");
  EXPECT_EQ(status.at("requests").at("count").as_int64(), 1);
  EXPECT_EQ(status.at("version").as_string(), "2.2.0");

  const UniqueFd head = Connect(port);
  Send(head, "HEAD /status HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
  const std::string headResponse = ReadToEnd(head);
  EXPECT_TRUE(headResponse.ends_with("\r\n\r\n<closed>")) << headResponse;
  EXPECT_NE(headResponse.find("Content-Length: " + std::to_string(json.size())), std::string::npos);
}

// The metrics are the same figures in Prometheus' text (its parser reads them in MetricsTextTest),
// with the format's content type and the page's own headers.
TEST_F(WebServerLoopbackTest, TheMetricsAreTheBoardsFiguresAsPrometheusText) {
  board.Changed(DisplayConnected("Epson kompatibel comport 3"));
  board.RequestArrived(TillStatus::RequestSource::kApi);
  const UniqueFd client = Connect(port);
  Send(client, Get("/metrics"));
  const std::string response = ReadToEnd(client);
  ASSERT_TRUE(response.starts_with(
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain; version=0.0.4; charset=utf-8\r\n"))
      << response;
  EXPECT_NE(response.find("\r\nCache-Control: no-store\r\n"), std::string::npos);
  ASSERT_TRUE(response.ends_with("\n<closed>")) << "answered and let go of";
  for (const char* line :
       {"\nkelvo_display_state{state=\"connected\"} 1\n",
        "\nkelvo_requests_total{source=\"api\"} 1\n",
        "\nkelvo_requests_total{source=\"register\"} 0\n", "\nkelvo_web_page_clients 0\n"}) {
    EXPECT_NE(response.find(line), std::string::npos) << line << response;
  }
}

// The status's web page clients are the pages open on the rows (their update streams), not the
// connection that asks for the status: a monitoring tool that finds 0 knows that no page shows.
TEST_F(WebServerLoopbackTest, TheStatusCountsThePagesOpenNotItsAsker) {
  const auto clientsInStatus = [this] {
    const UniqueFd client = Connect(port);
    Send(client, Get("/status"));
    const std::string response = ReadToEnd(client);
    const size_t body = response.find("\r\n\r\n");
    if (body == std::string::npos || !response.ends_with("<closed>")) return int64_t{-1};
    return boost::json::parse(response.substr(body + 4, response.size() - body - 12))
        .at("webPage")
        .at("clients")
        .as_int64();
  };
  EXPECT_EQ(clientsInStatus(), 0);
  const UniqueFd page = Connect(port, "127.0.0.2");
  Send(page, Get("/events"));
  std::string seen;
  ASSERT_NE(ReadUntil(page, "data:", seen).find("200 OK"), std::string::npos);
  const UniqueFd idle = Connect(port, "127.0.0.3");  // holds a place, asks for nothing
  EXPECT_EQ(clientsInStatus(), 1);
}

// A thousand connections from one address, each sending a request or nothing, leave two lines in
// the log: the visitor, and (at the end, the minute not yet over) its counts.
TEST_F(WebServerLoopbackTest, AFloodOfConnectionsIsLoggedAsOneVisitor) {
  for (int i = 0; i < 1000; ++i) {
    const UniqueFd client = Connect(port, "127.0.0.2");
    if (i % 2 == 0) Send(client, Get("/"));
  }
  const UniqueFd last = Connect(port, "127.0.0.2");
  Send(last, Get("/"));
  ReadToEnd(last);
  mailbox.Close();
  ASSERT_TRUE(log.WaitFor("Web page visits from 127.0.0.2", 1));
  std::vector<std::string> lines;
  for (const std::string& event : log.Events()) {
    if (event.find("127.0.0.2") != std::string::npos) lines.push_back(event);
  }
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "Web page visited from 127.0.0.2");
  // Every connection counted once, admitted or refused.
  unsigned connected = 0, refused = 0;
  ASSERT_EQ(
      std::sscanf(lines[1].c_str(),
                  "Web page visits from 127.0.0.2 in the last minute: %u connected, %u refused",
                  &connected, &refused),
      2)
      << lines[1];
  EXPECT_EQ(1 + connected + refused, 1001u) << lines[1];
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
  WebServer server(mailbox, log, [] { return TillStatus{}; });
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
