#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/address.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TestRows.h"
#include "web/PageClients.h"
#include "web/PageMailbox.h"
#include "web/PageRows.h"
#include "web/WebAnswers.h"

namespace kelvo {
namespace {

namespace http = boost::beast::http;

// Each row as the page shows it: the display's layout, 20 characters, in UTF-8.
TEST(PageRowsOf, TheRowsAsTheDisplayShowsThem) {
  struct Case {
    TwoRows rows;
    std::string row1, row2;
  };
  const std::vector<Case> cases = {
      // Centred at the display's columns (5 characters from column 8, 7 from 6), or at the left.
      {Texts(Row("Kelvo", true), Row("Hej")), "       Kelvo        ", "Hej                 "},
      {Texts(Row("Vovovoz", true), Row("", true)), "     Vovovoz        ", "                    "},
      // Longer rows show their first 20 characters, centred or not, scrolling or not.
      {Texts(Row("123456789012345678901234", true), Row("abcdefghijklmnopqrstuvwxyz")),
       "12345678901234567890", "abcdefghijklmnopqrst"},
      {Texts(Row("Rullar", true, true), Row("")), "Rullar              ", "                    "},
      // Label at the left, value ending in column 20; a long value shows its start.
      {LabelValues("Summa", "123,50", "Kontant", "200,00"), "Summa         123,50",
       "Kontant       200,00"},
      {LabelValues("Summa", "12345678901234567890X", "En mycket l\xE5ng etikett", "1"),
       " 1234567890123456789", "En mycket l\xC3\xA5ng eti 1"},
      // Code page 1252 becomes Unicode; control bytes are blanks, as on the display.
      {Texts(Row("V\xE4lkommen \x80 5", true), Row("\xC5\xC4\xD6\xE5\xE4\xF6\x96\x1B@")),
       "   V\xC3\xA4lkommen \xE2\x82\xAC 5    ",
       "\xC3\x85\xC3\x84\xC3\x96\xC3\xA5\xC3\xA4\xC3\xB6\xE2\x80\x93 @           "},
  };
  for (const Case& c : cases) {
    const PageRows rows = PageRowsOf(c.rows);
    EXPECT_EQ(rows.row1, c.row1);
    EXPECT_EQ(rows.row2, c.row2);
  }
}

TEST(PageRowsJson, QuotesAndBackslashesAreEscaped) {
  EXPECT_EQ(PageRowsJson({"\"a\\b\"", "\xC3\xA5"}),
            "{\"row1\":\"\\\"a\\\\b\\\"\",\"row2\":\"\xC3\xA5\"}");
}

constexpr uint64_t kStartTick = 1000;

boost::asio::ip::address Address(const std::string& text) {
  return boost::asio::ip::make_address(text);
}

// Whether a connection got a place among the page's clients (a spare one is none).
bool Placed(const PageClients::Admission& admission) {
  return !admission.refused && !admission.spare;
}

// The page's clients on virtual time.
class PageClientsTest : public ::testing::Test {
 protected:
  PageClients::Admission Admit(const std::string& address, uint64_t now = kStartTick) {
    return clients.Admit(Address(address), now);
  }
  PageClients::ClientId Admitted(const std::string& address, uint64_t now = kStartTick) {
    const PageClients::Admission admission = Admit(address, now);
    EXPECT_TRUE(Placed(admission)) << address;
    EXPECT_EQ(admission.closed, std::nullopt) << address;
    return admission.client;
  }
  PageClients::ClientId Follower(uint64_t now = kStartTick,
                                 const std::string& address = "10.0.0.9") {
    const auto id = Admitted(address, now);
    clients.Follow(id, now);
    return id;
  }
  static std::string Event(const std::string& row1, const std::string& row2) {
    return PageClients::RowsEvent({row1, row2});
  }

