#pragma once

#include <functional>

#include "rows/TwoRows.h"

namespace kelvo {

// The web page of the rows as the window's thread sees it: it is handed the rows the customer sees
// (as the mirror gets them) and never waits for the page's clients. Its clients are served on a
// thread of its own.
class CustomerPage {
 public:
  virtual ~CustomerPage() = default;

  // The rows the customer sees now; the page's clients get them next, older ones not yet sent are
  // dropped.
  virtual void Publish(const TwoRows& rows) = 0;
  // The program's end: every connection is closed and the page's thread ends, then ended runs.
  virtual void End(std::function<void()> ended) = 0;
};

}  // namespace kelvo
