// The local API's parts on their own: the inbox between its thread and the window's, its
// connections' places and limits on virtual time, and its callers in the log.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "server/RequestInbox.h"
#include "tests/support/RecordingLog.h"
#include "web/ApiCallers.h"
#include "web/ApiConnections.h"

namespace kelvo {
namespace {

using Events = std::vector<std::string>;

// Everything put in is taken out in order, each request as it came: drawers are never merged, and
// the window's thread is woken once until it takes.
TEST(RequestInbox, RequestsWaitInOrderAndTheTakerIsWokenOnce) {
  RequestInbox inbox;
  EXPECT_EQ(inbox.Put({1, "A"}), RequestInbox::Placed::kTaken);  // before a taker: it waits
  int wakes = 0;
  inbox.AttachTaker([&] { return ++wakes, true; });
  EXPECT_EQ(wakes, 1) << "a request waited already";
  inbox.Put({3, ""});
  inbox.Put({3, ""});
  inbox.Put({2, "B"});
  EXPECT_EQ(wakes, 1);
  std::vector<std::string> taken;
  while (const auto request = inbox.Take()) {
    taken.push_back(std::to_string(request->code) + request->text);
    if (taken.size() == 2) inbox.Put({1, "C"});  // while the window's thread takes
  }
  EXPECT_EQ(taken, (std::vector<std::string>{"1A", "3", "3", "2B", "1C"}));
  EXPECT_EQ(wakes, 2) << "a request put after a take wakes again";
  inbox.Put({1, "D"});
  EXPECT_EQ(wakes, 3);
  inbox.DetachTaker();
  inbox.Put({1, "E"});
  EXPECT_EQ(wakes, 3);
}

TEST(RequestInbox, AWakeThatFailedIsTriedAgainAndAFullInboxRefuses) {
  RequestInbox inbox;
  bool posted = false;
  int wakes = 0;
  inbox.AttachTaker([&] { return ++wakes, posted; });
  inbox.Put({1, "A"});
  posted = true;
  inbox.Put({1, "B"});
  inbox.Put({1, "C"});
  EXPECT_EQ(wakes, 2) << "the word that was not passed on is passed on with the next request";
  for (size_t i = 3; i < RequestInbox::kMostWaiting; ++i) inbox.Put({3, ""});
  EXPECT_EQ(inbox.Put({3, ""}), RequestInbox::Placed::kFull);
  ASSERT_TRUE(inbox.Take());
  EXPECT_EQ(inbox.Put({3, ""}), RequestInbox::Placed::kTaken);
}

TEST(RequestInbox, ClosingTellsTheServerAndRefusesLaterRequests) {
  RequestInbox inbox;
  int endings = 0;
  inbox.AttachServer([&] { ++endings; });
  EXPECT_FALSE(inbox.Closed());
  inbox.Close();
  inbox.Close();
  EXPECT_EQ(endings, 1);
  EXPECT_TRUE(inbox.Closed());
  EXPECT_EQ(inbox.Put({3, ""}), RequestInbox::Placed::kClosed);
  // A server that comes after the end is told at once.
  int late = 0;
  inbox.AttachServer([&] { ++late; });
  EXPECT_EQ(late, 1);
}

constexpr uint64_t kFirstTick = 5000;

// Places are held only while a request comes: a connection answered gives its own up.
TEST(ApiConnections, PlacesAreHeldUntilTheAnswer) {
  ApiConnections connections;
  std::vector<ApiConnections::Id> held;
  for (size_t i = 0; i < ApiConnections::kMostConnections; ++i) {
    const ApiConnections::Admission admission = connections.Admit(kFirstTick);
    EXPECT_FALSE(admission.refused);
    EXPECT_EQ(admission.closed, std::nullopt);
    held.push_back(admission.id);
  }
  EXPECT_EQ(connections.Count(), ApiConnections::kMostConnections);
  // A burst: every place is held by a request still coming, none older than kMakesRoomAfterMs.
  const ApiConnections::Admission burst =
      connections.Admit(kFirstTick + ApiConnections::kMakesRoomAfterMs - 1);
  EXPECT_TRUE(burst.refused);
  EXPECT_EQ(burst.closed, std::nullopt);
  EXPECT_EQ(connections.Count(), ApiConnections::kMostConnections);
  // An answered connection gives its place up.
  EXPECT_EQ(connections.Linger(held[3], kFirstTick + 10), std::nullopt);
  const ApiConnections::Admission next = connections.Admit(kFirstTick + 20);
  EXPECT_FALSE(next.refused);
  EXPECT_EQ(next.closed, std::nullopt);
}

// Connections that send nothing cannot keep the till's programs out: once old enough, the one that
// came first makes room for a new one.
TEST(ApiConnections, IdleConnectionsMakeRoomAndAreCutInTime) {
  ApiConnections connections;
  std::vector<ApiConnections::Id> idle;
  for (size_t i = 0; i < ApiConnections::kMostConnections; ++i) {
    idle.push_back(connections.Admit(kFirstTick + i).id);
  }
  const uint64_t later = kFirstTick + ApiConnections::kMakesRoomAfterMs + 1;
  const ApiConnections::Admission first = connections.Admit(later);
  EXPECT_FALSE(first.refused);
  EXPECT_EQ(first.closed, idle[0]);
  const ApiConnections::Admission second = connections.Admit(later);
  EXPECT_EQ(second.closed, idle[1]);
  // The rest are cut kRequestTimeoutMs after they came.
  EXPECT_EQ(connections.Overdue(kFirstTick + 2 + ApiConnections::kRequestTimeoutMs - 1),
            std::vector<ApiConnections::Id>{});
  EXPECT_EQ(connections.Overdue(kFirstTick + 3 + ApiConnections::kRequestTimeoutMs),
            (std::vector<ApiConnections::Id>{idle[2], idle[3]}));
}

// A connection answered 204 keeps its place while it waits for its next request, kKeptIdleMs at
// most; the request, once begun, has kRequestTimeoutMs to come whole, as a first one has.
TEST(ApiConnections, AKeptConnectionWaitsForItsNextRequestBounded) {
  ApiConnections connections;
  const ApiConnections::Id kept = connections.Admit(kFirstTick).id;
  connections.Keep(kept, kFirstTick + 10);
  EXPECT_EQ(connections.Count(), 1u);
  const uint64_t idleEnds = kFirstTick + 10 + ApiConnections::kKeptIdleMs;
  EXPECT_EQ(connections.Overdue(idleEnds - 1), std::vector<ApiConnections::Id>{});
  EXPECT_EQ(connections.Overdue(idleEnds), std::vector<ApiConnections::Id>{kept});
  const uint64_t begun = idleEnds - 1;
  connections.RequestBegins(kept, begun);
  EXPECT_EQ(connections.Overdue(begun + ApiConnections::kRequestTimeoutMs - 1),
            std::vector<ApiConnections::Id>{});
  EXPECT_EQ(connections.Overdue(begun + ApiConnections::kRequestTimeoutMs),
            std::vector<ApiConnections::Id>{kept});
  // Answered again, kept again.
  connections.Keep(kept, begun + 100);
  EXPECT_EQ(connections.Overdue(begun + ApiConnections::kRequestTimeoutMs),
            std::vector<ApiConnections::Id>{});
  EXPECT_EQ(connections.Count(), 1u);
}

// When every place is held, the connection that has waited longest for a request makes room,
// kept or not: not the one that came first.
TEST(ApiConnections, KeptConnectionsGiveWayLikeAnyThatWaits) {
  ApiConnections connections;
  const ApiConnections::Id keptEarly = connections.Admit(kFirstTick).id;
  std::vector<ApiConnections::Id> idle;
  for (size_t i = 1; i < ApiConnections::kMostConnections; ++i) {
    idle.push_back(connections.Admit(kFirstTick + 100).id);
  }
  connections.Keep(keptEarly, kFirstTick + 500);  // came first, answered later
  const ApiConnections::Admission first = connections.Admit(kFirstTick + 600);
  EXPECT_FALSE(first.refused);
  EXPECT_EQ(first.closed, idle[0]);
  // Every idle one made room: then the kept one, once it has waited kMakesRoomAfterMs.
  for (size_t i = 1; i < idle.size(); ++i) {
    EXPECT_EQ(connections.Admit(kFirstTick + 600).closed, idle[i]);
  }
  const ApiConnections::Admission burst =
      connections.Admit(kFirstTick + 500 + ApiConnections::kMakesRoomAfterMs - 1);
  EXPECT_TRUE(burst.refused);
  const ApiConnections::Admission later =
      connections.Admit(kFirstTick + 500 + ApiConnections::kMakesRoomAfterMs);
  EXPECT_FALSE(later.refused);
  EXPECT_EQ(later.closed, keptEarly);
}

TEST(ApiConnections, LingeringIsBoundedAndEnds) {
  ApiConnections connections;
  std::vector<ApiConnections::Id> answered;
  for (size_t i = 0; i < ApiConnections::kMostLingering; ++i) {
    answered.push_back(connections.Admit(kFirstTick).id);
    EXPECT_EQ(connections.Linger(answered.back(), kFirstTick + 1), std::nullopt);
  }
  EXPECT_EQ(connections.Count(), 0u);
  const ApiConnections::Id more = connections.Admit(kFirstTick + 2).id;
  EXPECT_EQ(connections.Linger(more, kFirstTick + 2), answered[0]) << "the oldest makes room";
  EXPECT_EQ(connections.Overdue(kFirstTick + 1 + ApiConnections::kLingerMs).size(),
            ApiConnections::kMostLingering - 1);
  connections.Remove(more);
  EXPECT_EQ(connections.Overdue(kFirstTick + 2 + ApiConnections::kLingerMs).size(),
            ApiConnections::kMostLingering - 1);
}

// The callers in the log: each site once an hour, refusals once a minute with their counts.
TEST(ApiCallers, EachSiteOnceAnHourRefusalsOnceAMinute) {
  RecordingLog log;
  ApiCallers callers(log);
  const std::string site = "https://kassa.example.com";
  callers.Taken(site, kFirstTick);
  callers.Taken(site, kFirstTick + 1000);
  callers.Taken("", kFirstTick + 2000);
  callers.Taken("", kFirstTick + 3000);
  callers.Taken(site, kFirstTick + ApiCallers::kCalledLineIntervalMs);
  EXPECT_EQ(log.events, (Events{"Local API called from https://kassa.example.com",
                                "Local API called from a program (no Origin)",
                                "Local API called from https://kassa.example.com"}));
  log.events.clear();

  callers.Refused(ApiRefusal::kUnauthorized, kFirstTick);
  callers.Refused(ApiRefusal::kUnauthorized, kFirstTick + 10);
  callers.Refused(ApiRefusal::kOrigin, kFirstTick + 20);
  callers.Refused(ApiRefusal::kUnauthorized, kFirstTick + 30);
  callers.Tick(kFirstTick + ApiCallers::kRefusedLineIntervalMs - 1);
  EXPECT_EQ(log.events, Events{"Local API requests refused: 1 unauthorized"});
  callers.Tick(kFirstTick + ApiCallers::kRefusedLineIntervalMs);
  callers.Tick(kFirstTick + 3 * ApiCallers::kRefusedLineIntervalMs);
  callers.Refused(ApiRefusal::kTooOften, kFirstTick + 4 * ApiCallers::kRefusedLineIntervalMs);
  callers.Refused(ApiRefusal::kBusy, kFirstTick + 4 * ApiCallers::kRefusedLineIntervalMs + 1);
  callers.Flush();
  EXPECT_EQ(log.events, (Events{"Local API requests refused: 1 unauthorized",
                                "Local API requests refused: 2 unauthorized, 1 origin",
                                "Local API requests refused: 1 tooOften",
                                "Local API requests refused: 1 busy"}));
}

}  // namespace
}  // namespace kelvo