  PageClients clients;
};

TEST_F(PageClientsTest, AClientThatComesLateGetsTheCurrentRowsFirst) {
  const auto early = Follower();
  EXPECT_EQ(clients.NextWrite(early, kStartTick), PageClients::RowsEvent(BlankPageRows()));
  clients.Written(early, kStartTick);
  clients.Publish({"Kelvo", "Hej"});
  const auto late = Follower(kStartTick + 50);
  EXPECT_EQ(clients.NextWrite(late, kStartTick + 50), Event("Kelvo", "Hej"));
  EXPECT_EQ(clients.NextWrite(early, kStartTick + 50), Event("Kelvo", "Hej"));
  EXPECT_EQ(clients.NextWrite(early, kStartTick + 60), std::nullopt) << "one write at a time";
}

TEST_F(PageClientsTest, TheNewestRowsWinOverRowsNotYetSent) {
  const auto follower = Follower();
  ASSERT_TRUE(clients.NextWrite(follower, kStartTick));  // out, not yet done
  clients.Publish({"A", "1"});
  clients.Publish({"B", "2"});
  EXPECT_EQ(clients.NextWrite(follower, kStartTick + 10), std::nullopt);
  clients.Written(follower, kStartTick + 20);
  clients.Publish({"C", "3"});
  EXPECT_EQ(clients.NextWrite(follower, kStartTick + 20), Event("C", "3"));
  clients.Written(follower, kStartTick + 30);
  EXPECT_EQ(clients.NextWrite(follower, kStartTick + 30), std::nullopt) << "nothing new";
}

// An address has at most four places, all of them at most sixteen; a connection beyond gets
// none.
TEST_F(PageClientsTest, FourPlacesAnAddressSixteenInAll) {
  for (int i = 0; i < 4; ++i) Admitted("10.0.0.2");
  const PageClients::Admission fifth = Admit("10.0.0.2");
  EXPECT_FALSE(Placed(fifth));
  EXPECT_FALSE(clients.HoldsPlace(fifth.client));
  EXPECT_EQ(fifth.closed, std::nullopt);
  EXPECT_EQ(clients.Count(), 4u);

  std::vector<PageClients::ClientId> others;
  for (int i = 0; i < 12; ++i) others.push_back(Admitted("10.0.1." + std::to_string(i / 3)));
  EXPECT_EQ(clients.Count(), PageClients::kMostClients);
  EXPECT_FALSE(Placed(Admit("10.0.2.1"))) << "every place taken";
  clients.Remove(others[5]);
  EXPECT_TRUE(clients.HoldsPlace(Admitted("10.0.2.1")));
  EXPECT_FALSE(Placed(Admit("10.0.2.2")));
}

// Every place taken: a connection without a complete request 3 s after it came makes room, the
// first of them to come; a client answered or following the rows keeps its place however long
// from newcomers whose address holds as many places as its own.
TEST_F(PageClientsTest, AnIdleConnectionMakesRoomAfterThreeSecondsStreamsAreKept) {
  std::vector<PageClients::ClientId> followers;
  for (int i = 0; i < 12; ++i) {
    followers.push_back(Follower(kStartTick, "10.0.0." + std::to_string(10 + i)));
  }
  const auto answered = Admitted("10.0.0.30", kStartTick);
  clients.Answer(answered, kStartTick);  // its answer is never read
  const auto idleFirst = Admitted("10.0.0.31", kStartTick + 100);
  const auto idleLater = Admitted("10.0.0.31", kStartTick + 200);
  const auto completing = Admitted("10.0.0.32", kStartTick + 150);
  ASSERT_EQ(clients.Count(), PageClients::kMostClients);

  // From 10.0.0.30, which holds a place as every follower's address does.
  const uint64_t room = kStartTick + 100 + PageClients::kMakesRoomAfterMs;
  EXPECT_FALSE(Placed(Admit("10.0.0.30", room - 1)));
  clients.Follow(completing, room - 1);  // its request complete in time: never made room
  const PageClients::Admission admitted = Admit("10.0.0.30", room);
  EXPECT_TRUE(Placed(admitted));
  EXPECT_EQ(admitted.closed, idleFirst);
  EXPECT_EQ(clients.Count(), PageClients::kMostClients);
  const PageClients::Admission next = Admit("10.0.0.30", room + 100);
  EXPECT_TRUE(Placed(next));
  EXPECT_EQ(next.closed, idleLater);
  clients.Follow(admitted.client, room);
  clients.Follow(next.client, room + 100);

  // Sixteen followers and answers: nobody makes room for 10.0.0.30, even an hour later; for an
  // address that holds fewer, the first follower of 10.0.0.30, which holds the most.
  EXPECT_FALSE(Placed(Admit("10.0.0.30", room + 3600000)));
  EXPECT_THAT(clients.Followers(), ::testing::IsSupersetOf(followers));
  const PageClients::Admission fewer = Admit("10.0.0.40", room + 3600000);
  EXPECT_TRUE(Placed(fewer));
  EXPECT_EQ(fewer.closed, admitted.client);
}

// An answered error gives the place up at once; the connection lingers for 1 s from its answer
// (its write done or not), at most four of one address and sixteen in all, the oldest closing to
// make room for a new one.
TEST_F(PageClientsTest, ErrorAnswersLingerASecondBoundedByAddressAndInAll) {
  const auto answered = Admitted("10.0.0.2", kStartTick);
  EXPECT_EQ(clients.Linger(answered, kStartTick + 10), std::nullopt);
  EXPECT_EQ(clients.Count(), 0u);
  clients.Written(answered, kStartTick + 500);
  EXPECT_EQ(clients.Overdue(kStartTick + 10 + PageClients::kLingerMs - 1),
            std::vector<PageClients::ClientId>{});
  EXPECT_EQ(clients.Overdue(kStartTick + 10 + PageClients::kLingerMs),
            std::vector<PageClients::ClientId>{answered});
  clients.Remove(answered);

  // Refusals linger too: a flood from one address, its places and its spare place taken, keeps
  // its four newest.
  for (int i = 0; i < 4; ++i) Admitted("10.0.0.3");
  ASSERT_TRUE(Admit("10.0.0.3").spare);
  std::vector<PageClients::ClientId> refused;
  for (int i = 0; i < 6; ++i) {
    const PageClients::Admission admission = Admit("10.0.0.3", kStartTick + i);
    EXPECT_TRUE(admission.refused);
    EXPECT_EQ(admission.closed,
              i < 4 ? std::nullopt : std::optional<PageClients::ClientId>(refused[i - 4]));
    refused.push_back(admission.client);
  }
  // Sixteen in all: the oldest of all makes room for a new address's.
  std::vector<PageClients::ClientId> lingering(refused.end() - 4, refused.end());
  for (int i = 0; i < 12; ++i) {
    const auto id = Admitted("10.0.1." + std::to_string(i), kStartTick + 10);
    EXPECT_EQ(clients.Linger(id, kStartTick + 10), std::nullopt);
    lingering.push_back(id);
  }
  const auto newest = Admitted("10.0.2.1", kStartTick + 20);
  EXPECT_EQ(clients.Linger(newest, kStartTick + 20), lingering.front());
  EXPECT_EQ(clients.Count(), 4u) << "the four places of 10.0.0.3 only";
}

// A host counts by its IPv4 address, mapped into IPv6 or not, or by its IPv6 address's /64, in
// which it takes new addresses at will: each case's connections come in turn, and each gets a
// place or not.
TEST(PageClientsAddresses, AnIPv6HostCountsByItsSlash64AnIPv4HostByItsAddress) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, bool>> connections;  // from, and whether it gets a place
  } cases[] = {
      {"one /64",
       {{"2001:db8:1:2::a", true},
        {"2001:db8:1:2::b", true},
        {"2001:db8:1:2:8000::1", true},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", true},
        {"2001:db8:1:2::1234", false},
        {"2001:db8:1:3::a", true},
        {"2001:db8:1:1:ffff:ffff:ffff:ffff", true}}},
      {"link-local addresses, whatever their zone",
       {{"fe80::1%2", true},
        {"fe80::2%2", true},
        {"fe80::3%3", true},
        {"fe80::4", true},
        {"fe80::5%2", false}}},
      {"four IPv4 addresses",
       {{"10.0.0.2", true},
        {"10.0.0.3", true},
        {"10.0.0.2", true},
        {"10.0.0.4", true},
        {"10.0.0.2", true},
        {"10.0.0.5", true},
        {"10.0.0.2", true},
        {"10.0.0.2", false},
        {"10.0.0.3", true}}},
      {"IPv4 mapped into IPv6, as a listener on every address gets it",
       {{"::ffff:10.0.0.2", true},
        {"10.0.0.2", true},
        {"::ffff:10.0.0.2", true},
        {"10.0.0.2", true},
        {"10.0.0.2", false},
        {"::ffff:10.0.0.2", false},
        {"::ffff:10.0.0.3", true},
        {"10.0.0.4", true}}},
      {"mixed: the /64 of mapped addresses is no IPv6 host's",
       {{"::1", true},
        {"::2", true},
        {"::1:0:0:1", true},
        {"::1", true},
        {"::3", false},
        {"::ffff:10.0.0.2", true},
        {"10.0.0.3", true},
        {"2001:db8::1", true}}},
  };
  for (const auto& c : cases) {
    PageClients clients;
    for (const auto& [from, placed] : c.connections) {
      const PageClients::Admission admission = clients.Admit(Address(from), kStartTick);
      EXPECT_EQ(Placed(admission), placed) << c.what << ", " << from;
    }
  }
}

