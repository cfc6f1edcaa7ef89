#pragma once

#include "platform/WholeFileWriter.h"

namespace kelvo {

// WholeFileWriter by the file system's rename: the bytes to PATH.new, made new (a file or link
// already there under that name is removed first, never written through), then MoveFileExW over
// the file, which puts it in place in one step on the same volume.
class Win32WholeFileWriter : public WholeFileWriter {
 public:
  std::optional<std::string> WriteWhole(const std::string& path, const std::string& bytes) override;
};

}  // namespace kelvo
