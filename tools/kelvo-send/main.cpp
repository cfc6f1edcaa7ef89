// kelvo-send: the cash register's side of the server, as a command-line tool.
//
//   kelvo-send [--repeat N [--pause MS]] CODE [FIELD ...]
//   kelvo-send [--repeat N [--pause MS]] --bytes FILE CODE
//
// Joins the fields with the byte 0xA4 (code page 1252 "¤"), ends the text with a NUL as a cash
// register does, and sends it with the code as WM_COPYDATA to the server's window: the server's
// own request encoding (server/RequestWire.h). With --bytes the file's bytes are the text exactly
// (no NUL added; an empty file sends no data at all), so a captured request can be replayed.
// --repeat sends the request N times and prints the round trip; --pause waits MS milliseconds
// between two of them, outside the round trips, as a register that sends a request now and then
// does.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/TextUtils.h"
#include "platform/win32/CodePage.h"
#include "server/RequestWire.h"
#include "tools/kelvo-send/RoundTripStats.h"

namespace {

enum ExitCode {
  kOk = 0,
  kBadArguments = 2,
  kNoServerWindow = 3,
  kNotInCodePage1252 = 4,
  kNoAnswer = 5,
  kUnexpectedAnswer = 6,
  kCannotReadFile = 7,
};

constexpr UINT kAnswerTimeoutMs = 30000;
constexpr uint64_t kMaxPauseMs = 3600000;
// Every round trip is kept for the median: 80 MB at most, which a 32-bit process can have.
constexpr uint64_t kMaxRepeat = 10000000;

int Usage(const char* problem) {
  std::fprintf(
      stderr,
      "kelvo-send: %s\n"
      "usage: kelvo-send [--repeat N [--pause MS]] CODE [FIELD ...]\n"
      "       kelvo-send [--repeat N [--pause MS]] --bytes FILE CODE\n"
      "CODE is the request code (0 to 4294967295): 1 two rows, 2 label/value rows,\n"
      "3 open the cash drawer. --repeat sends the request N times and prints the round\n"
      "trip's median, p99 and maximum; --pause waits MS milliseconds between two of them.\n",
      problem);
  return kBadArguments;
}

// A whole number from 0 to max in decimal digits alone (no sign, no blanks). A digit of another
// script, or a character that only resembles a digit, is none.
bool ParseUnsigned(const wchar_t* text, uint64_t max, uint64_t& value) {
  const std::optional<std::string> narrow = kelvo::Exactly1252FromWide(text);
  uint64_t number = 0;
  if (!narrow || !kelvo::ParseWholeNumber(*narrow, number) || number > max) return false;
  value = number;
  return true;
}

int64_t NowMicroseconds() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<int64_t>(f.QuadPart);
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<int64_t>(counter.QuadPart) * 1000000 / frequency;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  uint64_t repeat = 1;
  bool repeatGiven = false;
  uint64_t pauseMs = 0;
  bool pauseGiven = false;
  const wchar_t* bytesFile = nullptr;
  std::vector<std::wstring> positional;
  for (int i = 1; i < argc; ++i) {
    std::wstring arg = argv[i];
    if (arg == L"--repeat") {
      if (++i >= argc || !ParseUnsigned(argv[i], kMaxRepeat, repeat) || repeat == 0) {
        return Usage("--repeat needs a count from 1 to 10000000");
      }
      repeatGiven = true;
    } else if (arg == L"--pause") {
      if (++i >= argc || !ParseUnsigned(argv[i], kMaxPauseMs, pauseMs)) {
        return Usage("--pause needs milliseconds from 0 to 3600000");
      }
      pauseGiven = true;
    } else if (arg == L"--bytes") {
      if (++i >= argc) return Usage("--bytes needs a file");
      bytesFile = argv[i];
    } else if (arg == L"--") {
      positional.insert(positional.end(), argv + i + 1, argv + argc);
      break;
    } else if (arg.size() > 2 && arg.compare(0, 2, L"--") == 0) {
      return Usage("unknown option");
    } else {
      positional.push_back(arg);
    }
  }
  if (pauseGiven && !repeatGiven) return Usage("--pause goes with --repeat");
  if (positional.empty()) return Usage("no request code");
  uint64_t code = 0;
  if (!ParseUnsigned(positional[0].c_str(), 0xFFFFFFFFu, code)) {
    return Usage("the request code must be a number from 0 to 4294967295");
  }
  if (bytesFile != nullptr && positional.size() > 1) {
    return Usage("--bytes takes the whole text from the file: give no fields");
  }

  std::string text;
  if (bytesFile != nullptr) {
    std::ifstream file(bytesFile, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "kelvo-send: cannot read %ls\n", bytesFile);
      return kCannotReadFile;
    }
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } else {
    // No best-fit substitutes: a request must not silently show something else.
    std::vector<std::string> fields;
    for (size_t i = 1; i < positional.size(); ++i) {
      std::optional<std::string> field = kelvo::Exactly1252FromWide(positional[i]);
      if (!field) {
        std::fprintf(stderr,
                     "kelvo-send: field %u has a character that code page 1252 cannot carry\n",
                     static_cast<unsigned>(i));
        return kNotInCodePage1252;
      }
      fields.push_back(std::move(*field));
    }
    text = kelvo::RequestText(fields);
  }

  // Room for every round trip before the first request is sent.
  std::vector<int64_t> roundTrips;
  roundTrips.reserve(static_cast<size_t>(repeat));

  HWND server = FindWindowW(kelvo::kServerWindowClass, nullptr);
  if (server == nullptr) {
    std::fprintf(stderr, "kelvo-send: no server window (class %ls) is running\n",
                 kelvo::kServerWindowClass);
    return kNoServerWindow;
  }

  COPYDATASTRUCT request{};
  request.dwData = static_cast<ULONG_PTR>(code);
  request.cbData = static_cast<DWORD>(text.size());
  request.lpData = text.empty() ? nullptr : text.data();

  for (uint64_t n = 0; n < repeat; ++n) {
    if (n > 0 && pauseMs > 0) Sleep(static_cast<DWORD>(pauseMs));
    DWORD_PTR answer = 0;
    const int64_t start = NowMicroseconds();
    LRESULT sent = SendMessageTimeoutW(server, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request),
                                       SMTO_NORMAL, kAnswerTimeoutMs, &answer);
    roundTrips.push_back(NowMicroseconds() - start);
    if (sent == 0) {
      std::fprintf(stderr, "kelvo-send: the server did not answer request %llu within %u ms\n",
                   static_cast<unsigned long long>(n + 1), kAnswerTimeoutMs);
      return kNoAnswer;
    }
    if (answer != 0) {
      std::fprintf(stderr, "kelvo-send: the server answered %lu instead of 0\n",
                   static_cast<unsigned long>(answer));
      return kUnexpectedAnswer;
    }
  }
  if (repeat > 1) {
    kelvo::RoundTripStats stats = kelvo::SummariseRoundTrips(std::move(roundTrips));
    std::printf("%llu requests: median %lld us, p99 %lld us, max %lld us\n",
                static_cast<unsigned long long>(repeat), static_cast<long long>(stats.medianUs),
                static_cast<long long>(stats.p99Us), static_cast<long long>(stats.maxUs));
  }
  return kOk;
}