// Every place taken: a newcomer from an address that holds fewer places than another gets the
// place of the first follower of the address that holds the most (of those tied, the follower
// that came first); one that holds as many as every follower's address gets none. Idle
// connections make room first.
TEST_F(PageClientsTest, EveryPlaceTakenTheBusiestAddressGivesWay) {
  std::vector<PageClients::ClientId> idle, v4a, v6, v4b, v4c;
  for (int i = 0; i < 4; ++i) idle.push_back(Admitted("10.0.0.2"));  // the most, none follows
  for (int i = 0; i < 3; ++i) v4a.push_back(Follower(kStartTick, "10.0.0.3"));
  for (int i = 0; i < 3; ++i)
    v6.push_back(Follower(kStartTick, "2001:db8:0:7::" + std::to_string(i)));
  clients.Answer(Admitted("2001:db8:0:7:1::99"), kStartTick);  // its answer's write still out
  for (int i = 0; i < 3; ++i) v4b.push_back(Follower(kStartTick, "10.0.0.4"));
  for (int i = 0; i < 2; ++i) v4c.push_back(Follower(kStartTick, "10.0.0.5"));
  ASSERT_EQ(clients.Count(), PageClients::kMostClients);

  const uint64_t now = kStartTick + 100;  // the idle ones too young to make room
  const struct {
    std::string from;
    std::optional<PageClients::ClientId> gaveWay;  // none: no place
  } newcomers[] = {
      {"10.0.0.9", v6[0]},   // the /64 holds four, the most of those that follow
      {"10.0.0.5", v4a[0]},  // now three each: the follower that came first
      {"10.0.0.3", v6[1]},
      {"10.0.0.9", v4a[1]},        // holds one; of 10.0.0.3, .4 and .5, three each, the first
      {"10.0.0.2", std::nullopt},  // holds four
      {"10.0.0.9", v4b[0]},
      {"10.0.0.9", std::nullopt},  // holds three, as many as any other that follows
  };
  for (const auto& newcomer : newcomers) {
    const PageClients::Admission admission = Admit(newcomer.from, now);
    EXPECT_EQ(Placed(admission), newcomer.gaveWay.has_value()) << newcomer.from;
    if (newcomer.gaveWay) {
      EXPECT_EQ(admission.closed, newcomer.gaveWay) << newcomer.from;
    }
    EXPECT_EQ(clients.Count(), PageClients::kMostClients);
  }
  // An idle connection old enough makes room before any follower gives way.
  const PageClients::Admission admission =
      Admit("10.0.0.8", kStartTick + PageClients::kMakesRoomAfterMs);
  EXPECT_TRUE(Placed(admission));
  EXPECT_EQ(admission.closed, idle[0]);
}

