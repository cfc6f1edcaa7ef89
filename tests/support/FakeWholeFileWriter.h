#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/WholeFileWriter.h"

namespace kelvo {

// Files written whole, in memory: each write is kept, in order; while failure is set, every write
// fails with it and leaves the file as it was.
class FakeWholeFileWriter : public WholeFileWriter {
 public:
  struct Shared {
    std::map<std::string, std::string> files;
    std::vector<std::string> writes;  // each write's path, done or not
    std::optional<std::string> failure;
  };

  explicit FakeWholeFileWriter(Shared& shared) : shared_(shared) {}

  std::optional<std::string> WriteWhole(const std::string& path,
                                        const std::string& bytes) override {
    shared_.writes.push_back(path);
    if (shared_.failure) return shared_.failure;
    shared_.files[path] = bytes;
    return std::nullopt;
  }

 private:
  Shared& shared_;
};

}  // namespace kelvo
