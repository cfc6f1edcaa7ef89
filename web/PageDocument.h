#pragma once

#include <string>

#include "web/PageRows.h"

namespace kelvo {

// The web page of the rows, as one self-contained HTML document (UTF-8; its style and script
// inside, nothing fetched from elsewhere). It shows rows at once, as the text of the elements
// "row1" and "row2" (not pixels: screen readers, translation tools and tests read them), large on
// a dark glass, and follows the update stream at /events from then on: each event's rows replace
// them, body's data-updated counts the rows applied and window.kelvoLastUpdate holds the moment
// (milliseconds since the epoch) of the last. Its EventSource reconnects by itself after a drop or
// a restart of the server; a stream refused or silent for longer than the server's keep-alive
// allows is opened anew. While it is not connected the element "status" says so ("Ingen kontakt
// med kassan", shown discreetly in a corner after two seconds) and the last rows stay.
std::string PageDocument(const PageRows& rows);

}  // namespace kelvo