// A connection that gets no place waits for its request on a spare place: one an address, four in
// all, 2 s at most. Every spare place taken, a newcomer cuts the first still waiting; with none
// waiting, or its address's own spare place taken, it is refused at once.
TEST_F(PageClientsTest, ConnectionsWithoutAPlaceWaitOnASparePlace) {
  // Four idle connections from each of four addresses, too young to make room: every place.
  for (int i = 0; i < 16; ++i) Admitted("10.0.0." + std::to_string(2 + i / 4));
  std::vector<PageClients::ClientId> spares;
  for (int i = 0; i < 4; ++i) {
    const PageClients::Admission admission =
        Admit("10.0.0." + std::to_string(2 + i), kStartTick + i);
    EXPECT_TRUE(admission.spare && !admission.refused && !admission.closed) << i;
    EXPECT_FALSE(clients.HoldsPlace(admission.client));
    spares.push_back(admission.client);
  }
  EXPECT_EQ(clients.Count(), PageClients::kMostClients);
  const PageClients::Admission again = Admit("10.0.0.2", kStartTick + 5);
  EXPECT_TRUE(again.refused) << "10.0.0.2's spare place taken";
  EXPECT_EQ(again.closed, std::nullopt);

  clients.Answer(spares[0], kStartTick + 5);  // it asked for the status
  const PageClients::Admission newcomer = Admit("10.0.0.9", kStartTick + 6);
  EXPECT_TRUE(newcomer.spare);
  EXPECT_EQ(newcomer.closed, spares[1]) << "the first still waiting for its request";
  // A spare place's connection answered 503 gives it up.
  EXPECT_EQ(clients.Linger(spares[2], kStartTick + 7), std::nullopt);
  const PageClients::Admission next = Admit("10.0.0.8", kStartTick + 7);
  EXPECT_TRUE(next.spare);
  EXPECT_EQ(next.closed, std::nullopt);

  // Waiting 2 s at most.
  const uint64_t due = kStartTick + 3 + PageClients::kSpareRequestMs;
  EXPECT_THAT(clients.Overdue(due - 1), ::testing::Not(::testing::Contains(spares[3])));
  EXPECT_THAT(clients.Overdue(due), ::testing::Contains(spares[3]));

  // Every spare place answering: refused at once.
  for (const auto id : {spares[3], newcomer.client, next.client})
    clients.Answer(id, kStartTick + 8);
  EXPECT_TRUE(Admit("10.0.0.7", kStartTick + 9).refused);
  EXPECT_EQ(clients.Count(), PageClients::kMostClients);
}

