#include "platform/win32/Win32NameResolver.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/win32/Win32Error.h"

namespace kelvo {

namespace {

// The numeric addresses of host, in the system's order, into addresses; getaddrinfo's error, or 0.
// With flags AI_NUMERICHOST only an address given as such is read, and nothing is looked up.
int FindAddresses(const std::string& host, int flags, std::vector<std::string>& addresses) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = flags;
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(host.c_str(), nullptr, &hints, &found); error != 0) {
    return error;
  }
  for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
    char text[NI_MAXHOST];
    if (getnameinfo(address->ai_addr, static_cast<socklen_t>(address->ai_addrlen), text,
                    sizeof text, nullptr, 0, NI_NUMERICHOST) == 0) {
      addresses.emplace_back(text);
    }
  }
  freeaddrinfo(found);
  return addresses.empty() ? WSANO_DATA : 0;
}

}  // namespace

// What the lookup's thread and the waiting call share.
struct Win32NameResolver::Lookup {
  explicit Lookup(std::string name) : host(std::move(name)) {}

  const std::string host;
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;  // the rest is the answer once this is set
  int error = 0;
  std::vector<std::string> addresses;

  // Whether this is a lookup of name that has not answered yet.
  bool StillRunningFor(const std::string& name) {
    const std::lock_guard<std::mutex> lock(mutex);
    return !done && host == name;
  }

  // The thread's whole life.
  static void Run(std::shared_ptr<Lookup> lookup) {
    std::vector<std::string> found;
    int error = WSASYSNOTREADY;
    {
      WinsockSession winsock;
      if (winsock.Started()) error = FindAddresses(lookup->host, 0, found);
    }
    const std::lock_guard<std::mutex> lock(lookup->mutex);
    lookup->error = error;
    lookup->addresses = std::move(found);
    lookup->done = true;
    lookup->answered.notify_all();
  }
};

Win32NameResolver::Win32NameResolver() = default;
Win32NameResolver::~Win32NameResolver() = default;

NameResolver::Outcome Win32NameResolver::Resolve(const std::string& host, uint32_t withinMs,
                                                 std::vector<std::string>& addresses,
                                                 std::string& why) {
  if (!winsock_.Started()) {
    why = "Windows Sockets did not start";
    return Outcome::kNotFound;
  }
  if (FindAddresses(host, AI_NUMERICHOST, addresses) == 0) return Outcome::kFound;
  addresses.clear();

  std::shared_ptr<Lookup> lookup = std::exchange(pending_, nullptr);
  if (lookup != nullptr && !lookup->StillRunningFor(host)) {
    // An answer that came after its wait is dropped, and so is another name's lookup.
    lookup = nullptr;
  }
  if (lookup == nullptr) {
    lookup = std::make_shared<Lookup>(host);
    try {
      std::thread(&Lookup::Run, lookup).detach();
    } catch (const std::system_error& error) {
      why = std::string("starting the lookup: ") + error.what();
      return Outcome::kNotFound;
    }
  }

  std::unique_lock<std::mutex> lock(lookup->mutex);
  if (!lookup->answered.wait_for(lock, std::chrono::milliseconds(withinMs),
                                 [&] { return lookup->done; })) {
    pending_ = std::move(lookup);
    return Outcome::kNoAnswer;
  }
  if (lookup->error != 0) {
    why = SystemErrorText(static_cast<DWORD>(lookup->error));
    return Outcome::kNotFound;
  }
  addresses = lookup->addresses;
  return Outcome::kFound;
}

}  // namespace kelvo
