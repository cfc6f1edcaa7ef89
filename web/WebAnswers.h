#pragma once

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/verb.hpp>
#include <cstddef>
#include <string>
#include <string_view>

#include "web/PageRows.h"

namespace kelvo {

// What the web page answers to a request, and the limits of the requests it reads. The page is
// read-only: GET / (the page) and GET /events (the update stream) exist, every other path is
// 404 and every other method 405. Every response forbids framing and sniffing, allows the page
// only its own inline style and script and its own stream, and is never stored; each closes its
// connection once sent (the stream's only when it ends).

// A request's head as the library reads it: no body at all is accepted.
using PageRequestParser = boost::beast::http::request_parser<boost::beast::http::empty_body>;

// The request line and the headers together.
constexpr size_t kRequestHeadLimit = 8192;

// A parser for one request, with the limits set.
void LimitRequest(PageRequestParser& parser);

enum class PageAnswer {
  kPage,
  kEvents,
  kNotFound,
  kMethodNotAllowed,
  kBadRequest,   // a request the parser refused (too long, malformed, with a body)
  kUnavailable,  // a client over the limit
};

PageAnswer AnswerTo(boost::beast::http::verb method, std::string_view target);

// The response's bytes: its head and, but for kEvents, its whole body (rows for kPage). kEvents'
// head ends with the stream's reconnection time; its events follow.
std::string ResponseText(PageAnswer answer, const PageRows& rows);

}  // namespace kelvo
