#include "web/PageMailbox.h"

#include <utility>

namespace kelvo {

void PageMailbox::Put(PageRows rows) {
  std::lock_guard lock(mutex_);
  rows_ = std::move(rows);
  Wake();
}

void PageMailbox::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  Wake();
}

void PageMailbox::Attach(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
  woken_ = false;
  if (rows_ || closed_) Wake();
}

void PageMailbox::Detach() {
  std::lock_guard lock(mutex_);
  wake_ = nullptr;
}

std::optional<PageRows> PageMailbox::Take() {
  std::lock_guard lock(mutex_);
  woken_ = false;
  return std::exchange(rows_, std::nullopt);
}

bool PageMailbox::Closed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

void PageMailbox::Wake() {
  if (!wake_ || woken_) return;
  woken_ = true;
  wake_();
}

}  // namespace kelvo
