#include "web/PageDocument.h"

#include "web/PageClients.h"

namespace kelvo {

namespace {

// Text as HTML element content or attribute value.
std::string HtmlText(const std::string& text) {
  std::string html;
  for (const char c : text) {
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      case '\'':
        html += "&#39;";
        break;
      default:
        html += c;
    }
  }
  return html;
}

// The rows are 20 monospaced characters: the font is as large as 20 of them (and the glass around
// them) fit the width, and two rows the height.
constexpr char kHead[] = R"(<!DOCTYPE html>
<html lang="sv">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Kunddisplay</title>
<style>
html, body { margin: 0; height: 100%; }
body {
  display: flex; align-items: center; justify-content: center; overflow: hidden;
  background: radial-gradient(ellipse at 50% 40%, #14221d 0%, #070b0a 65%, #020303 100%);
  font-family: "DejaVu Sans Mono", "Liberation Mono", Consolas, "Lucida Console", "Courier New",
    monospace;
}
#glass {
  font-size: min(7.2vw, 30vh); line-height: 1.25; padding: 0.3em 0.45em; border-radius: 0.1em;
  background: linear-gradient(180deg, rgba(255, 255, 255, 0.07), rgba(255, 255, 255, 0) 50%),
    #0a1210;
  box-shadow: inset 0 0 0.5em #000, 0 0 0.15em #000;
}
.row {
  white-space: pre; color: #9dff6a; letter-spacing: 0.02em;
  text-shadow: 0 0 0.06em #6cff3a, 0 0 0.3em rgba(90, 255, 50, 0.4);
}
#status {
  position: fixed; right: 1em; bottom: 0.8em; font: 15px/1.3 sans-serif; color: #d8b25c;
  opacity: 0; transition: opacity 0.3s;
}
#status:not(:empty) { opacity: 0.8; transition-delay: 2s; }
</style>
</head>
<body data-updated="0">
<main id="glass"><div class="row" id="row1">)";

constexpr char kMiddle[] = R"(</div><div class="row" id="row2">)";

constexpr char kTail[] = R"(</div></main>
<div id="status" role="status"></div>
<script>
(function () {
  "use strict";
  // The server sends something at least every keep-alive interval: a stream silent for silentMs
  // is dead (a network that dropped without a word) and is opened anew.
  var silentMs = )";

constexpr char kScript[] = R"(;
  var row1 = document.getElementById("row1");
  var row2 = document.getElementById("row2");
  var status = document.getElementById("status");
  var lost = "Ingen kontakt med kassan";
  var source = null, watchdog = 0, again = 0, applied = 0;

  function say(text) { if (status.textContent !== text) status.textContent = text; }
  function apply(data) {
    var rows;
    try { rows = JSON.parse(data); } catch (e) { return; }
    row1.textContent = rows.row1;
    row2.textContent = rows.row2;
    document.body.dataset.updated = String(++applied);
    window.kelvoLastUpdate = performance.timeOrigin + performance.now();
  }
  function alive() { clearTimeout(watchdog); watchdog = setTimeout(reopen, silentMs); }
  function reopen() {
    clearTimeout(watchdog);
    if (source) source.close();
    source = null;
    say(lost);
    clearTimeout(again);
    again = setTimeout(open, 3000);
  }
  function open() {
    source = new EventSource("/events");
    source.onopen = function () { say(""); alive(); };
    source.onmessage = function (event) { say(""); alive(); apply(event.data); };
    source.addEventListener("alive", alive);
    // A dropped stream is opened again by the EventSource itself; one it gave up (the server
    // refused it) by reopen.
    source.onerror = function () {
      if (source.readyState === EventSource.CLOSED) reopen(); else say(lost);
    };
  }
  say(lost);
  open();
})();
</script>
</body>
</html>
)";

// How long the page's script lets the update stream be silent: a keep-alive may be lost, and the
// next come late (the server looks at its clients only now and then, and a wireless network may
// hold a packet up for seconds).
constexpr uint64_t kSilentStreamMs = 2 * PageClients::kKeepAliveMs + 10000;

}  // namespace

std::string PageDocument(const PageRows& rows) {
  return kHead + HtmlText(rows.row1) + kMiddle + HtmlText(rows.row2) + kTail +
         std::to_string(kSilentStreamMs) + kScript;
}

}  // namespace kelvo
