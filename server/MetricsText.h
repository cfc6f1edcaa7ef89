#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "server/TillStatus.h"

namespace kelvo {

// The till's figures in Prometheus' text exposition format (version 0.0.4), which Prometheus,
// Zabbix and the Windows exporter's text-file collector read: the same figures as the status
// answer, each family with its # HELP and # TYPE, counters ending in _total, times as seconds
// since 1970 (UTC), label values escaped as the format asks (\\, \" and \n) and in UTF-8:
//   kelvo_build_info{version}                    1
//   kelvo_start_time_seconds                     the program's start
//   kelvo_display_state{state}                   1 for the state the display is in (connected,
//                                                lost, none), 0 for the others
//   kelvo_display_lost_total                     how often the display was lost
//   kelvo_drawer_openings_total{result}          opened, failed
//   kelvo_drawer_open                            1 open, 0 closed; absent while unknown
//   kelvo_drawer_open_since_timestamp_seconds    only while open
//   kelvo_drawer_left_open_total                 how often it was left open too long
//   kelvo_requests_total{source}                 register, api
//   kelvo_last_request_timestamp_seconds         absent before the first request
//   kelvo_web_page_clients                       the pages following the rows; absent where the
//                                                web page's clients are not known (no web page)
// The text ends with a newline.
std::string MetricsText(const TillStatus& status, std::optional<size_t> webPageClients);

}  // namespace kelvo
