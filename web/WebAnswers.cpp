#include "web/WebAnswers.h"

#include "web/PageClients.h"
#include "web/PageDocument.h"

namespace kelvo {

namespace http = boost::beast::http;

namespace {

constexpr char kSecurityHeaders[] =
    "Cache-Control: no-store\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "X-Frame-Options: DENY\r\n"
    "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; "
    "script-src 'unsafe-inline'; connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; "
    "form-action 'none'\r\n"
    "Referrer-Policy: no-referrer\r\n"
    "Cross-Origin-Resource-Policy: same-origin\r\n"
    "Connection: close\r\n";

std::string Response(const char* status, const char* type, const std::string& body,
                     const char* extra = "") {
  return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra + kSecurityHeaders +
         "\r\n" + body;
}

std::string FullResponseText(PageAnswer answer, const PageRows& rows, const std::string& figures) {
  constexpr char kText[] = "text/plain; charset=utf-8";
  switch (answer) {
    case PageAnswer::kPage:
      return Response("200 OK", "text/html; charset=utf-8", PageDocument(rows));
    case PageAnswer::kEvents:
      return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream; charset=utf-8\r\n") +
             kSecurityHeaders + "\r\nretry: " + std::to_string(PageClients::kReconnectMs) + "\n\n";
    case PageAnswer::kStatus:
      return Response("200 OK", "application/json", figures);
    case PageAnswer::kMetrics:
      return Response("200 OK", "text/plain; version=0.0.4; charset=utf-8", figures);
    case PageAnswer::kNotFound:
      return Response("404 Not Found", kText, "Not found\n");
    case PageAnswer::kMethodNotAllowed:
      return Response("405 Method Not Allowed", kText, "Only GET and HEAD\n",
                      "Allow: GET, HEAD\r\n");
    case PageAnswer::kBadRequest:
      return Response("400 Bad Request", kText, "Bad request\n");
    case PageAnswer::kForbidden:
      return Response("403 Forbidden", kText, "Not for another site\n");
    case PageAnswer::kMisdirected:
      return Response("421 Misdirected Request", kText, "Not this server's name\n");
    case PageAnswer::kUnavailable:
      return Response("503 Service Unavailable", kText, "Too many clients\n", "Retry-After: 5\r\n");
  }
  return {};
}

}  // namespace

void LimitRequest(PageRequestParser& parser) {
  parser.header_limit(kRequestHeadLimit);
  // Only the head is read: a body's length is no reason to refuse the head, whose answer then
  // says what is wrong (405 for a form sent to the page, say).
  parser.body_limit(boost::none);
  parser.eager(false);
}

PageRequest RequestOf(const PageRequestParser& parser, const PageSite& site,
                      const boost::asio::ip::address& arrivedOn) {
  const auto& head = parser.get();
  PageRequest request;
  request.method = head.method();
  request.target = head.target();
  const std::string_view host = head[http::field::host];
  request.namesPage = head.count(http::field::host) == 1 && NamesPage(host, site, arrivedOn);
  std::optional<std::string_view> origin;
  if (head.count(http::field::origin) > 0) origin = head[http::field::origin];
  request.fromAnotherSite = FromAnotherSite(origin, head["Sec-Fetch-Site"], host);
  request.hasBody = !parser.is_done();
  return request;
}

PageAnswer AnswerTo(const PageRequest& request) {
  if (!request.namesPage) return PageAnswer::kMisdirected;
  // The path without its query: a browser may add one to get round a cache.
  const std::string_view path = request.target.substr(0, request.target.find('?'));
  if (path != "/" && path != "/events" && path != "/status" && path != "/metrics") {
    return PageAnswer::kNotFound;
  }
  if (request.method != http::verb::get && request.method != http::verb::head) {
    return PageAnswer::kMethodNotAllowed;
  }
  if (request.hasBody) return PageAnswer::kBadRequest;
  if (path == "/") return PageAnswer::kPage;
  if (request.fromAnotherSite) return PageAnswer::kForbidden;
  if (path == "/status") return PageAnswer::kStatus;
  return path == "/metrics" ? PageAnswer::kMetrics : PageAnswer::kEvents;
}

bool IsError(PageAnswer answer) {
  return answer != PageAnswer::kPage && answer != PageAnswer::kEvents &&
         answer != PageAnswer::kStatus && answer != PageAnswer::kMetrics;
}

PageAnswer AnswerWithoutPlace(PageAnswer answer) {
  return answer == PageAnswer::kStatus || answer == PageAnswer::kMetrics ? answer
                                                                         : PageAnswer::kUnavailable;
}

std::string ResponseText(PageAnswer answer, const PageRows& rows, bool headOnly,
                         const std::string& figures) {
  std::string text = FullResponseText(answer, rows, figures);
  if (headOnly) text.erase(text.find("\r\n\r\n") + 4);
  return text;
}

}  // namespace kelvo
