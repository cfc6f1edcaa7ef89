#include "platform/FileDiagnosticLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/TempFolder.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// Long enough for any writer that is not stuck; a broken one fails the test instead of hanging it.
constexpr uint32_t kPatienceMs = 30'000;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class FileDiagnosticLogTest : public ::testing::Test {
 protected:
  TempFolder temp{"kelvo-log"};
  const fs::path& folder = temp.Path();
  system_clock::time_point now =
      system_clock::from_time_t(1'800'000'000) + std::chrono::milliseconds(7);
  FileDiagnosticLog::Clock clock = [this] { return now; };
};

TEST_F(FileDiagnosticLogTest, OneStampedLinePerEventWithLineBreaksFlattened) {
  FileDiagnosticLog log((folder / "kelvovfd.log").string(), clock);
  log.Record("Started");
  log.Record("Error shown to the operator: two\r\nlines");
  ASSERT_TRUE(log.Finish(kPatienceMs));
  const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.007  ([^\r\n]*)\r\n)");
  const std::string text = Contents(folder / "kelvovfd.log");
  std::smatch match;
  std::string rest = text;
  std::vector<std::string> events;
  while (std::regex_search(rest, match, line, std::regex_constants::match_continuous)) {
    events.push_back(match[1]);
    rest = match.suffix();
  }
  EXPECT_EQ(rest, "") << text;
  EXPECT_EQ(events,
            (std::vector<std::string>{"Started", "Error shown to the operator: two  lines"}));
}

TEST_F(FileDiagnosticLogTest, AFullFileMovesAsideAndANewOneStarts) {
  const fs::path file = folder / "kelvovfd.log";
  {
    std::ofstream old(folder / "kelvovfd.log.1");
    old << "the oldest record\n";
  }
  // Both files are written where they are, not made anew: links to them see the new contents.
  fs::create_hard_link(folder / "kelvovfd.log.1", folder / "previous-link");
  {
    std::ofstream full(file, std::ios::binary);
    full << std::string(FileDiagnosticLog::kMaxBytes - 40, 'x');
  }
  fs::create_hard_link(file, folder / "current-link");
  FileDiagnosticLog log(file.string(), clock);
  log.Record("fits");  // a stamp of 23 characters, two blanks, the event and CR LF
  ASSERT_TRUE(log.WaitUntilWritten(kPatienceMs));
  const uintmax_t full = fs::file_size(file);
  EXPECT_EQ(full, FileDiagnosticLog::kMaxBytes - 40 + 31);
  log.Record("does not fit");
  ASSERT_TRUE(log.Finish(kPatienceMs));
  EXPECT_EQ(fs::file_size(folder / "kelvovfd.log.1"), full);
  EXPECT_EQ(Contents(file).size(), 39u);
  EXPECT_TRUE(Contents(file).ends_with("  does not fit\r\n"));
  EXPECT_EQ(Contents(folder / "current-link"), Contents(file));
  EXPECT_EQ(Contents(folder / "previous-link"), Contents(folder / "kelvovfd.log.1"));
}

TEST_F(FileDiagnosticLogTest, AFileThatCannotBeWrittenIsSkippedAndTriedAgainAfterAWhile) {
  // A folder in the file's place refuses every write, whoever runs the test.
  const fs::path file = folder / "kelvovfd.log";
  fs::create_directory(file);
  FileDiagnosticLog log(file.string(), clock);
  log.Record("lost");
  ASSERT_TRUE(log.WaitUntilWritten(kPatienceMs));
  fs::remove(file);
  log.Record("also lost: the log rests after a failure");
  ASSERT_TRUE(log.WaitUntilWritten(kPatienceMs));
  EXPECT_FALSE(fs::exists(file));
  now += FileDiagnosticLog::kRetryAfter;
  log.Record("kept");
  ASSERT_TRUE(log.Finish(kPatienceMs));
  EXPECT_NE(Contents(file).find("kept"), std::string::npos);
  EXPECT_EQ(Contents(file).find("lost"), std::string::npos);
}

TEST_F(FileDiagnosticLogTest, AMissingFolderCostsNothingButTheAttempt) {
  FileDiagnosticLog log((folder / "gone" / "kelvovfd.log").string(), clock);
  log.Record("nowhere");
  ASSERT_TRUE(log.Finish(kPatienceMs));
  EXPECT_FALSE(fs::exists(folder / "gone"));
}

}  // namespace
}  // namespace kelvo
