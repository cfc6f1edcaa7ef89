#include "web/WebServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <map>
#include <optional>
#include <utility>

#include "log/LogEvents.h"
#include "server/MetricsText.h"
#include "web/PageClients.h"
#include "web/PageSite.h"
#include "web/PageVisitors.h"
#include "web/ServerSockets.h"
#include "web/ServingLoop.h"
#include "web/StatusAnswer.h"
#include "web/WebAnswers.h"

namespace kelvo {

namespace net = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;
using net::ip::tcp;

class WebServer::Serving {
 public:
  Serving(PageMailbox& mailbox, DiagnosticLog& log, StatusSource status)
      : mailbox_(mailbox), log_(log), status_(std::move(status)) {}
  ~Serving();

  void Serve(const WebPageSettings& settings, const std::function<void(uint16_t port)>& listening);

 private:
  struct Connection;
  using ConnectionPointer = std::shared_ptr<Connection>;

  bool Listen(const WebPageSettings& settings);
  void Admit(tcp::socket socket);
  void ReadRequest(const ConnectionPointer& connection);
  void Answer(const ConnectionPointer& connection, PageAnswer answer, bool headOnly = false);
  void Write(const ConnectionPointer& connection, std::string text);
  void Offer(const ConnectionPointer& connection);
  void Discard(const ConnectionPointer& connection);
  // Counts the visit of a spare place's connection, once: refused, or answered the status.
  void SettleVisit(Connection& connection, bool refused, uint64_t now);
  // By value: the connection may be the map's last reference to it.
  void Drop(ConnectionPointer connection);
  void Close(const std::optional<PageClients::ClientId>& id);
  void Look(uint64_t now);
  void MailArrived();
  void Stop();
  static uint64_t Now() { return ServingLoop::Now(); }

  PageMailbox& mailbox_;
  DiagnosticLog& log_;
  const StatusSource status_;
  ServingLoop loop_{PageClients::kLookEveryMs,
                    [this](tcp::socket socket) { Admit(std::move(socket)); },
                    [this](uint64_t now) { Look(now); }};
  PageClients clients_;
  PageVisitors visitors_{log_};
  PageSite site_;
  std::map<PageClients::ClientId, ConnectionPointer> connections_;
};

struct WebServer::Serving::Connection : ServedConnection {
  using ServedConnection::ServedConnection;

