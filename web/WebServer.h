#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "log/DiagnosticLog.h"
#include "server/TillStatus.h"
#include "server/WebPageSettings.h"
#include "web/PageMailbox.h"

namespace kelvo {

// The web page's HTTP server: the listening socket and its clients, on the thread that calls
// Serve, which owns them all (one Asio context, run by that thread alone). Request heads are parsed
// by Boost.Beast with the limits of WebAnswers, which also decides the answer (and whether the
// request's Host names the page, by PageSite); PageClients decides who is admitted, who makes room,
// who waits on a spare place for the status alone, what each gets, who lingers after an error
// answer and who is cut; PageVisitors what the log says of them (a connection on a spare place
// once it is answered: refused unless it got the status). A client is never waited for: reads and
// writes are asynchronous, each client has at most one write out, and one that does not read is cut
// when its write does not end in time. Every PageClients::kLookEveryMs the time-outs, keep-alives
// and the visitors' lines are looked at.
//
// The log gets the address served ("Web page served on ADDRESS:PORT") or why it could not be
// ("Web page not served on ADDRESS:PORT: REASON"), and the visitors by their addresses alone (see
// PageVisitors), never the rows.
//
// The status and metrics answers take the till's figures from status, called on the server's
// thread: it must only copy a value (StatusBoard::Status), never wait for a device or another
// thread's work.
class WebServer {
 public:
  using StatusSource = std::function<TillStatus()>;

  WebServer(PageMailbox& mailbox, DiagnosticLog& log, StatusSource status);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Listens on the settings' address and port (an empty address: every address of the machine,
  // IPv6 and IPv4 where it can) and serves the newest rows of the mailbox until it closes; then
  // closes every connection and returns. Returns at once, the reason logged, when the address
  // cannot be taken, and without listening when the mailbox is closed already. listening, when
  // given, runs with the port taken (port 0 takes a free one).
  void Serve(const WebPageSettings& settings,
             const std::function<void(uint16_t port)>& listening = nullptr);

 private:
  class Serving;
  std::unique_ptr<Serving> serving_;
};

}  // namespace kelvo
