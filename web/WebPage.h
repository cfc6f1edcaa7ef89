#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/BackgroundWork.h"
#include "platform/DiagnosticLog.h"
#include "server/CustomerPage.h"
#include "server/WebPageSettings.h"
#include "web/PageMailbox.h"

namespace kelvo {

// The web page of the rows, on the window's thread: it starts the page's server on its own thread
// (a BackgroundWork whose one job serves until the end; the server, its sockets and its clients are
// made, used and let go of there) and hands it the newest rows as values, through a mailbox, never
// waiting for it or its clients. Without settings nothing listens, and the rows go nowhere.
class WebPage : public CustomerPage {
 public:
  // work's devices are not used: the server is made by its job, on its thread.
  WebPage(BackgroundWork& work, DiagnosticLog& log) : work_(work), log_(log) {}
  // Tells the server to end, should the program go without its end (an error at start-up), so that
  // the thread's end is not waited for in vain.
  ~WebPage() override { mailbox_->Close(); }
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  // Starts serving with the settings, when there are any. A thread that cannot be started is
  // logged, and the program goes on without the page.
  void Start(const std::optional<WebPageSettings>& settings);

  void Publish(const TwoRows& rows) override;
  void End(std::function<void()> ended) override;
  std::string Busy() override { return work_.Busy(); }

 private:
  BackgroundWork& work_;
  DiagnosticLog& log_;
  std::shared_ptr<PageMailbox> mailbox_ = std::make_shared<PageMailbox>();
  bool serving_ = false;
};

}  // namespace kelvo
