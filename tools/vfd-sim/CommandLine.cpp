/*
 * Turns vfd-sim's arguments into a VfdSimOptions value, or into nothing with an error text, and
 * holds the usage text shown for --help or after an error. Arguments are read left to right:
 * --help returns at once, while the other options fill their fields as they come. How --device,
 * --decode and --link may combine is checked only after every argument has been read, so their
 * order on the command line does not matter. The mode stays live unless --decode was given.
 */
#include "tools/vfd-sim/CommandLine.h"

namespace kelvo {

const char* const kVfdSimUsage =
    "usage: vfd-sim [--set SET] [--table TABLE] [--log] [--device PATH | --link PATH]\n"
    "       vfd-sim [--set SET] [--table TABLE] [--log] --decode FILE|-\n"
    "\n"
    "A virtual customer display with two rows of 20 characters.\n"
    "\n"
    "Without --decode the rows are shown live in the terminal as bytes arrive, from a new\n"
    "pseudo-terminal whose path is printed first, or from the serial device or pseudo-terminal\n"
    "PATH, which is opened again whenever its writer goes away. Ctrl-C ends the view.\n"
    "\n"
    "  --device PATH  read PATH instead of creating a pseudo-terminal\n"
    "  --link PATH    make PATH a symbolic link to the new pseudo-terminal while the view runs\n"
    "                 (for example a Wine prefix's dosdevices/com1)\n"
    "  --decode FILE  read all bytes of FILE (- for standard input) and print the two rows\n"
    "                 as two lines of 20 characters (UTF-8)\n"
    "  --set SET      the command set it speaks: epson (the default), cd5220, lc (Logic\n"
    "                 Controls) or aedex\n"
    "  --table TABLE  the character table it starts with: 437 (the default), 850, 858 or 865\n"
    "                 (an Epson display changes it when told with ESC t n)\n"
    "  --log          also print the decoded command stream (to standard error with --decode,\n"
    "                 so that standard output holds only the rows)\n"
    "  --help         show this text\n";

namespace {

// Names must match exactly, so "Epson" or "EPSON" gives nothing and the caller reports the --set
// error.
std::optional<CommandSetKind> CommandSetNamed(const std::string& name) {
  if (name == "epson") return CommandSetKind::kEpson;
  if (name == "cd5220") return CommandSetKind::kCd5220;
  if (name == "lc") return CommandSetKind::kLogicControls;
  if (name == "aedex") return CommandSetKind::kAedex;
  return std::nullopt;
}

}  // namespace

std::optional<VfdSimOptions> ParseVfdSimCommandLine(const std::vector<std::string>& args,
                                                    std::string& error) {
  VfdSimOptions options;
  bool haveDevice = false;
  bool haveDecode = false;
  bool haveLink = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help ends parsing on the spot, so later arguments are never checked: "--help --bogus" shows
    // help. "--bogus --help" fails instead, because --bogus is reached first.
    if (arg == "--help" || arg == "-h") {
      options.mode = VfdSimOptions::Mode::kHelp;
      return options;
    }
    if (arg == "--log") {
      options.log = true;
    } else if (arg == "--set" || arg == "--table") {
      // A missing value becomes the empty string, and the lookup below then decides. For --set
      // that fails with the option's own message rather than "needs a value". Giving --set or
      // --table twice is allowed, and the last value wins.
      const std::string value = i + 1 < args.size() ? args[++i] : "";
      if (arg == "--set") {
        const std::optional<CommandSetKind> set = CommandSetNamed(value);
        if (!set) {
          error = "--set needs epson, cd5220, lc or aedex";
          return std::nullopt;
        }
        options.commandSet = *set;
      } else {
        const std::optional<CharacterTable> table = CharacterTableOf(value);
        if (!table) {
          error = "--table needs 437, 850, 858 or 865";
          return std::nullopt;
        }
        options.table = *table;
      }
    } else if (arg == "--device" || arg == "--decode" || arg == "--link") {
      // Unlike --set and --table, these three need a present, non-empty value and may each appear
      // only once.
      if (i + 1 == args.size() || args[i + 1].empty()) {
        error = arg + " needs a value";
        return std::nullopt;
      }
      // seen refers to this option's own flag, so one duplicate check and one update serve all
      // three options.
      bool& seen = arg == "--device" ? haveDevice : arg == "--decode" ? haveDecode : haveLink;
      if (seen) {
        error = arg + " given twice";
        return std::nullopt;
      }
      seen = true;
      (arg == "--device"   ? options.device
       : arg == "--decode" ? options.decodeFile
                           : options.link) = args[++i];
    } else {
      error = "unknown argument: " + arg;
      return std::nullopt;
    }
  }
  // Checked after the loop, so "--decode f --device d" fails just as the other order does.
  if (haveDevice && haveDecode) {
    error = "--device and --decode cannot be used together";
    return std::nullopt;
  }
  // --link points at the pseudo-terminal that the live view creates itself, so it has nothing to
  // name when a device is read or a file is decoded.
  if (haveLink && (haveDevice || haveDecode)) {
    error = "--link goes only with the view's own pseudo-terminal";
    return std::nullopt;
  }
  // Only decode is set here; help has already returned, and kLive is the default.
  if (haveDecode) options.mode = VfdSimOptions::Mode::kDecode;
  return options;
}

}  // namespace kelvo