TEST_F(PageClientsTest, IdleAndStuckClientsAreCutKeptAliveFollowersAreNot) {
  const auto idle = Admitted("10.0.0.2");  // never completes its request
  const auto answered = Admitted("10.0.0.3");
  clients.Answer(answered, kStartTick + 100);  // its answer is never read
  const auto reading = Follower(kStartTick);
  const auto notReading = Follower(kStartTick);
  for (const auto id : {reading, notReading}) ASSERT_TRUE(clients.NextWrite(id, kStartTick));
  clients.Written(reading, kStartTick + 1);

  const uint64_t requestLimit = kStartTick + PageClients::kRequestTimeoutMs;
  const uint64_t writeLimit = kStartTick + PageClients::kWriteTimeoutMs;
  EXPECT_EQ(clients.Overdue(writeLimit - 1), std::vector<PageClients::ClientId>{});
  EXPECT_EQ(clients.Overdue(writeLimit), std::vector<PageClients::ClientId>{notReading});
  EXPECT_EQ(clients.Overdue(writeLimit + 100),
            (std::vector<PageClients::ClientId>{answered, notReading}));
  clients.Remove(answered);
  clients.Remove(notReading);
  EXPECT_EQ(clients.Overdue(requestLimit - 1), std::vector<PageClients::ClientId>{});
  EXPECT_EQ(clients.Overdue(requestLimit), std::vector<PageClients::ClientId>{idle});

  // A quiet follower gets a keep-alive every 15 s after its last write, and is never cut for
  // being quiet.
  const uint64_t keepAlive = kStartTick + PageClients::kKeepAliveMs;
  EXPECT_EQ(clients.NextWrite(reading, keepAlive - 1), std::nullopt);
  EXPECT_EQ(clients.NextWrite(reading, keepAlive), std::string(PageClients::kKeepAlive));
  clients.Written(reading, keepAlive + 10);
  EXPECT_EQ(clients.NextWrite(reading, keepAlive + PageClients::kKeepAliveMs - 1), std::nullopt);
  EXPECT_EQ(clients.Followers(), std::vector<PageClients::ClientId>{reading});
  EXPECT_EQ(clients.Overdue(keepAlive + 10 * PageClients::kKeepAliveMs),
            std::vector<PageClients::ClientId>{idle});
}

