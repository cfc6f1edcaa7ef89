#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TextUtils.h"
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

TEST(Utf8From1252, TheUndefinedBytesKeepTheirNumbers) {
  EXPECT_EQ(Utf8From1252("\x81\x8D\x9F\xA0\xFF"), "\xC2\x81\xC2\x8D\xC5\xB8\xC2\xA0\xC3\xBF");
}

TEST(PageRowsJson, QuotesAndBackslashesAreEscaped) {
  EXPECT_EQ(PageRowsJson({"\"a\\b\"", "\xC3\xA5"}),
            "{\"row1\":\"\\\"a\\\\b\\\"\",\"row2\":\"\xC3\xA5\"}");
}

constexpr uint64_t kStart = 1000;

// The page's clients on virtual time.
class PageClientsTest : public ::testing::Test {
 protected:
  PageClients::ClientId Follower(uint64_t now = kStart) {
    const auto id = clients.Admit(now);
    EXPECT_TRUE(id);
    clients.Follow(*id, now);
    return *id;
  }
  static std::string Event(const std::string& row1, const std::string& row2) {
    return PageClients::RowsEvent({row1, row2});
  }

  PageClients clients;
};

TEST_F(PageClientsTest, AClientThatComesLateGetsTheCurrentRowsFirst) {
  const auto early = Follower();
  EXPECT_EQ(clients.NextWrite(early, kStart), PageClients::RowsEvent(BlankPageRows()));
  clients.Written(early, kStart);
  clients.Publish({"Kelvo", "Hej"});
  const auto late = Follower(kStart + 50);
  EXPECT_EQ(clients.NextWrite(late, kStart + 50), Event("Kelvo", "Hej"));
  EXPECT_EQ(clients.NextWrite(early, kStart + 50), Event("Kelvo", "Hej"));
  EXPECT_EQ(clients.NextWrite(early, kStart + 60), std::nullopt) << "one write at a time";
}

TEST_F(PageClientsTest, TheNewestRowsWinOverRowsNotYetSent) {
  const auto follower = Follower();
  ASSERT_TRUE(clients.NextWrite(follower, kStart));  // out, not yet done
  clients.Publish({"A", "1"});
  clients.Publish({"B", "2"});
  EXPECT_EQ(clients.NextWrite(follower, kStart + 10), std::nullopt);
  clients.Written(follower, kStart + 20);
  clients.Publish({"C", "3"});
  EXPECT_EQ(clients.NextWrite(follower, kStart + 20), Event("C", "3"));
  clients.Written(follower, kStart + 30);
  EXPECT_EQ(clients.NextWrite(follower, kStart + 30), std::nullopt) << "nothing new";
}

TEST_F(PageClientsTest, AtMostSixteenClientsAtOnce) {
  std::vector<PageClients::ClientId> ids;
  for (size_t i = 0; i < PageClients::kMostClients; ++i) ids.push_back(*clients.Admit(kStart));
  EXPECT_EQ(clients.Admit(kStart), std::nullopt);
  clients.Remove(ids[3]);
  EXPECT_TRUE(clients.Admit(kStart));
  EXPECT_EQ(clients.Admit(kStart), std::nullopt);
}

TEST_F(PageClientsTest, IdleAndStuckClientsAreCutKeptAliveFollowersAreNot) {
  const auto idle = *clients.Admit(kStart);  // never completes its request
  const auto answered = *clients.Admit(kStart);
  clients.Answer(answered, kStart + 100);  // its answer is never read
  const auto reading = Follower(kStart);
  const auto notReading = Follower(kStart);
  for (const auto id : {reading, notReading}) ASSERT_TRUE(clients.NextWrite(id, kStart));
  clients.Written(reading, kStart + 1);

  const uint64_t requestLimit = kStart + PageClients::kRequestTimeoutMs;
  const uint64_t writeLimit = kStart + PageClients::kWriteTimeoutMs;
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
  const uint64_t keepAlive = kStart + PageClients::kKeepAliveMs;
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
TEST(AnswerTo, OnlyThePageAndItsStreamAndOnlyGet) {
  struct Case {
    http::verb method;
    std::string target;
    PageAnswer answer;
  };
  const std::vector<Case> cases = {
      {http::verb::get, "/", PageAnswer::kPage},
      {http::verb::get, "/?t=1", PageAnswer::kPage},
      {http::verb::get, "/events", PageAnswer::kEvents},
      {http::verb::get, "/index.html", PageAnswer::kNotFound},
      {http::verb::get, "/events/", PageAnswer::kNotFound},
      {http::verb::get, "//", PageAnswer::kNotFound},
      {http::verb::get, "http://till/", PageAnswer::kNotFound},
      {http::verb::get, "*", PageAnswer::kNotFound},
      {http::verb::post, "/", PageAnswer::kMethodNotAllowed},
      {http::verb::head, "/events", PageAnswer::kMethodNotAllowed},
      {http::verb::options, "/", PageAnswer::kMethodNotAllowed},
      {http::verb::delete_, "/x", PageAnswer::kNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnswerTo(c.method, c.target), c.answer) << c.target;
  }
}

TEST(ResponseText, EveryResponseForbidsFramingSniffingStoringAndForeignResources) {
  const PageRows rows{"<b>&\"Hej\"</b>       ", "                    "};
  for (const PageAnswer answer :
       {PageAnswer::kPage, PageAnswer::kEvents, PageAnswer::kNotFound,
        PageAnswer::kMethodNotAllowed, PageAnswer::kBadRequest, PageAnswer::kUnavailable}) {
    const std::string text = ResponseText(answer, rows);
    const std::string head = text.substr(0, text.find("\r\n\r\n") + 2);
    for (const char* header :
         {"\r\nX-Frame-Options: DENY\r\n", "\r\nX-Content-Type-Options: nosniff\r\n",
          "\r\nCache-Control: no-store\r\n",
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
  EXPECT_NE(ResponseText(PageAnswer::kMethodNotAllowed, rows).find("\r\nAllow: GET\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace kelvo
