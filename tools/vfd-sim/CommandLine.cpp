#include "tools/vfd-sim/CommandLine.h"

namespace kelvo {

const char* const kVfdSimUsage =
    "usage: vfd-sim [--log] [--device PATH | --link PATH]\n"
    "       vfd-sim [--log] --decode FILE|-\n"
    "\n"
    "A virtual Epson customer display with two rows of 20 characters.\n"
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
    "  --log          also print the decoded command stream (to standard error with --decode,\n"
    "                 so that standard output holds only the rows)\n"
    "  --help         show this text\n";

std::optional<VfdSimOptions> ParseVfdSimCommandLine(const std::vector<std::string>& args,
                                                    std::string& error) {
  VfdSimOptions options;
  bool haveDevice = false;
  bool haveDecode = false;
  bool haveLink = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.mode = VfdSimOptions::Mode::kHelp;
      return options;
    }
    if (arg == "--log") {
      options.log = true;
    } else if (arg == "--device" || arg == "--decode" || arg == "--link") {
      if (i + 1 == args.size() || args[i + 1].empty()) {
        error = arg + " needs a value";
        return std::nullopt;
      }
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
  if (haveDevice && haveDecode) {
    error = "--device and --decode cannot be used together";
    return std::nullopt;
  }
  if (haveLink && (haveDevice || haveDecode)) {
    error = "--link goes only with the view's own pseudo-terminal";
    return std::nullopt;
  }
  if (haveDecode) options.mode = VfdSimOptions::Mode::kDecode;
  return options;
}

}  // namespace kelvo
