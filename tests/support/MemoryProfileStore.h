#pragma once

#include <map>
#include <string>
#include <tuple>

#include "platform/ProfileStore.h"

namespace kelvo {

// Profile files kept in memory, for tests that care about the values, not the file's format.
// Names match exactly.
class MemoryProfileStore : public ProfileStore {
 public:
  std::string ReadString(const std::string& file, const std::string& section,
                         const std::string& key, const std::string& defaultValue) override {
    const auto found = values_.find({file, section, key});
    return found != values_.end() ? found->second : defaultValue;
  }
  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override {
    values_[{file, section, key}] = value;
    return true;
  }

 private:
  std::map<std::tuple<std::string, std::string, std::string>, std::string> values_;
};

}  // namespace kelvo
