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
// Places: at most kMostClients connections hold a place at once, at most kMostPerAddress of them
// from one address (an address is the client's network address as text, as the server gives it).
// A connection beyond either is refused at once. When every place is taken, a connection still
// without a complete request kMakesRoomAfterMs after it came is cut to make room for a new one,
// the one that came first; a client answered or following the rows keeps its place, so that one
// computer cannot hold the page from the others with idle connections, only with its own four.
//
// A client admitted has kRequestTimeoutMs to complete its request. It is then answered once (the
// page) or follows the rows (the update stream). A follower has at most one write out at a time:
// it gets the rows it has not had yet, only the newest, once its write in progress is done, so
// that a client that reads slowly skips rows instead of making them pile up; a quiet follower
// gets a keep-alive every kKeepAliveMs. A write not done within kWriteTimeoutMs (a client that
// does not read, whose socket's buffer is full) cuts the client, as does a request not complete in
// time.
//
// Lingering: a connection answered with an error (refused, a request that is not the page's)
// gives its place up at once and lingers for kLingerMs: the server sends the answer, sends no more
// and reads and drops what the client still sends, so that the client reads the answer instead of
// a reset, then closes. At most kMostLingering connections linger, kMostLingeringPerAddress from
// one address; a new one makes the oldest (of its address, else of all) close at once, so that
// lingering is no way to use the server up either.
//
// Nothing here waits: the server asks what is overdue and what to write every kLookEveryMs, and
// closes what it is told to.
class PageClients {
 public:
  using ClientId = uint64_t;

  static constexpr uint64_t kLookEveryMs = 250;
  static constexpr size_t kMostClients = 16;
  static constexpr size_t kMostPerAddress = 4;
  static constexpr uint64_t kMakesRoomAfterMs = 3000;
  static constexpr uint64_t kRequestTimeoutMs = 10000;
  static constexpr uint64_t kWriteTimeoutMs = 5000;
  static constexpr uint64_t kKeepAliveMs = 15000;
  static constexpr uint64_t kLingerMs = 1000;
  static constexpr size_t kMostLingering = 16;
  static constexpr size_t kMostLingeringPerAddress = 4;
  // How long a follower that lost its stream waits before the EventSource opens it again.
  static constexpr uint32_t kReconnectMs = 1000;

  // The update stream's keep-alive: a comment line, and an event "alive" that the page's script
  // sees (it opens anew a stream that stays silent).
  static constexpr char kKeepAlive[] = ": keep-alive\nevent: alive\ndata:\n\n";

  struct Admission {
    ClientId client = 0;
    // Refused: the connection has no place and lingers from now (the server answers it 503).
    bool refused = false;
    // A connection to close at once, removed already: an idle client that made room, or the
    // oldest lingering one.
    std::optional<ClientId> closed;
  };

  // A new connection from address at now.
  Admission Admit(const std::string& address, uint64_t now);
  // The client's request is complete; the single answer's write starts now.
  void Answer(ClientId client, uint64_t now);
  // The client's request is complete and it follows the rows from now on; its first write is
  // the rows (NextWrite).
  void Follow(ClientId client, uint64_t now);
  // The client is answered with an error and lingers from now, its place free. Returns a lingering
  // connection to close at once, removed already, if one had to make room.
  std::optional<ClientId> Linger(ClientId client, uint64_t now);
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

  // Connections to close at now: a request not complete kRequestTimeoutMs after admission, a write
  // not done kWriteTimeoutMs after it started (both cut, too slow), a connection that has lingered
  // kLingerMs. They stay counted until removed.
  std::vector<ClientId> Overdue(uint64_t now) const;

  // The followers, for offering each the newest rows.
  std::vector<ClientId> Followers() const;
  // The connections that hold a place.
  size_t Count() const;

  // The rows as one event of the update stream.
  static std::string RowsEvent(const PageRows& rows);

 private:
  enum class Stage { kRequest, kAnswer, kFollow, kLinger };
  struct Client {
    std::string address;
    Stage stage = Stage::kRequest;
    uint64_t since = 0;      // admitted (kRequest), its write out since, or lingering since
    bool writing = false;    // a write is out (kAnswer always)
    uint64_t lastWrite = 0;  // a follower's last write started
    uint64_t rowsSent = 0;   // the rows' number it has had; 0: none
  };

  template <typename Match>
  size_t CountIf(Match match) const;
  // The connection that came or lingered first among those that match, if any.
  template <typename Match>
  std::optional<ClientId> Oldest(Match match) const;
  // Makes c linger from now; removes and returns the lingering connection that makes room, if any.
  std::optional<ClientId> StartLingering(Client& c, uint64_t now);

  ClientId lastId_ = 0;
  std::map<ClientId, Client> clients_;
  PageRows rows_ = BlankPageRows();
  uint64_t rowsNumber_ = 1;  // counts the rows published
};

}  // namespace kelvo
