#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/rank_index.h"
#include "server/storage.h"

namespace tc::server {

// Every player's name, avatar and total in this process's memory, by id: what a friends list
// and a rank need, with no store lookup. Beside the rank index, and kept in step the same way
// (under the write lock, after each commit). Thread-safe.
//
// Compact on purpose, for a million players: each player is one record (its total and its
// texts, no string object per field) in chunks of 2 MiB, found through an open-addressing table
// of 8-byte places (the record's place and a tag of the id's hash); an avatar address is kept as
// the part up to its last '/' (shared by many players: every picture of ours, a photo
// service's folder) and the rest.
class PlayerDirectory {
 public:
  PlayerDirectory();
  ~PlayerDirectory();
  PlayerDirectory(const PlayerDirectory&) = delete;
  PlayerDirectory& operator=(const PlayerDirectory&) = delete;

  // Adds the player, or sets its profile and total.
  void put(const std::string& id, std::string_view name, std::string_view avatar, ScoreKey total);
  std::optional<PlayerRow> find(std::string_view id) const;
  // The players of these ids that are known, best first, at most `limit`.
  std::vector<PlayerRow> players(const std::vector<std::string>& ids, int limit) const;
  // The same as list lines, "name;avatar;score;id\n" each, appended to `out`; an id given twice
  // counts once.
  void appendLines(const std::vector<std::string_view>& ids, int limit, std::string& out) const;
  size_t size() const;
  void clear();
  // Bytes the records, slots and table take.
  size_t memoryBytes() const;

  struct Data;  // what it holds, opaque

 private:
  mutable std::shared_mutex mutex_;
  std::unique_ptr<Data> data_;
};

}  // namespace tc::server
