#include "log/FileDiagnosticLog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <latch>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "log/LogEvents.h"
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

// The events of a log's lines, in order; text that is not a whole stamped line fails the test.
std::vector<std::string> EventsIn(const std::string& text) {
  static const std::regex kStamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  )");
  constexpr size_t kStampSize = 25;
  std::vector<std::string> events;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos || end < at + kStampSize ||
        !std::regex_match(text.substr(at, kStampSize), kStamp) ||
        text.find_first_of("\r\n", at) != end) {
      ADD_FAILURE() << "not a whole line: " << text.substr(at, 80);
      break;
    }
    events.push_back(text.substr(at + kStampSize, end - at - kStampSize));
    at = end + 2;
  }
  return events;
}

// The events numbered from 0 that were recorded past a full queue, as the file tells of them:
// each one either there, in order, or counted by the word of those dropped, in its place.
struct Accounted {
  size_t kept = 0;   // events in the file
  size_t notes = 0;  // words of dropped events
  size_t end = 0;    // the index in the file after the last of the recorded events
};
Accounted Account(const std::vector<std::string>& events, size_t recorded,
                  const std::function<std::string(size_t)>& event) {
  static const std::regex kNote(R"((\d+) events? not logged: the log file could not keep up)");
  Accounted accounted;
  size_t next = 0;
  for (; accounted.end < events.size() && next < recorded; ++accounted.end) {
    const std::string& line = events[accounted.end];
    std::smatch note;
    if (line == event(next)) {
      ++next;
      ++accounted.kept;
    } else if (std::regex_match(line, note, kNote) && std::stoul(note[1]) > 0) {
      next += std::stoul(note[1]);
      ++accounted.notes;
    } else {
      ADD_FAILURE() << "in the place of event " << next << ": " << line.substr(0, 80);
      break;
    }
  }
  EXPECT_EQ(next, recorded);
  return accounted;
}

void MakeFifo(const fs::path& path) {
  if (mkfifo(path.c_str(), 0600) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot make " + path.string());
  }
}

// The reading end of a FIFO that a log writes to. Until it is made, the log's writer waits in its
// open, as it would on a share that has gone away. Once made, it reads everything written, on a
// thread of its own so that the writer never waits for a full pipe.
class FifoReader {
 public:
  explicit FifoReader(const fs::path& fifo)
      // Without O_NONBLOCK, the open would wait for a writer that may not have got to its open.
      : readEnd_(open(fifo.c_str(), O_RDONLY | O_NONBLOCK)),
        // The log's writer closes the FIFO after each batch; a writing end of the test's own keeps
        // that from reading as the end.
        holdOpen_(open(fifo.c_str(), O_WRONLY)) {
    if (readEnd_ < 0 || holdOpen_ < 0) {
      throw std::system_error(errno, std::generic_category(), "cannot open " + fifo.string());
    }
    fcntl(readEnd_, F_SETFL, fcntl(readEnd_, F_GETFL) & ~O_NONBLOCK);
    reader_ = std::thread([this] { Read(); });
  }
  ~FifoReader() {
    AllWritten();
    close(readEnd_);
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // Whether what was read comes to hold piece (within the patience).
  bool WaitFor(const std::string& piece) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(kPatienceMs),
                      [&] { return ended_ || text_.find(piece) != std::string::npos; });
    return text_.find(piece) != std::string::npos;
  }

  // Everything written; only once the log's writer has closed the FIFO for good.
  std::string AllWritten() {
    if (holdOpen_ >= 0) close(holdOpen_);
    holdOpen_ = -1;
    if (reader_.joinable()) reader_.join();
    return text_;
  }

 private:
  void Read() {
    char buffer[4096];
    for (;;) {
      const ssize_t count = read(readEnd_, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      std::lock_guard lock(mutex_);
      if (count <= 0) {
        ended_ = true;
        changed_.notify_all();
        return;
      }
      text_.append(buffer, static_cast<size_t>(count));
      changed_.notify_all();
    }
  }

  int readEnd_;
  int holdOpen_;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string text_;
  bool ended_ = false;
};

