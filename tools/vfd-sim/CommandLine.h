#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display/serial/SerialCommandSet.h"
#include "rows/CharacterTable.h"

namespace kelvo {

// What vfd-sim was asked to do.
struct VfdSimOptions {
  enum class Mode { kLive, kDecode, kHelp };
  Mode mode = Mode::kLive;
  std::string device;      // live view: read this device instead of a new pseudo-terminal
  std::string link;        // live view: a symbolic link to the new pseudo-terminal
  std::string decodeFile;  // decode: the byte file, "-" for standard input
  bool log = false;        // also print the decoded command stream
  CommandSetKind commandSet = CommandSetKind::kEpson;  // --set
  CharacterTable table = CharacterTable::k437;         // --table: the table the display starts with
};

extern const char* const kVfdSimUsage;

// The options of args (without the program name), or nothing with a reason in error.
std::optional<VfdSimOptions> ParseVfdSimCommandLine(const std::vector<std::string>& args,
                                                    std::string& error);

}  // namespace kelvo
