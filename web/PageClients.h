#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "web/PageRows.h"

namespace kelvo {

// The clients of the web page and what each is owed: the newest rows and the limits that keep the
// page safe on a shop's network. Portable bookkeeping on the web page's thread, on a clock of
// milliseconds that the caller gives with each call (any steady count; tests give virtual time);
// the sockets are the server's.
//
// A client is admitted while fewer than kMostClients are connected; it has kRequestTimeoutMs from
// then to complete its request. It is then answered once (the page, an error) or follows the
// rows (the update stream). A follower has at most one write out at a time: it gets the rows it
// has not had yet, only the newest, once its write in progress is done, so that a client that
// reads slowly skips rows instead of making them pile up; a quiet follower gets a keep-alive every
// kKeepAliveMs. A write not done within kWriteTimeoutMs (a client that does not read, whose
// socket's buffer is full) cuts the client, as does a request not complete in time. Nothing here
// waits: the server asks what is overdue and what to write.
class PageClients {
 public:
  using ClientId = uint64_t;

  static constexpr size_t kMostClients = 16;
  static constexpr uint64_t kRequestTimeoutMs = 10000;
  static constexpr uint64_t kWriteTimeoutMs = 5000;
  static constexpr uint64_t kKeepAliveMs = 15000;
  // How long a follower that lost its stream waits before the EventSource opens it again.
  static constexpr uint32_t kReconnectMs = 1000;

  // The update stream's keep-alive: a comment line, and an event "alive" that the page's script
  // sees (it opens anew a stream that stays silent).
  static constexpr char kKeepAlive[] = ": keep-alive\nevent: alive\ndata:\n\n";

  // A new connection at now: its id, or none when kMostClients are connected.
  std::optional<ClientId> Admit(uint64_t now);
  // The client's request is complete; the single answer's write starts now.
  void Answer(ClientId client, uint64_t now);
  // The client's request is complete and it follows the rows from now on; its first write is
  // the rows (NextWrite).
  void Follow(ClientId client, uint64_t now);
  // The write in progress is done.
  void Written(ClientId client, uint64_t now);
  void Remove(ClientId client);

  // The newest rows: every follower gets them next.
  void Publish(const PageRows& rows);
  const PageRows& Rows() const { return rows_; }

  // What to write to a follower now, if anything, its write in progress from now: the rows it has
  // not had (as an event), else, kKeepAliveMs after its last write, the keep-alive. None while a
  // write is out, or for a client that does not follow.
  std::optional<std::string> NextWrite(ClientId client, uint64_t now);

  // Clients to cut at now: a request not complete kRequestTimeoutMs after admission, a write not
  // done kWriteTimeoutMs after it started. They stay counted until removed.
  std::vector<ClientId> Overdue(uint64_t now) const;

  // The followers, for offering each the newest rows.
  std::vector<ClientId> Followers() const;
  size_t Count() const { return clients_.size(); }

  // The rows as one event of the update stream.
  static std::string RowsEvent(const PageRows& rows);

 private:
  enum class Stage { kRequest, kAnswer, kFollow };
  struct Client {
    Stage stage = Stage::kRequest;
    uint64_t since = 0;      // admitted (kRequest), or its write out since
    bool writing = false;    // a write is out (kAnswer always)
    uint64_t lastWrite = 0;  // a follower's last write started
    uint64_t rowsSent = 0;   // the rows' number it has had; 0: none
  };

  ClientId lastId_ = 0;
  std::map<ClientId, Client> clients_;
  PageRows rows_ = BlankPageRows();
  uint64_t rowsNumber_ = 1;  // counts the rows published
};

}  // namespace kelvo