TEST(PageMailbox, RowsWaitingAreReplacedAndTheServerIsWokenOnceUntilItTakes) {
  PageMailbox mailbox;
  int woken = 0;
  mailbox.Put({"A", "1"});
  mailbox.Attach([&] { ++woken; });
  EXPECT_EQ(woken, 1) << "rows waited already";
  mailbox.Put({"B", "2"});
  EXPECT_EQ(woken, 1);
  EXPECT_EQ(mailbox.Take(), (PageRows{"B", "2"}));
  EXPECT_EQ(mailbox.Take(), std::nullopt);
  mailbox.Close();
  EXPECT_EQ(woken, 2);
  EXPECT_TRUE(mailbox.Closed());
  mailbox.Detach();
  mailbox.Put({"C", "3"});
  EXPECT_EQ(woken, 2);
}

// The answers to requests, and the headers every response has.

// The request's head as the server reads it: the bytes parsed up to the end of the head, what
// follows unread.
struct ParsedHead {
  explicit ParsedHead(const std::string& bytes) {
    LimitRequest(parser);
    boost::system::error_code error;
    size_t used = 0;
    while (!error && !parser.is_header_done() && used < bytes.size()) {
      used += parser.put(boost::asio::buffer(bytes.data() + used, bytes.size() - used), error);
    }
    EXPECT_FALSE(error) << bytes << error.message();
    EXPECT_TRUE(parser.is_header_done()) << bytes;
  }
  PageRequestParser parser;
};

