#pragma once

#include <termios.h>

namespace kelvo {

// Puts a terminal device (a serial port or a pseudo-terminal) into raw byte mode: no echo, no
// line editing, no translation of bytes either way, 8 data bits, no parity, 1 stop bit at 9600
// bits/s, modem lines ignored. False when fd is not a terminal or refuses the settings.
bool SetRawSerialMode(int fd);

// While it lives, the user's terminal on fd neither echoes keys nor collects them into lines, so
// typing cannot spoil a view drawn in place; signals such as Ctrl-C still work. Restores the
// settings it found when destroyed. Does nothing when fd is not a terminal.
class QuietTerminal {
 public:
  explicit QuietTerminal(int fd);
  ~QuietTerminal();
  QuietTerminal(const QuietTerminal&) = delete;
  QuietTerminal& operator=(const QuietTerminal&) = delete;

 private:
  int fd_;
  bool changed_ = false;
  termios saved_{};
};

}  // namespace kelvo
