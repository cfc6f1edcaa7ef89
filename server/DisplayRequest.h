#pragma once

#include <cstdint>
#include <string>

#include "rows/TwoRows.h"
#include "server/RequestWire.h"

namespace kelvo {

// What the cash register program asks for, as carried by WM_COPYDATA (see RequestWire.h).
struct DisplayRequest {
  uint32_t code = 0;
  std::string text;  // a private copy; the sender's buffer is not kept
};

// Copies the request out of the sender's buffer: the bytes up to the first NUL, never more than
// cbData of them. cbData 0 or a null data pointer is the empty text.
DisplayRequest DecodeRequest(uint32_t dwData, uint32_t cbData, const void* lpData);

// The rows a request of code 1 or 2 asks for, from its fields as they are (no trimming, no
// conversion, no length limit; a missing field is empty). Code 1: rows of text, fields 1 and 2,
// centred as given, never scrolling. Code 2: label/value rows, fields 1 to 4.
TwoRows RequestedRows(const DisplayRequest& request, bool centreRow1, bool centreRow2);

}  // namespace kelvo