TEST(AnswerTo, OnlyThePageAndItsStreamToTheirOwnHostAndSite) {
  const PageSite site{std::nullopt, 8080, "KASSA-1"};
  const auto arrivedOn = boost::asio::ip::make_address("192.168.1.20");
  const std::string host = "Host: 192.168.1.20:8080\r\n";
  const std::string form =
      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n";
  const std::string chunked = "Transfer-Encoding: chunked\r\n";
  const struct {
    std::string head;  // the request line and the headers, without the blank line
    std::string body;
    PageAnswer answer;
  } cases[] = {
      {"GET / HTTP/1.1\r\n" + host, "", PageAnswer::kPage},
      {"GET /?t=1 HTTP/1.1\r\n" + host, "", PageAnswer::kPage},
      {"HEAD / HTTP/1.1\r\n" + host, "", PageAnswer::kPage},
      {"GET /events HTTP/1.1\r\n" + host, "", PageAnswer::kEvents},
      {"HEAD /events HTTP/1.1\r\n" + host, "", PageAnswer::kEvents},
      {"GET /events HTTP/1.1\r\n" + host + "Origin: http://192.168.1.20:8080\r\n" +
           "Sec-Fetch-Site: same-origin\r\n",
       "", PageAnswer::kEvents},
      {"GET / HTTP/1.1\r\n" + host + "Content-Length: 0\r\n", "", PageAnswer::kPage},
      {"GET /status HTTP/1.1\r\n" + host, "", PageAnswer::kStatus},
      {"HEAD /status?t=5 HTTP/1.1\r\n" + host, "", PageAnswer::kStatus},
      {"POST /status HTTP/1.1\r\n" + host, "", PageAnswer::kMethodNotAllowed},
      {"GET /status HTTP/1.1\r\n" + host + "Origin: http://shop.example\r\n", "",
       PageAnswer::kForbidden},
      {"GET /status HTTP/1.1\r\nHost: rebound.example:8080\r\n", "", PageAnswer::kMisdirected},
      {"GET /metrics HTTP/1.1\r\n" + host, "", PageAnswer::kMetrics},
      {"HEAD /metrics?x=1 HTTP/1.1\r\n" + host, "", PageAnswer::kMetrics},
      {"POST /metrics HTTP/1.1\r\n" + host, "", PageAnswer::kMethodNotAllowed},
      {"GET /metrics HTTP/1.1\r\n" + host + "Sec-Fetch-Site: cross-site\r\n", "",
       PageAnswer::kForbidden},
      {"GET /metrics HTTP/1.1\r\nHost: rebound.example:8080\r\n", "", PageAnswer::kMisdirected},
      {"GET /metrics/ HTTP/1.1\r\n" + host, "", PageAnswer::kNotFound},
      // Paths other than these.
      {"GET /index.html HTTP/1.1\r\n" + host, "", PageAnswer::kNotFound},
      {"GET /events/ HTTP/1.1\r\n" + host, "", PageAnswer::kNotFound},
      {"GET /status/x HTTP/1.1\r\n" + host, "", PageAnswer::kNotFound},
      {"GET // HTTP/1.1\r\n" + host, "", PageAnswer::kNotFound},
      {"GET http://till/ HTTP/1.1\r\n" + host, "", PageAnswer::kNotFound},
      {"OPTIONS * HTTP/1.1\r\n" + host, "", PageAnswer::kNotFound},
      {"DELETE /x HTTP/1.1\r\n" + host, "", PageAnswer::kNotFound},
      // Other methods, with or without a body: a form sent to the page is not a bad request.
      {"POST / HTTP/1.1\r\n" + host + form, "a=1&b=2", PageAnswer::kMethodNotAllowed},
      {"POST /events HTTP/1.1\r\n" + host + chunked, "7\r\na=1&b=2\r\n0\r\n\r\n",
       PageAnswer::kMethodNotAllowed},
      {"POST / HTTP/1.1\r\n" + host, "", PageAnswer::kMethodNotAllowed},
      {"OPTIONS / HTTP/1.1\r\n" + host, "", PageAnswer::kMethodNotAllowed},
      // A body with GET.
      {"GET / HTTP/1.1\r\n" + host + form, "a=1&b=2", PageAnswer::kBadRequest},
      {"GET /events HTTP/1.1\r\n" + host + chunked, "0\r\n\r\n", PageAnswer::kBadRequest},
      // The stream for another site's page; the page itself may be opened from a link anywhere.
      {"GET /events HTTP/1.1\r\n" + host + "Origin: http://shop.example\r\n", "",
       PageAnswer::kForbidden},
      {"GET /events HTTP/1.1\r\n" + host + "Sec-Fetch-Site: cross-site\r\n", "",
       PageAnswer::kForbidden},
      {"GET /events HTTP/1.1\r\n" + host + "Origin: null\r\n", "", PageAnswer::kForbidden},
      {"GET / HTTP/1.1\r\n" + host + "Sec-Fetch-Site: cross-site\r\n", "", PageAnswer::kPage},
      // A Host that does not name the page, whatever else.
      {"GET / HTTP/1.1\r\nHost: rebound.example:8080\r\n", "", PageAnswer::kMisdirected},
      {"GET / HTTP/1.1\r\n", "", PageAnswer::kMisdirected},
      {"GET / HTTP/1.0\r\n", "", PageAnswer::kMisdirected},
      {"GET / HTTP/1.1\r\n" + host + "Host: rebound.example:8080\r\n", "",
       PageAnswer::kMisdirected},
      {"POST /x HTTP/1.1\r\nHost: rebound.example:8080\r\n" + form, "a=1&b=2",
       PageAnswer::kMisdirected},
  };
  for (const auto& c : cases) {
    const ParsedHead parsed(c.head + "\r\n" + c.body);
    EXPECT_EQ(AnswerTo(RequestOf(parsed.parser, site, arrivedOn)), c.answer) << c.head;
  }
}

