#pragma once

#include <functional>
#include <mutex>
#include <optional>

#include "web/PageRows.h"

namespace kelvo {

// Where the window's thread leaves the newest rows for the web page's thread, and the word to end.
// Rows left while older ones wait replace them. Nothing here waits for a client: Put and Close
// take the lock only to store a value and hand the news on.
class PageMailbox {
 public:
  // The window's thread.
  void Put(PageRows rows);
  void Close();

  // The serving thread. wake tells it that something came: it runs on the thread that put it
  // there, under the mailbox's lock, so it must only pass the news on (post to the serving
  // thread's queue); it runs once until the next Take, at once when something waits already.
  // Detach before whatever wake refers to goes.
  void Attach(std::function<void()> wake);
  void Detach();
  // The newest rows not taken yet, if any.
  std::optional<PageRows> Take();
  bool Closed();

 private:
  void Wake();  // under the lock

  std::mutex mutex_;
  std::optional<PageRows> rows_;
  bool closed_ = false;
  std::function<void()> wake_;
  bool woken_ = false;  // wake has run and nothing has been taken since
};

}  // namespace kelvo
