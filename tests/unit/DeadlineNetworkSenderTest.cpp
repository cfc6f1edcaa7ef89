#include "platform/DeadlineNetworkSender.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/FakeMessagePump.h"
#include "tests/support/FakeNameLookup.h"
#include "tests/support/FakeNetworkConnector.h"

namespace kelvo {
namespace {

using Peer = FakeNetworkConnector::Device;
// No device at the address: the connection is refused.
constexpr std::optional<Peer> kRefuses = std::nullopt;

// The sender on a fake name service and network, with the clock's tick count a little before it
// wraps, so that every limit below runs across the wrap.
class DeadlineNetworkSenderTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kLimitMs = 300;

  // Sends the kick to host on port 9100; why it failed, empty when it went.
  std::string Send(const std::string& host) {
    const DeviceResult sent = sender.Send(host, 9100, kick, kLimitMs);
    EXPECT_EQ(sent.Succeeded(), sent.Why().empty()) << sent.Why();
    return sent.Why();
  }
  // The time-out each connection attempt was given, in order.
  std::vector<uint32_t> Shares() const {
    std::vector<uint32_t> shares;
    for (const auto& attempt : network->attempts) shares.push_back(attempt.connectTimeoutMs);
    return shares;
  }

  const std::string kick{'\x1B', 'p', '\x00', '\x19', '\xFA'};
  FakeMessagePump clock{0xFFFFFF80u};
  FakeNameLookup* names = nullptr;
  FakeNetworkConnector* network = nullptr;
  DeadlineNetworkSender sender{[this] {
                                 auto made = std::make_unique<FakeNameLookup>(clock);
                                 names = made.get();
                                 return made;
                               }(),
                               [this] {
                                 auto made = std::make_unique<FakeNetworkConnector>(clock);
                                 network = made.get();
                                 return made;
                               }(),
                               clock};
};

// With the name server away the lookup never answers: the drawer thread is free again when the
// limit is up, and the log says it was the name, not the printer.
TEST_F(DeadlineNetworkSenderTest, ANameThatNeverResolvesGivesUpWithinTheLimit) {
  names->names["kvitto.butik.lan"] = {.addresses = {"10.0.0.9"},
                                      .answerAfterMs = FakeNameLookup::kNever};
  network->devices["10.0.0.9"] = Peer::kPrinter;
  EXPECT_EQ(Send("kvitto.butik.lan"), "finding kvitto.butik.lan: no answer within 300 ms");
  EXPECT_EQ(clock.Now(), kLimitMs);
  ASSERT_EQ(names->lookups.size(), 1u);
  EXPECT_EQ(names->waits, std::vector<uint32_t>{kLimitMs});
  EXPECT_TRUE(network->attempts.empty());

  // A name the system knows it cannot find is told apart by the system's own words.
  EXPECT_EQ(Send("kvito.butik.lan"),
            "finding kvito.butik.lan: Error 11001: No such host is known.");
  EXPECT_EQ(clock.Now(), kLimitMs) << "no waiting for an answer that has come";
}

// A name server that always answers after the limit: the answer that comes late is kept, and
// every request within a minute of its lookup's start uses it at once, so that the drawer opens
// from the second request on. A lookup still running is waited for again instead of a new one; an
// answer that came in time is used once; another name's lookup is let go of.
TEST_F(DeadlineNetworkSenderTest, ALateAnswerIsKeptForAMinuteAndOpensTheNextDrawers) {
  names->names["kvitto.butik.lan"] = {.addresses = {"10.0.0.9"}, .answerAfterMs = 500};
  network->devices["10.0.0.9"] = Peer::kPrinter;
  EXPECT_EQ(Send("kvitto.butik.lan"), "finding kvitto.butik.lan: no answer within 300 ms");
  EXPECT_EQ(Send("kvitto.butik.lan"), "") << "the same lookup, answered within this wait";
  EXPECT_EQ(names->lookups.size(), 1u);
  EXPECT_EQ(clock.Now(), 500u);

  // A new lookup, answered late again: kept.
  EXPECT_EQ(Send("kvitto.butik.lan"), "finding kvitto.butik.lan: no answer within 300 ms");
  const uint64_t started = clock.Now() - kLimitMs;
  clock.Elapse(1000);
  EXPECT_EQ(Send("kvitto.butik.lan"), "");
  clock.Elapse(started + NameResolver::kLateAnswerKeptMs - 1 - clock.Now());
  EXPECT_EQ(Send("kvitto.butik.lan"), "");
  EXPECT_EQ(names->lookups.size(), 2u);
  EXPECT_EQ(network->bytesReceived.size(), 3u);

  // A minute after the lookup's start the name is looked up afresh.
  clock.Elapse(1);
  EXPECT_EQ(Send("kvitto.butik.lan"), "finding kvitto.butik.lan: no answer within 300 ms");
  EXPECT_EQ(names->lookups.size(), 3u);

  // Another name lets go of the running lookup; an answer in time is used once.
  names->names["kok.butik.lan"] = {.addresses = {"10.0.0.9"}, .answerAfterMs = 10};
  EXPECT_EQ(Send("kok.butik.lan"), "");
  EXPECT_EQ(Send("kok.butik.lan"), "");
  EXPECT_EQ(names->lookups,
            (std::vector<std::string>{"kvitto.butik.lan", "kvitto.butik.lan", "kvitto.butik.lan",
                                      "kok.butik.lan", "kok.butik.lan"}));
}

// Each address used to get the whole limit of its own: three dead ones held the drawer thread for
// three limits.
TEST_F(DeadlineNetworkSenderTest, ANameWithThreeDeadAddressesGivesUpWithinOneLimit) {
  names->names["kvitto.butik.lan"] = {.addresses = {"fd00::12", "10.0.0.9", "10.0.0.10"}};
  for (const auto& address : names->names["kvitto.butik.lan"].addresses) {
    network->devices[address] = Peer::kOff;
  }
  EXPECT_EQ(Send("kvitto.butik.lan"),
            "connecting to kvitto.butik.lan:9100: no answer within 300 ms");
  EXPECT_EQ(clock.Now(), kLimitMs);
  EXPECT_EQ(Shares(), (std::vector<uint32_t>{100, 100, 100}));
}

// How the time left is shared: the name's lookup spends from the same limit, each address gets an
// even share of what is left for those not yet tried, an address that fails at once leaves its
// share to the others, and the first printer that takes the kick ends it. Whatever happens, the
// limit holds.
TEST_F(DeadlineNetworkSenderTest, TheTimeLeftGoesToTheAddressesInTurn) {
  const struct {
    const char* what;
    uint32_t lookupMs;
    std::vector<std::pair<std::string, std::optional<Peer>>> addresses;
    std::vector<uint32_t> shares;
    std::string failure;
    uint64_t endMs;
  } cases[] = {
      {"one printer", 0, {{"10.0.0.5", Peer::kPrinter}}, {300}, "", 0},
      {"a slow name", 120, {{"10.0.0.5", Peer::kPrinter}}, {180}, "", 120},
      {"a slow name of a printer that is off",
       250,
       {{"10.0.0.9", Peer::kOff}},
       {50},
       "connecting to kvitto.butik.lan:9100: no answer within 300 ms",
       300},
      {"a name that answers as the limit ends",
       300,
       {{"10.0.0.5", Peer::kPrinter}},
       {},
       "connecting to kvitto.butik.lan:9100: no answer within 300 ms",
       300},
      {"a dead address before the printer",
       0,
       {{"fd00::12", Peer::kOff}, {"10.0.0.5", Peer::kPrinter}},
       {150, 150},
       "",
       150},
      {"a refusal leaves its share to the others",
       0,
       {{"10.0.0.8", kRefuses}, {"10.0.0.9", Peer::kOff}, {"10.0.0.10", Peer::kOff}},
       {100, 150, 150},
       "connecting to kvitto.butik.lan:9100: no answer within 300 ms",
       300},
      {"shares of an uneven limit",
       1,
       {{"10.0.0.9", Peer::kOff}, {"10.0.0.10", Peer::kOff}},
       {150, 149},
       "connecting to kvitto.butik.lan:9100: no answer within 300 ms",
       300},
      {"every address refuses",
       0,
       {{"10.0.0.8", kRefuses}, {"10.0.0.9", kRefuses}},
       {150, 300},
       "connecting to kvitto.butik.lan:9100: Error 10061: the connection was refused",
       0},
      {"a printer that takes no bytes is not passed over",
       0,
       {{"10.0.0.6", Peer::kTakesNoBytes}, {"10.0.0.5", Peer::kPrinter}},
       {150},
       "sending to kvitto.butik.lan:9100: Error 10054: the connection was reset",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMessagePump caseClock{0xFFFFFF80u};
    auto resolver = std::make_unique<FakeNameLookup>(caseClock);
    auto connector = std::make_unique<FakeNetworkConnector>(caseClock);
    FakeNameLookup::Name& name = resolver->names["kvitto.butik.lan"];
    name.answerAfterMs = c.lookupMs;
    for (const auto& [address, device] : c.addresses) {
      name.addresses.push_back(address);
      if (device) connector->devices[address] = *device;
    }
    FakeNetworkConnector& net = *connector;
    DeadlineNetworkSender caseSender(std::move(resolver), std::move(connector), caseClock);
    const DeviceResult sent = caseSender.Send("kvitto.butik.lan", 9100, kick, kLimitMs);
    EXPECT_EQ(sent.Succeeded(), c.failure.empty());
    EXPECT_EQ(sent.Why(), c.failure);
    std::vector<uint32_t> shares;
    for (const auto& attempt : net.attempts) {
      shares.push_back(attempt.connectTimeoutMs);
      EXPECT_EQ(attempt.port, 9100);
    }
    EXPECT_EQ(shares, c.shares);
    EXPECT_EQ(caseClock.Now(), c.endMs);
    EXPECT_LE(caseClock.Now(), kLimitMs);
    EXPECT_EQ(net.bytesReceived.size(), c.failure.empty() ? 1u : 0u);
  }
}

// An IPv6 address is its own host: no name service is needed for the answer, and the log writes it
// in brackets, away from the port.
TEST_F(DeadlineNetworkSenderTest, AnIpv6AddressIsWrittenInBrackets) {
  names->names["fd00::12"] = {.addresses = {"fd00::12"}};
  EXPECT_EQ(Send("fd00::12"),
            "connecting to [fd00::12]:9100: Error 10061: the connection was refused");
  network->devices["fd00::12"] = Peer::kPrinter;
  EXPECT_EQ(Send("fd00::12"), "");
  EXPECT_EQ(network->bytesReceived, std::vector<std::string>{kick});
}

// A question goes as the kick does (the same name, the same limit, the addresses in turn) and its
// answer comes back; a printer that takes it and says nothing is told apart from one that is not
// there, and the connection's own time-out is the share of the limit left, not the read's.
TEST_F(DeadlineNetworkSenderTest, AQuestionIsAnsweredOrSaysWhyNot) {
  const std::string question{'\x10', '\x04', '\x01'};
  names->names["kvitto.butik.lan"] = {.addresses = {"10.0.0.8", "10.0.0.9"}};
  network->devices["10.0.0.8"] = Peer::kOff;
  network->devices["10.0.0.9"] = Peer::kPrinter;
  const auto ask = [&] {
    std::string answer = "left over";
    const DeviceResult asked =
        sender.Ask("kvitto.butik.lan", 9100, question, kLimitMs, 200, 1, answer);
    return std::pair(asked.Why(), answer);
  };

  network->answers["10.0.0.9"] = "\x16\x12";
  EXPECT_EQ(ask(), std::pair(std::string(), std::string("\x16"))) << "one byte was asked for";
  EXPECT_EQ(Shares(), (std::vector<uint32_t>{150, 150}));
  EXPECT_EQ(network->bytesReceived, std::vector<std::string>{question});

  network->answers["10.0.0.9"] = "";
  const uint64_t before = clock.Now();
  EXPECT_EQ(ask(), std::pair(std::string("no answer from kvitto.butik.lan:9100 within 200 ms"),
                             std::string()));
  EXPECT_EQ(clock.Now() - before, 150u + 200u);

  network->devices["10.0.0.9"] = Peer::kOff;
  EXPECT_EQ(ask().first, "connecting to kvitto.butik.lan:9100: no answer within 300 ms");
}

}  // namespace
}  // namespace kelvo
