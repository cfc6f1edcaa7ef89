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
    "Connection: close\r\n";

std::string Response(const char* status, const char* type, const std::string& body,
                     const char* extra = "") {
  return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra + kSecurityHeaders +
         "\r\n" + body;
}

}  // namespace

void LimitRequest(PageRequestParser& parser) {
  parser.header_limit(kRequestHeadLimit);
  parser.body_limit(0);
  parser.eager(false);
}

PageAnswer AnswerTo(http::verb method, std::string_view target) {
  // The path without its query: a browser may add one to get round a cache.
  const std::string_view path = target.substr(0, target.find('?'));
  if (path != "/" && path != "/events") return PageAnswer::kNotFound;
  if (method != http::verb::get) return PageAnswer::kMethodNotAllowed;
  return path == "/" ? PageAnswer::kPage : PageAnswer::kEvents;
}

std::string ResponseText(PageAnswer answer, const PageRows& rows) {
  constexpr char kText[] = "text/plain; charset=utf-8";
  switch (answer) {
    case PageAnswer::kPage:
      return Response("200 OK", "text/html; charset=utf-8", PageDocument(rows));
    case PageAnswer::kEvents:
      return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream; charset=utf-8\r\n") +
             kSecurityHeaders + "\r\nretry: " + std::to_string(PageClients::kReconnectMs) + "\n\n";
    case PageAnswer::kNotFound:
      return Response("404 Not Found", kText, "Not found\n");
    case PageAnswer::kMethodNotAllowed:
      return Response("405 Method Not Allowed", kText, "Only GET\n", "Allow: GET\r\n");
    case PageAnswer::kBadRequest:
      return Response("400 Bad Request", kText, "Bad request\n");
    case PageAnswer::kUnavailable:
      return Response("503 Service Unavailable", kText, "Too many clients\n", "Retry-After: 5\r\n");
  }
  return {};
}

}  // namespace kelvo
