#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/verb.hpp>
#include <cstddef>
#include <string>
#include <string_view>

#include "web/PageRows.h"
#include "web/PageSite.h"

namespace kelvo {

// What the web page answers to a request, and the limits of the requests it reads. The page is
// read-only: GET and HEAD of / (the page), of /events (the update stream), of /status (the
// till's status for the shop's monitoring, StatusAnswer) and of /metrics (the same figures in
// Prometheus' text format, MetricsText) exist, to a request
// whose Host names the page (PageSite); every other path is 404 and every other method 405, with
// or without a body; a body is refused (400); the stream asked for by another site's page is
// refused (403), and so are the status and the metrics asked for by another site's page. Every
// response forbids framing, sniffing and use by other sites, allows the page only its own inline
// style and script and its own stream, and is never stored; each closes its connection once sent
// (the stream's only when it ends).

// A request's head as the library reads it: the server reads heads only, and whatever follows the
// head (a body) is never read as part of the request.
using PageRequestParser = boost::beast::http::request_parser<boost::beast::http::empty_body>;

// The request line and the headers together.
constexpr size_t kRequestHeadLimit = 8192;

// A parser for one request's head, with the limits set.
void LimitRequest(PageRequestParser& parser);

enum class PageAnswer {
  kPage,
  kEvents,
  kStatus,
  kMetrics,
  kNotFound,
  kMethodNotAllowed,
  kBadRequest,   // a request the parser refused (too long, malformed), or one with a body
  kForbidden,    // the update stream asked for by another site's page
  kMisdirected,  // a Host that does not name the page
  kUnavailable,  // a client over the limits
};

// What an answer depends on in a request's head.
struct PageRequest {
  boost::beast::http::verb method = boost::beast::http::verb::unknown;
  std::string_view target;
  bool namesPage = false;        // exactly one Host, and it names the page
  bool fromAnotherSite = false;  // see FromAnotherSite
  bool hasBody = false;
};

// The request whose head parser has read (complete: is_header_done), to a connection that
// arrived on arrivedOn. It refers to the parser's target.
PageRequest RequestOf(const PageRequestParser& parser, const PageSite& site,
                      const boost::asio::ip::address& arrivedOn);

PageAnswer AnswerTo(const PageRequest& request);

// Whether the client is answered and then let go of as a client of the page (PageClients'
// lingering): every answer but the page, the stream, the status and the metrics.
bool IsError(PageAnswer answer);

// The answer to a client without a place among the page's (on one of PageClients' spare places):
// the status or the metrics, which the monitoring reads however the places are held, and to
// anything else kUnavailable.
PageAnswer AnswerWithoutPlace(PageAnswer answer);

// The response's bytes: its head and, but for kEvents, its whole body (rows for kPage, figures
// for kStatus, StatusJson's, and for kMetrics, MetricsText's), or its head alone (for HEAD).
// kEvents' head ends with the stream's reconnection time; its events follow.
std::string ResponseText(PageAnswer answer, const PageRows& rows, bool headOnly = false,
                         const std::string& figures = {});

}  // namespace kelvo
