#include "server/DisplayRequest.h"

#include <cstring>

namespace kelvo {

DisplayRequest DecodeRequest(uint32_t dwData, uint32_t cbData, const void* lpData) {
  DisplayRequest request;
  request.code = dwData;
  if (lpData == nullptr || cbData == 0) return request;
  const char* bytes = static_cast<const char*>(lpData);
  const void* nul = std::memchr(bytes, '\0', cbData);
  const size_t length = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - bytes)
                                       : static_cast<size_t>(cbData);
  request.text.assign(bytes, length);
  return request;
}

}  // namespace kelvo
