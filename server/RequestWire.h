#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvo {

// What a request is on the wire, one place for the server, which decodes requests, and for
// kelvo-send, which sends them as a cash register does. The register finds the server's window by
// its class and sends it WM_COPYDATA: dwData is the request's code, lpData its text, code page 1252
// bytes whose fields are separated by the byte 0xA4 ("¤"), ended with a NUL.

// The class of the server's window, which registers look for.
constexpr wchar_t kServerWindowClass[] = L"TF_Veridazudavuravu";

enum RequestCode : uint32_t {
  kShowTwoRows = 1,         // field 1 = row 1, field 2 = row 2
  kShowLabelValueRows = 2,  // label 1, value 1, label 2, value 2
  kOpenCashDrawer = 3,      // the text is not used
};

constexpr char kFieldSeparator = '\xA4';

// The text of a request with these fields (code page 1252), as a register sends it: the fields
// joined with kFieldSeparator, then a NUL. Without fields, the NUL alone.
std::string RequestText(const std::vector<std::string>& fields);

// The n-th field (from 1) of a request's text, as it is (no trimming, no conversion); a field
// beyond the last, and any n <= 0, is empty.
std::string RequestField(const std::string& text, int32_t n);

}  // namespace kelvo