TEST(ResponseText, EveryResponseForbidsFramingSniffingStoringAndForeignResources) {
  const PageRows rows{"<b>&\"Hej\"</b>       ", "                    "};
  for (const PageAnswer answer :
       {PageAnswer::kPage, PageAnswer::kEvents, PageAnswer::kStatus, PageAnswer::kMetrics,
        PageAnswer::kNotFound, PageAnswer::kMethodNotAllowed, PageAnswer::kBadRequest,
        PageAnswer::kForbidden, PageAnswer::kMisdirected, PageAnswer::kUnavailable}) {
    const std::string text = ResponseText(answer, rows);
    const std::string head = text.substr(0, text.find("\r\n\r\n") + 2);
    for (const char* header :
         {"\r\nX-Frame-Options: DENY\r\n", "\r\nX-Content-Type-Options: nosniff\r\n",
          "\r\nCache-Control: no-store\r\n", "\r\nCross-Origin-Resource-Policy: same-origin\r\n",
          "\r\nContent-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; "
          "script-src 'unsafe-inline'; connect-src 'self'; frame-ancestors 'none';"}) {
      EXPECT_NE(head.find(header), std::string::npos) << head << header;
    }
  }
  const std::string page = ResponseText(PageAnswer::kPage, rows);
  EXPECT_TRUE(page.starts_with("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"));
  const std::string body = page.substr(page.find("\r\n\r\n") + 4);
  EXPECT_NE(page.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"),
            std::string::npos);
  // The rows are the text of their elements, escaped, at once.
  EXPECT_NE(body.find("id=\"row1\">&lt;b&gt;&amp;&quot;Hej&quot;&lt;/b&gt;       </div>"),
            std::string::npos);
  EXPECT_NE(body.find("id=\"row2\">                    </div>"), std::string::npos);
  EXPECT_NE(body.find("id=\"status\""), std::string::npos);
  EXPECT_EQ(body.find("src="), std::string::npos) << "nothing fetched from elsewhere";
  EXPECT_EQ(body.find("href="), std::string::npos);

  EXPECT_TRUE(ResponseText(PageAnswer::kEvents, rows)
                  .starts_with("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream"));
  EXPECT_TRUE(ResponseText(PageAnswer::kMethodNotAllowed, rows)
                  .starts_with("HTTP/1.1 405 Method Not Allowed\r\n"));
  EXPECT_NE(ResponseText(PageAnswer::kMethodNotAllowed, rows).find("\r\nAllow: GET, HEAD\r\n"),
            std::string::npos);
  EXPECT_TRUE(ResponseText(PageAnswer::kMisdirected, rows)
                  .starts_with("HTTP/1.1 421 Misdirected Request\r\n"));
  EXPECT_EQ(ResponseText(PageAnswer::kMisdirected, rows).find("Hej"), std::string::npos);

  // HEAD: the head of GET's answer, its length included, and nothing after it.
  const std::string head = ResponseText(PageAnswer::kPage, rows, true);
  EXPECT_EQ(head, page.substr(0, page.find("\r\n\r\n") + 4));
  EXPECT_EQ(ResponseText(PageAnswer::kEvents, rows, true).find("retry:"), std::string::npos);
}

// The page's script gives a stream up when it has been silent for a while: a quiet follower gets
// its keep-alives well within that, so that an idle till's page never takes a working stream for
// a dead one. The script's time is read from the served document.
TEST_F(PageClientsTest, KeepAlivesComeWellWithinThePageScriptsPatience) {
  const std::string page = ResponseText(PageAnswer::kPage, BlankPageRows());
  const std::string setting = "var silentMs = ";
  const size_t at = page.find(setting);
  ASSERT_NE(at, std::string::npos);
  const uint64_t silentMs = std::stoull(page.substr(at + setting.size()));
  EXPECT_NE(page.find("setTimeout(reopen, silentMs)"), std::string::npos);

  // The server looks at its followers every kLookEveryMs; each write done at once.
  const auto follower = Follower();
  uint64_t last = kStartTick, longest = 0;
  for (uint64_t now = kStartTick; now < kStartTick + 10 * silentMs;
       now += PageClients::kLookEveryMs) {
    if (!clients.NextWrite(follower, now)) continue;
    longest = std::max(longest, now - last);
    last = now;
    clients.Written(follower, now);
  }
  EXPECT_GT(longest, 0u);
  // One keep-alive may be lost on the way and the next still come in time.
  EXPECT_LE(2 * longest, silentMs) << "keep-alive every " << longest << " ms";
}

}  // namespace
}  // namespace kelvo
