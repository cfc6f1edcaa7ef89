// The status file: the board's figures as Prometheus text, written whole when they change, at most
// once a second, on virtual time; a path that cannot be written is one line in the log.
#include "server/StatusFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "log/LogEvents.h"
#include "server/MetricsText.h"
#include "server/StatusBoard.h"
#include "tests/support/FakeMessagePump.h"
#include "tests/support/FakeTimerHost.h"
#include "tests/support/FakeWholeFileWriter.h"
#include "tests/support/RecordingLog.h"

namespace kelvo {
namespace {

using std::chrono::seconds;
using enum TillStatus::RequestSource;

constexpr char kPath[] = "C:\\Program Files\\windows_exporter\\textfile_inputs\\kelvovfd.prom";
constexpr std::chrono::system_clock::time_point kFileStart{seconds(1797170400)};

class StatusFileTest : public ::testing::Test {
 protected:
  StatusFile& Make() {
    file.emplace(
        kPath, [this] { return board.Status(); }, std::make_unique<FakeWholeFileWriter>(disk),
        timers, log);
    return *file;
  }
  std::string Expected() const { return MetricsText(board.Status(), std::nullopt); }
  size_t Writes() const { return disk.writes.size(); }

  FakeMessagePump pump;
  FakeTimerHost timers{pump};
  StatusBoard board{"2.2.0", [] { return kFileStart; }};
  RecordingLog log;
  FakeWholeFileWriter::Shared disk;
  std::optional<StatusFile> file;
};

// Written at once; then within a second of a change, and only then; many changes within a second
// are one write of the newest figures.
TEST_F(StatusFileTest, FollowsTheFiguresWithinASecondAndAtMostOnceASecond) {
  Make();
  ASSERT_EQ(Writes(), 1u);
  EXPECT_EQ(disk.files[kPath], Expected());
  pump.RunFor(5000);
  EXPECT_EQ(Writes(), 1u) << "nothing changed, nothing written";

  pump.PostAfter(100, [this] { board.RequestArrived(kRegister); });
  pump.PostAfter(300, [this] { board.RequestArrived(kApi); });
  pump.PostAfter(700, [this] { board.Changed(DisplayConnected("Epson kompatibel comport 3")); });
  pump.RunFor(999);
  EXPECT_EQ(Writes(), 1u) << "the next look is a second after the last";
  pump.RunFor(1);
  EXPECT_EQ(Writes(), 2u);
  EXPECT_EQ(disk.files[kPath], Expected());
  EXPECT_NE(disk.files[kPath].find("kelvo_requests_total{source=\"api\"} 1\n"), std::string::npos);
  EXPECT_EQ(disk.files[kPath].find("kelvo_web_page_clients"), std::string::npos)
      << "the page's clients are the web page thread's alone";
  pump.RunFor(10000);
  EXPECT_EQ(Writes(), 2u);
  EXPECT_TRUE(log.events.empty());
}

// A path that cannot be written: one line, however many attempts; tried again at each look while
// the figures differ from the file's; written again, and a new failure is a new line.
TEST_F(StatusFileTest, AFailureIsOneLogLineUntilTheFileIsWrittenAgain) {
  disk.failure = "Writing " + std::string(kPath) + ".new: Error 5: Access is denied.";
  Make();
  pump.RunFor(3000);
  board.RequestArrived(kRegister);
  pump.RunFor(3000);
  EXPECT_EQ(Writes(), 7u) << "one attempt a second";
  EXPECT_EQ(log.events, (std::vector<std::string>{"Status file " + std::string(kPath) +
                                                  " not written: Writing " + kPath +
                                                  ".new: Error 5: Access is denied."}));
  EXPECT_TRUE(disk.files.empty());

  disk.failure.reset();
  pump.RunFor(1000);
  EXPECT_EQ(disk.files[kPath], Expected());
  EXPECT_EQ(log.events.size(), 1u);

  disk.failure = "Replacing " + std::string(kPath) + ": Error 32: In use.";
  board.RequestArrived(kRegister);
  pump.RunFor(3000);
  ASSERT_EQ(log.events.size(), 2u);
  EXPECT_EQ(log.events[1], "Status file " + std::string(kPath) + " not written: Replacing " +
                               kPath + ": Error 32: In use.");
  EXPECT_EQ(log.changes[1].Kind(), LogEventKind::kStatusFileNotWritten);
}

// Its timer goes with it: nothing is looked at after the file's owner ends it.
TEST_F(StatusFileTest, EndingItStopsItsTimer) {
  Make();
  EXPECT_EQ(timers.RunningCount(), 1);
  file.reset();
  EXPECT_EQ(timers.RunningCount(), 0);
  board.RequestArrived(kRegister);
  pump.RunFor(5000);
  EXPECT_EQ(Writes(), 1u);
}

}  // namespace
}  // namespace kelvo
