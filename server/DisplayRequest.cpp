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

TwoRows RequestedRows(const DisplayRequest& request, bool centreRow1, bool centreRow2) {
  auto field = [&request](int32_t n) { return RequestField(request.text, n); };
  if (request.code == kShowLabelValueRows) {
    return {TwoRows::Layout::kLabelValues, LabelValueRow(field(1), field(2)),
            LabelValueRow(field(3), field(4))};
  }
  return {TwoRows::Layout::kTexts, TextRow(field(1), centreRow1), TextRow(field(2), centreRow2)};
}

}  // namespace kelvo