size_t ThreadsOfThisProcess() {
  return static_cast<size_t>(
      std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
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

TEST_F(FileDiagnosticLogTest, AFileThatBlocksNeverHoldsUpRecordingAndWhatDidNotFitIsCounted) {
  // More than the writer's first batch (at most a full queue) and a full queue after it.
  constexpr size_t kRecorded = 3 * FileDiagnosticLog::kMaxWaitingLines;
  struct Case {
    const char* name;
    bool endWhileBlocked;  // the last event comes while the file blocks, else after it is back
  };
  for (const Case& test : {Case{"end while blocked", true}, Case{"end after", false}}) {
    SCOPED_TRACE(test.name);
    const fs::path fifo = folder / test.name;
    MakeFifo(fifo);
    FileDiagnosticLog log(fifo.string(), clock);
    // The first line holds the writer in the FIFO's open: these calls return only if recording
    // never waits for the file.
    for (size_t i = 0; i < kRecorded; ++i) log.Record("event " + std::to_string(i));
    if (test.endWhileBlocked) {
      log.RecordLast(Ended());
      log.Record("too late");
    }
    FifoReader reader(fifo);
    if (!test.endWhileBlocked) {
      ASSERT_TRUE(log.WaitUntilWritten(kPatienceMs));
      log.Record("back");
      log.RecordLast(Ended());
      log.Record("too late");
    }
    ASSERT_TRUE(log.Finish(kPatienceMs));
    const std::vector<std::string> events = EventsIn(reader.AllWritten());

    const Accounted accounted =
        Account(events, kRecorded, [](size_t i) { return "event " + std::to_string(i); });
    // What reached the file is the writer's first batch and the queue behind it, each at most
    // full, and at least the one full queue.
    EXPECT_GE(accounted.kept, FileDiagnosticLog::kMaxWaitingLines);
    EXPECT_LE(accounted.kept, 2 * FileDiagnosticLog::kMaxWaitingLines);
    EXPECT_GE(accounted.notes, 1u);
    std::vector<std::string> after;
    if (!test.endWhileBlocked) after.push_back("back");
    after.push_back("Ended");
    EXPECT_EQ(std::vector<std::string>(events.begin() + static_cast<ptrdiff_t>(accounted.end),
                                       events.end()),
              after);
  }
}

TEST_F(FileDiagnosticLogTest, AFileFillsUpAgainWithinOneBatch) {
  // The writer takes its first batch to a full file and waits in the copy to `<name>.1`, a FIFO
  // nobody reads yet, while the queue fills up behind it. Lines are so long that fewer than half
  // the queue fill a file: whichever of the two batches is the larger fills the file anew more
  // than once.
  constexpr size_t kLineSize = 4000;  // a stamp of 23 characters, two blanks, the event and CR LF
  static_assert(FileDiagnosticLog::kMaxBytes / kLineSize < FileDiagnosticLog::kMaxWaitingLines / 2);
  constexpr size_t kRecorded = 3 * FileDiagnosticLog::kMaxWaitingLines;
  const auto event = [](size_t number) {
    std::string text = "event " + std::to_string(number);
    text.resize(kLineSize - 27, '.');
    return text;
  };
  const fs::path file = folder / "kelvovfd.log";
  const std::string filled(FileDiagnosticLog::kMaxBytes - 10, 'x');
  {
    std::ofstream full(file, std::ios::binary);
    full << filled;
  }
  MakeFifo(folder / "kelvovfd.log.1");
  FileDiagnosticLog log(file.string(), clock);
  for (size_t i = 0; i < kRecorded; ++i) log.Record(event(i));
  FifoReader previous(folder / "kelvovfd.log.1");
  ASSERT_TRUE(log.Finish(kPatienceMs));

  EXPECT_LE(fs::file_size(file), FileDiagnosticLog::kMaxBytes);
  // Each copy to `<name>.1` holds what the file held, which started anew after the copy before:
  // the copies and the file hold every line kept, once, in order.
  const std::string copies = previous.AllWritten();
  ASSERT_TRUE(copies.starts_with(filled));
  std::vector<std::string> events = EventsIn(copies.substr(filled.size()));
  const std::vector<std::string> current = EventsIn(Contents(file));
  events.insert(events.end(), current.begin(), current.end());
  const Accounted accounted = Account(events, kRecorded, event);
  EXPECT_EQ(accounted.end, events.size());
  // Each file was filled before it moved aside (the words of dropped events are short enough to
  // fit beside its lines): the last one holds the lines left over.
  constexpr size_t kPerFile = FileDiagnosticLog::kMaxBytes / kLineSize;
  EXPECT_EQ(static_cast<size_t>(
                std::count_if(current.begin(), current.end(),
                              [](const std::string& line) { return line.starts_with("event "); })),
            (accounted.kept - 1) % kPerFile + 1);
}

TEST_F(FileDiagnosticLogTest, EventsFromSeveralThreadsArriveWholeAndEachThreadsInOrder) {
  constexpr size_t kThreads = 4;
  constexpr size_t kEach = 200;
  static_assert(kThreads * kEach <= FileDiagnosticLog::kMaxWaitingLines, "none may be dropped");
  const auto event = [](size_t thread, size_t number) {
    return "thread " + std::to_string(thread) + " event " + std::to_string(number) + " " +
           std::string(80, static_cast<char>('a' + thread));
  };
  const fs::path file = folder / "kelvovfd.log";
  FileDiagnosticLog log(file.string(), clock);
  {
    std::latch start(kThreads);
    std::vector<std::jthread> threads;
    for (size_t thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([&, thread] {
        start.arrive_and_wait();
        for (size_t number = 0; number < kEach; ++number) log.Record(event(thread, number));
      });
    }
  }
  ASSERT_TRUE(log.Finish(kPatienceMs));

  std::vector<size_t> next(kThreads, 0);
  for (const std::string& line : EventsIn(Contents(file))) {
    const size_t thread = static_cast<size_t>(line[7] - '0');
    ASSERT_LT(thread, kThreads) << line;
    EXPECT_EQ(line, event(thread, next[thread]++));
  }
  EXPECT_EQ(next, std::vector<size_t>(kThreads, kEach));
}

TEST_F(FileDiagnosticLogTest, AWriterStuckInTheFileIsNotWaitedForLongAndKeepsWhatItUses) {
  const size_t threadsBefore = ThreadsOfThisProcess();
  const fs::path fifo = folder / "nobody-reads";
  MakeFifo(fifo);
  {
    FileDiagnosticLog log(fifo.string(), clock);
    log.Record("held");
    EXPECT_FALSE(log.Finish(10));
    log.Record("after Finish");
  }  // the destructor gives up on the writer too

  // The share comes back: the abandoned writer writes what it held and ends.
  FifoReader reader(fifo);
  ASSERT_TRUE(reader.WaitFor("held\r\n"));
  EXPECT_EQ(EventsIn(reader.AllWritten()), std::vector<std::string>{"held"});
  // Its thread ends, leaving nothing behind when the process ends.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (ThreadsOfThisProcess() > threadsBefore && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_EQ(ThreadsOfThisProcess(), threadsBefore);
}

}  // namespace
}  // namespace kelvo
