#pragma once

#include <optional>
#include <string>

namespace kelvo {

// Writes a file whole, for readers that may read it at any moment (a monitoring agent's text-file
// collector): the bytes go to a file beside it, in the same folder, named path + ".new", which is
// then put in the file's place in one step, so that a reader finds the old text or the new one,
// never a part of either. Owned and called by one thread.
class WholeFileWriter {
 public:
  virtual ~WholeFileWriter() = default;

  // Replaces the file at path (code page 1252) with bytes. None when done; otherwise what failed
  // and why, with the system's error ("Writing C:\Till\kelvovfd.prom.new: Error 5: Access is
  // denied."): the file is then as it was, and no ".new" file is left behind where it could be
  // removed.
  virtual std::optional<std::string> WriteWhole(const std::string& path,
                                                const std::string& bytes) = 0;
};

}  // namespace kelvo