  PageClients::ClientId id = 0;
  net::ip::address arrivedOn;  // the till's address the client connected to
  std::string address;         // the client's, as the log names it
  bool visitPending = false;   // on a spare place: its visit is logged once answered or closed
  boost::beast::flat_buffer buffer;
  PageRequestParser parser;
  std::string out;  // the write out
  bool following = false;
  bool lingering = false;  // answered with an error: once it is sent, only reads until closed
};

WebServer::WebServer(PageMailbox& mailbox, DiagnosticLog& log, StatusSource status)
    : serving_(std::make_unique<Serving>(mailbox, log, std::move(status))) {}

WebServer::~WebServer() = default;

void WebServer::Serve(const WebPageSettings& settings,
                      const std::function<void(uint16_t port)>& listening) {
  serving_->Serve(settings, listening);
}

WebServer::Serving::~Serving() {
  Stop();
  mailbox_.Detach();
}

void WebServer::Serving::Serve(const WebPageSettings& settings,
                               const std::function<void(uint16_t port)>& listening) {
  if (mailbox_.Closed() || !Listen(settings)) return;
  if (listening) {
    error_code error;
    listening(loop_.Acceptor().local_endpoint(error).port());
  }
  mailbox_.Attach([this] { net::post(loop_.Context(), [this] { MailArrived(); }); });
  if (const std::optional<std::string> failure = loop_.Run()) {
    log_.RecordChange(WebPageNoLongerServed(*failure));
  }
  mailbox_.Detach();
  Stop();
}

bool WebServer::Serving::Listen(const WebPageSettings& settings) {
  if (const std::optional<ListenFailure> failure =
          kelvo::Listen(loop_.Acceptor(), settings.address, settings.port)) {
    log_.RecordChange(WebPageNotServedOn(failure->where, failure->why));
    return false;
  }
  site_ = SiteOf(loop_.Acceptor());
  error_code error;
  log_.RecordChange(WebPageServed(EndpointText(loop_.Acceptor().local_endpoint(error))));
  return true;
}

void WebServer::Serving::Admit(tcp::socket socket) {
  const uint64_t now = Now();
  error_code error;
  const tcp::endpoint peer = socket.remote_endpoint(error);
  auto connection = std::make_shared<Connection>(std::move(socket));
  // A peer whose address cannot be had (gone already) counts with the others of its kind as the
  // unspecified address.
  connection->address =
      error ? std::string("an unknown address") : PlainAddress(peer.address()).to_string();
  const PageClients::Admission admission =
      clients_.Admit(error ? net::ip::address() : peer.address(), now);
  connection->arrivedOn = connection->socket.local_endpoint(error).address();
  Close(admission.closed);
  if (admission.spare) {
    connection->visitPending = true;
  } else {
    visitors_.Connected(connection->address, admission.refused, now);
  }
  connection->id = admission.client;
  connections_[admission.client] = connection;
  if (admission.refused) {
    connection->lingering = true;
    return Write(connection, ResponseText(PageAnswer::kUnavailable, clients_.Rows()));
  }
  ReadRequest(connection);
}

void WebServer::Serving::ReadRequest(const ConnectionPointer& connection) {
  LimitRequest(connection->parser);
  http::async_read_header(
      connection->socket, connection->buffer, connection->parser,
      [this, connection](error_code error, size_t) {
        if (connection->closed) return;
        if (RefusedRequest(error)) return Answer(connection, PageAnswer::kBadRequest);
        if (error) return Drop(connection);
        const PageRequest request = RequestOf(connection->parser, site_, connection->arrivedOn);
        Answer(connection, AnswerTo(request), request.method == http::verb::head);
      });
}

void WebServer::Serving::Answer(const ConnectionPointer& connection, PageAnswer answer,
                                bool headOnly) {
  const uint64_t now = Now();
  if (!clients_.HoldsPlace(connection->id)) answer = AnswerWithoutPlace(answer);
  SettleVisit(*connection, answer == PageAnswer::kUnavailable, now);
  // The status's clients are the pages following the rows, not whoever holds a place: the
  // connection asking for the status among them.
  std::string figures;
  if (answer == PageAnswer::kStatus) {
    figures = StatusJson(status_(), clients_.Followers().size());
  } else if (answer == PageAnswer::kMetrics) {
    figures = MetricsText(status_(), clients_.Followers().size());
  }
  std::string text = ResponseText(answer, clients_.Rows(), headOnly, figures);
  if (IsError(answer)) {
    Close(clients_.Linger(connection->id, now));
    connection->lingering = true;
    return Write(connection, std::move(text));
  }
  if (answer != PageAnswer::kEvents || headOnly) {
    clients_.Answer(connection->id, now);
    return Write(connection, std::move(text));
  }
  clients_.Follow(connection->id, now);
  connection->following = true;
  Write(connection, std::move(text) + clients_.NextWrite(connection->id, now).value_or(""));
  Discard(connection);
}

void WebServer::Serving::Write(const ConnectionPointer& connection, std::string text) {
  connection->out = std::move(text);
  net::async_write(connection->socket, net::buffer(connection->out),
                   [this, connection](error_code error, size_t) {
                     if (connection->closed) return;
                     if (error) return Drop(connection);
                     clients_.Written(connection->id, Now());
                     if (connection->following) return Offer(connection);
                     // Answered: the client reads to the end of what was sent.
                     connection->socket.shutdown(tcp::socket::shutdown_send, error);
                     if (!connection->lingering) return Drop(connection);
                     // Closing while what the client sent lies unread would reset the
                     // connection, and the client might never read the answer: what it still
                     // sends is read until it closes, or its time to linger is over.
                     Discard(connection);
                   });
}

void WebServer::Serving::Offer(const ConnectionPointer& connection) {
  if (std::optional<std::string> text = clients_.NextWrite(connection->id, Now())) {
    Write(connection, std::move(*text));
  }
}

void WebServer::Serving::Discard(const ConnectionPointer& connection) {
  DiscardInput(connection, [this, connection] { Drop(connection); });
}

void WebServer::Serving::SettleVisit(Connection& connection, bool refused, uint64_t now) {
  if (std::exchange(connection.visitPending, false)) {
    visitors_.Connected(connection.address, refused, now);
  }
}

void WebServer::Serving::Close(const std::optional<PageClients::ClientId>& id) {
  if (!id) return;
  if (const auto found = connections_.find(*id); found != connections_.end()) Drop(found->second);
}

void WebServer::Serving::Drop(ConnectionPointer connection) {
  if (connection->closed) return;
  connection->closed = true;
  // A spare place's connection that goes without an answer got nothing.
  SettleVisit(*connection, true, Now());
  error_code ignored;
  connection->socket.close(ignored);
  clients_.Remove(connection->id);
  connections_.erase(connection->id);
}

void WebServer::Serving::Look(uint64_t now) {
  for (const PageClients::ClientId id : clients_.Overdue(now)) Drop(connections_.at(id));
  visitors_.Tick(now);
  for (const PageClients::ClientId id : clients_.Followers()) Offer(connections_.at(id));
}

void WebServer::Serving::MailArrived() {
  if (loop_.Stopped()) return;
  if (std::optional<PageRows> rows = mailbox_.Take()) {
    clients_.Publish(*rows);
    for (const PageClients::ClientId id : clients_.Followers()) Offer(connections_.at(id));
  }
  if (mailbox_.Closed()) Stop();
}

void WebServer::Serving::Stop() {
  if (!loop_.Stopped()) {
    // Spare places' connections get no answer now: refused, counted with the rest.
    for (const auto& [id, connection] : connections_) SettleVisit(*connection, true, Now());
    visitors_.Flush();
  }
  loop_.Stop();
  while (!connections_.empty()) Drop(connections_.begin()->second);
}

}  // namespace kelvo
