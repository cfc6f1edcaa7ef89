#include "web/PageClients.h"

namespace kelvo {

std::optional<PageClients::ClientId> PageClients::Admit(uint64_t now) {
  if (clients_.size() >= kMostClients) return std::nullopt;
  const ClientId id = ++lastId_;
  clients_[id].since = now;
  return id;
}

void PageClients::Answer(ClientId client, uint64_t now) {
  const auto found = clients_.find(client);
  if (found == clients_.end()) return;
  found->second.stage = Stage::kAnswer;
  found->second.writing = true;
  found->second.since = now;
}

void PageClients::Follow(ClientId client, uint64_t now) {
  const auto found = clients_.find(client);
  if (found == clients_.end()) return;
  found->second.stage = Stage::kFollow;
  found->second.writing = false;
  found->second.since = now;
  found->second.lastWrite = now;
}

void PageClients::Written(ClientId client, uint64_t now) {
  const auto found = clients_.find(client);
  if (found == clients_.end()) return;
  found->second.writing = false;
  found->second.since = now;
}

void PageClients::Remove(ClientId client) { clients_.erase(client); }

void PageClients::Publish(const PageRows& rows) {
  rows_ = rows;
  ++rowsNumber_;
}

std::optional<std::string> PageClients::NextWrite(ClientId client, uint64_t now) {
  const auto found = clients_.find(client);
  if (found == clients_.end()) return std::nullopt;
  Client& c = found->second;
  if (c.stage != Stage::kFollow || c.writing) return std::nullopt;
  std::string text;
  if (c.rowsSent != rowsNumber_) {
    text = RowsEvent(rows_);
    c.rowsSent = rowsNumber_;
  } else if (now - c.lastWrite >= kKeepAliveMs) {
    text = kKeepAlive;
  } else {
    return std::nullopt;
  }
  c.writing = true;
  c.since = now;
  c.lastWrite = now;
  return text;
}

std::vector<PageClients::ClientId> PageClients::Overdue(uint64_t now) const {
  std::vector<ClientId> overdue;
  for (const auto& [id, c] : clients_) {
    if (c.stage == Stage::kRequest && now - c.since >= kRequestTimeoutMs) overdue.push_back(id);
    if (c.stage != Stage::kRequest && c.writing && now - c.since >= kWriteTimeoutMs) {
      overdue.push_back(id);
    }
  }
  return overdue;
}

std::vector<PageClients::ClientId> PageClients::Followers() const {
  std::vector<ClientId> followers;
  for (const auto& [id, c] : clients_) {
    if (c.stage == Stage::kFollow) followers.push_back(id);
  }
  return followers;
}

std::string PageClients::RowsEvent(const PageRows& rows) {
  return "data: " + PageRowsJson(rows) + "\n\n";
}

}  // namespace kelvo
