// vfd-sim: a virtual customer display in the terminal. See kVfdSimUsage for what it does.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/KelvoError.h"
#include "platform/posix/PseudoTerminal.h"
#include "platform/posix/TerminalSettings.h"
#include "platform/posix/UniqueFd.h"
#include "tools/vfd-sim/CommandLine.h"
#include "tools/vfd-sim/LiveView.h"
#include "tools/virtual-display/VirtualDisplay.h"

namespace kelvo {
namespace {

// How long the live view waits for bytes before it looks at Ctrl-C again, and how long it waits
// before it opens a device again or reads on after the writer went away.
constexpr int kPollMs = 200;
constexpr int kRetryMs = 250;

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
}

void Pause(int milliseconds) { poll(nullptr, 0, milliseconds); }

std::vector<std::string> TakeLogLines(VirtualDisplay& display) {
  std::vector<std::string> lines;
  for (const auto& entry : display.TakeLog()) {
    lines.push_back(VirtualDisplay::Describe(entry, display.Table()));
  }
  return lines;
}

int Decode(const VfdSimOptions& options) {
  UniqueFd file;
  int fd = STDIN_FILENO;
  if (options.decodeFile != "-") {
    file.Reset(open(options.decodeFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) {
      std::fprintf(stderr, "vfd-sim: cannot open %s: %s\n", options.decodeFile.c_str(),
                   std::strerror(errno));
      return 1;
    }
    fd = file.Get();
  }
  VirtualDisplay display(options.commandSet, options.table);
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::fprintf(stderr, "vfd-sim: cannot read %s: %s\n", options.decodeFile.c_str(),
                   std::strerror(errno));
      return 1;
    }
    if (n == 0) break;
    display.Feed(std::string_view(buffer.data(), static_cast<size_t>(n)));
    if (options.log) {
      for (const std::string& line : TakeLogLines(display))
        std::fprintf(stderr, "%s\n", line.c_str());
    }
  }
  std::printf("%s\n%s\n", display.Row(1).c_str(), display.Row(2).c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

const char* ModeName(VirtualDisplay::Mode mode) {
  switch (mode) {
    case VirtualDisplay::Mode::kOverwrite:
      return "overwrite";
    case VirtualDisplay::Mode::kHorizontalScroll:
      return "scroll";
    case VirtualDisplay::Mode::kVerticalScroll:
      return "vertical scroll";
  }
  return "overwrite";
}

std::string Status(const VirtualDisplay& display, const std::string& source) {
  return "row " + std::to_string(display.CursorRow()) + " column " +
         std::to_string(display.CursorColumn()) + ", " + ModeName(display.CurrentMode()) + ", " +
         std::to_string(display.Counts().bytes) + " bytes, " +
         std::to_string(display.Counts().unknown) + " unknown; " + source;
}

// The device, and whether it is a terminal (a serial port or pseudo-terminal), which has to be told
// now: once its other side has gone it no longer answers as one.
UniqueFd OpenDevice(const std::string& path, bool& isTerminal) {
  UniqueFd device(open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  isTerminal = device.Valid() && isatty(device.Get());
  if (isTerminal) SetRawSerialMode(device.Get());
  return device;
}

// A symbolic link to the view's pseudo-terminal for as long as the view runs; a link left from an
// earlier run is replaced.
class SymbolicLink {
 public:
  SymbolicLink(const std::string& target, const std::string& path) : path_(path) {
    unlink(path_.c_str());
    if (symlink(target.c_str(), path_.c_str()) != 0) {
      throw KelvoError("cannot make the link " + path_ + ": " + std::strerror(errno));
    }
  }
  ~SymbolicLink() { unlink(path_.c_str()); }
  SymbolicLink(const SymbolicLink&) = delete;
  SymbolicLink& operator=(const SymbolicLink&) = delete;

 private:
  std::string path_;
};

// Reads the pseudo-terminal, or the device (opened again whenever it goes away), and redraws the
// display after every read until a stop signal arrives.
int Live(const VfdSimOptions& options) {
  std::optional<PseudoTerminal> pty;
  std::optional<SymbolicLink> link;
  if (options.device.empty()) {
    pty.emplace();
    if (!options.link.empty()) link.emplace(pty->Path(), options.link);
    std::printf("vfd-sim: pseudo-terminal %s\n", pty->Path().c_str());
    std::fflush(stdout);
  }
  InstallStopHandlers();
  QuietTerminal quiet(STDIN_FILENO);
  LiveView view(stdout, isatty(STDOUT_FILENO) != 0);
  VirtualDisplay display(options.commandSet, options.table);
  UniqueFd device;
  bool deviceIsTerminal = false;
  std::string source = pty ? "on " + pty->Path() : "";
  bool redraw = true;
  std::vector<char> buffer(4096);

  while (!stopRequested) {
    if (!pty && !device.Valid()) {
      device = OpenDevice(options.device, deviceIsTerminal);
      const std::string now = (device.Valid() ? "reading " : "waiting for ") + options.device;
      redraw = redraw || now != source;
      source = now;
    }
    if (redraw) {
      view.Draw(options.log ? TakeLogLines(display) : std::vector<std::string>(), display,
                Status(display, source));
      redraw = false;
    }
    const int fd = pty ? pty->ReadFd() : device.Get();
    if (fd < 0) {
      Pause(kRetryMs);
      continue;
    }
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, kPollMs) <= 0) continue;
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n > 0) {
      display.Feed(std::string_view(buffer.data(), static_cast<size_t>(n)));
      redraw = true;
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      // The writer has gone (end of file, or EIO from a terminal whose other side closed). A
      // terminal device is opened again once it is back; a pipe or file is read on, as a new
      // writer of a pipe continues the same stream.
      if (deviceIsTerminal) device.Reset();
      Pause(kRetryMs);
    }
  }
  view.Draw(options.log ? TakeLogLines(display) : std::vector<std::string>(), display,
            Status(display, source));
  return 0;
}

int Run(const std::vector<std::string>& args) {
  std::string error;
  const std::optional<VfdSimOptions> options = ParseVfdSimCommandLine(args, error);
  if (!options) {
    std::fprintf(stderr, "vfd-sim: %s\n%s", error.c_str(), kVfdSimUsage);
    return 2;
  }
  switch (options->mode) {
    case VfdSimOptions::Mode::kHelp:
      std::fputs(kVfdSimUsage, stdout);
      return 0;
    case VfdSimOptions::Mode::kDecode:
      return Decode(*options);
    case VfdSimOptions::Mode::kLive:
      break;
  }
  try {
    return Live(*options);
  } catch (const KelvoError& e) {
    std::fprintf(stderr, "vfd-sim: %s\n", e.what());
    return 1;
  }
}

}  // namespace
}  // namespace kelvo

int main(int argc, char** argv) {
  return kelvo::Run(std::vector<std::string>(argv + 1, argv + argc));
}
