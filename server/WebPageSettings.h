#pragma once

#include <cstdint>
#include <string>

namespace kelvo {

// Where the web page of the rows is served, from the section [WEBB] of the configuration file.
struct WebPageSettings {
  // The address to listen on, an IPv4 or IPv6 literal as written in the file; empty: every
  // address of the till.
  std::string address;
  uint16_t port = 0;

  bool operator==(const WebPageSettings&) const = default;
};

}  // namespace kelvo
