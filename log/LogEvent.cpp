#include "log/LogEvent.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace kelvo {

namespace {

constexpr std::string_view kFactNames[kEventFactCount] = {
    "version",    "program",    "file",       "displayIdentifier",
    "centreRow1", "centreRow2", "drawerKind", "drawer",
    "thread",     "call",       "what",       "port",
    "why",        "address",    "caller",     "counts",
    "seconds",
};

constexpr std::optional<EventFact> FactNamed(std::string_view name) {
  for (size_t i = 0; i < kEventFactCount; ++i) {
    if (kFactNames[i] == name) return static_cast<EventFact>(i);
  }
  return std::nullopt;
}

// Calls each(fact, start, end) for every "{name}" of text, [start, end) being its braces and name.
// A name that is no fact's is no form's: evaluated for the table below at compile time, it stops
// the build.
template <typename Each>
constexpr void ForEachNamedFact(std::string_view text, Each each) {
  for (size_t start = text.find('{'); start != std::string_view::npos;
       start = text.find('{', start + 1)) {
    const size_t end = text.find('}', start);
    const std::optional<EventFact> fact = end == std::string_view::npos
                                              ? std::nullopt
                                              : FactNamed(text.substr(start + 1, end - start - 1));
    if (!fact) throw "a kind's text names a fact that does not exist";
    each(*fact, start, end + 1);
  }
}

constexpr LogEventForm MakeForm(LogEventKind kind, EventType type, EventDevice device,
                                bool onlyAfterFailure, std::string_view text) {
  LogEventForm form{kind, type, device, onlyAfterFailure, text, {}, 0};
  ForEachNamedFact(text, [&form](EventFact fact, size_t, size_t) {
    const auto named = form.facts.begin() + static_cast<std::ptrdiff_t>(form.factCount);
    if (std::find(form.facts.begin(), named, fact) != named) return;
    if (form.factCount == kMostFactsOfAKind) throw "a kind's text names too many facts";
    form.facts[form.factCount++] = fact;
  });
  return form;
}

constexpr LogEventForm kForms[] = {
#define KELVO_EVENT(kind, number, type, device, onlyAfterFailure, text) \
  MakeForm(LogEventKind::kind, EventType::type, EventDevice::device, onlyAfterFailure, text),
#include "log/EventKinds.def"
#undef KELVO_EVENT
};

}  // namespace

std::string_view FactName(EventFact fact) { return kFactNames[static_cast<size_t>(fact)]; }

std::span<const LogEventForm> LogEventForms() { return kForms; }

const LogEventForm& FormOf(LogEventKind kind) {
  // Every kind has its form: both are made from the one table.
  return *std::find_if(std::begin(kForms), std::end(kForms),
                       [kind](const LogEventForm& form) { return form.kind == kind; });
}

LogEvent::LogEvent(LogEventKind kind, std::vector<NamedFact> facts)
    : kind_(kind), facts_(std::move(facts)) {
  for (NamedFact& fact : facts_) {
    if (fact.second.size() > kMostFactLength) {
      fact.second.resize(kMostFactLength - kCutMark.size());
      fact.second += kCutMark;
    }
  }
}

const std::string& LogEvent::Fact(EventFact name) const {
  static const std::string kNone;
  const auto fact = std::find_if(facts_.begin(), facts_.end(),
                                 [name](const NamedFact& named) { return named.first == name; });
  return fact == facts_.end() ? kNone : fact->second;
}

std::vector<std::string> LogEvent::FactsInTextOrder() const {
  std::vector<std::string> strings;
  for (const EventFact fact : Form().Facts()) strings.push_back(Fact(fact));
  return strings;
}

std::string LogEvent::Text() const {
  const std::string_view text = Form().text;
  std::string filled;
  size_t copied = 0;
  ForEachNamedFact(text, [&](EventFact fact, size_t start, size_t end) {
    filled.append(text.substr(copied, start - copied));
    filled += Fact(fact);
    copied = end;
  });
  filled.append(text.substr(copied));
  return filled;
}

}  // namespace kelvo
