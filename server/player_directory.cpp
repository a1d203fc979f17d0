#include "server/player_directory.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <mutex>

namespace tc::server {

namespace {

constexpr size_t kChunkBytes = 1 << 20;
constexpr uint32_t kOffsetBits = 20;
// Folders of avatar addresses kept once each at most; past it an address is kept whole.
constexpr size_t kFoldersMax = 4096;
constexpr uint32_t kEmpty = 0xFFFFFFFF;
// A table place holds the slot in its low half and the id's hash in its high half, so a probe
// looks at a record only when the hashes agree.
constexpr uint64_t kFree = ~uint64_t{0};
uint32_t slotOf(uint64_t entry) { return static_cast<uint32_t>(entry); }
uint32_t tagOf(uint64_t entry) { return static_cast<uint32_t>(entry >> 32); }

// A record: id length, name length (1 byte each: at most 64 and 128), the avatar's folder
// number and the length of the rest (2 bytes each), then the three texts.
constexpr size_t kHeaderBytes = 6;

uint16_t read16(const char* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

}  // namespace

struct PlayerDirectory::Data {
  std::vector<std::unique_ptr<char[]>> chunks;
  size_t lastUsed = kChunkBytes;  // bytes used in the last chunk
  size_t liveBytes = 0;
  size_t garbageBytes = 0;  // records a newer one replaced

  std::vector<ScoreKey> keys;                       // by slot
  std::vector<uint32_t> where;                      // by slot: chunk << kOffsetBits | offset of its record
  std::vector<uint64_t> table;                      // tag << 32 | slot, by hash; kFree where none
  std::vector<std::string> folders{std::string()};  // folder 0: none
  std::unordered_map<std::string, uint16_t> folderOf;

  const char* record(uint32_t slot) const {
    uint32_t w = where[slot];
    return chunks[w >> kOffsetBits].get() + (w & ((1u << kOffsetBits) - 1));
  }
  static size_t recordBytes(const char* r) {
    return kHeaderBytes + static_cast<unsigned char>(r[0]) + static_cast<unsigned char>(r[1]) + read16(r + 4);
  }
  std::string_view idOf(uint32_t slot) const {
    const char* r = record(slot);
    return std::string_view(r + kHeaderBytes, static_cast<unsigned char>(r[0]));
  }
  PlayerRow row(uint32_t slot) const {
    const char* r = record(slot);
    size_t idLen = static_cast<unsigned char>(r[0]), nameLen = static_cast<unsigned char>(r[1]);
    const char* text = r + kHeaderBytes;
    PlayerRow out;
    out.id.assign(text, idLen);
    out.name.assign(text + idLen, nameLen);
    out.avatar = folders[read16(r + 2)];
    out.avatar.append(text + idLen + nameLen, read16(r + 4));
    out.total = keys[slot];
    return out;
  }
  bool sameProfile(uint32_t slot, std::string_view name, std::string_view avatar) const {
    const char* r = record(slot);
    size_t idLen = static_cast<unsigned char>(r[0]), nameLen = static_cast<unsigned char>(r[1]);
    std::string_view folder = folders[read16(r + 2)];
    std::string_view rest(r + kHeaderBytes + idLen + nameLen, read16(r + 4));
    return std::string_view(r + kHeaderBytes + idLen, nameLen) == name &&
           avatar.size() == folder.size() + rest.size() && avatar.substr(0, folder.size()) == folder &&
           avatar.substr(folder.size()) == rest;
  }

  uint16_t folderFor(std::string_view avatar, size_t& restAt) {
    size_t slash = avatar.rfind('/');
    restAt = 0;
    if (slash == std::string_view::npos) return 0;
    std::string folder(avatar.substr(0, slash + 1));
    auto it = folderOf.find(folder);
    if (it == folderOf.end()) {
      if (folders.size() >= kFoldersMax) return 0;
      it = folderOf.emplace(folder, static_cast<uint16_t>(folders.size())).first;
      folders.push_back(std::move(folder));
    }
    restAt = slash + 1;
    return it->second;
  }

  // Writes a record and says where. The fields' limits keep every length in its bytes; a row
  // from the store that somehow broke them is cut rather than misread.
  uint32_t write(std::string_view id, std::string_view name, std::string_view avatar) {
    size_t restAt = 0;
    uint16_t folder = folderFor(avatar, restAt);
    std::string_view rest = avatar.substr(restAt).substr(0, 0xFFFF);
    id = id.substr(0, 0xFF);
    name = name.substr(0, 0xFF);
    size_t bytes = kHeaderBytes + id.size() + name.size() + rest.size();
    if (lastUsed + bytes > kChunkBytes) {
      chunks.push_back(std::make_unique<char[]>(kChunkBytes));
      lastUsed = 0;
    }
    char* r = chunks.back().get() + lastUsed;
    auto restLen = static_cast<uint16_t>(rest.size());
    r[0] = static_cast<char>(id.size());
    r[1] = static_cast<char>(name.size());
    std::memcpy(r + 2, &folder, 2);
    std::memcpy(r + 4, &restLen, 2);
    std::memcpy(r + kHeaderBytes, id.data(), id.size());
    std::memcpy(r + kHeaderBytes + id.size(), name.data(), name.size());
    std::memcpy(r + kHeaderBytes + id.size() + name.size(), rest.data(), rest.size());
    uint32_t w = static_cast<uint32_t>((chunks.size() - 1) << kOffsetBits | lastUsed);
    lastUsed += bytes;
    liveBytes += bytes;
    return w;
  }

  size_t mask() const { return table.size() - 1; }
  static size_t hash(std::string_view id) { return std::hash<std::string_view>{}(id); }
  static uint32_t tag(size_t h) { return static_cast<uint32_t>(h >> 32) ^ static_cast<uint32_t>(h); }

  // The table position that holds this id, or the free one where it would go.
  size_t position(std::string_view id, size_t h) const {
    uint32_t t = tag(h);
    for (size_t i = h & mask();; i = (i + 1) & mask()) {
      uint64_t e = table[i];
      if (e == kFree || (tagOf(e) == t && idOf(slotOf(e)) == id)) return i;
    }
  }
  size_t position(std::string_view id) const { return position(id, hash(id)); }
  uint32_t slotAt(size_t position) const { return table[position] == kFree ? kEmpty : slotOf(table[position]); }
  void place(size_t position, std::string_view id, uint32_t slot) {
    table[position] = uint64_t{tag(hash(id))} << 32 | slot;
  }

  void growTable() {
    // Kept at most half full, so a probe is short.
    size_t size = std::max<size_t>(1024, table.size());
    while (size < keys.size() * 2 + 2) size *= 2;
    if (size == table.size()) return;
    table.assign(size, kFree);
    for (uint32_t slot = 0; slot < keys.size(); ++slot) place(position(idOf(slot)), idOf(slot), slot);
  }

  // Copies the live records into fresh chunks, once the replaced ones outweigh them.
  void compact() {
    std::vector<std::unique_ptr<char[]>> old = std::move(chunks);
    std::vector<uint32_t> oldWhere = where;
    chunks.clear();
    lastUsed = kChunkBytes;
    liveBytes = 0;
    garbageBytes = 0;
    for (uint32_t slot = 0; slot < keys.size(); ++slot) {
      uint32_t w = oldWhere[slot];
      const char* r = old[w >> kOffsetBits].get() + (w & ((1u << kOffsetBits) - 1));
      size_t bytes = recordBytes(r);
      if (lastUsed + bytes > kChunkBytes) {
        chunks.push_back(std::make_unique<char[]>(kChunkBytes));
        lastUsed = 0;
      }
      std::memcpy(chunks.back().get() + lastUsed, r, bytes);
      where[slot] = static_cast<uint32_t>((chunks.size() - 1) << kOffsetBits | lastUsed);
      lastUsed += bytes;
      liveBytes += bytes;
    }
  }
};

PlayerDirectory::PlayerDirectory() : data_(std::make_unique<Data>()) { data_->growTable(); }
PlayerDirectory::~PlayerDirectory() = default;

void PlayerDirectory::put(const std::string& id, std::string_view name, std::string_view avatar, ScoreKey total) {
  std::unique_lock lock(mutex_);
  Data& d = *data_;
  size_t at = d.position(id);
  if (uint32_t slot = d.slotAt(at); slot != kEmpty) {
    d.keys[slot] = total;
    if (d.sameProfile(slot, name, avatar)) return;
    size_t old = Data::recordBytes(d.record(slot));
    d.where[slot] = d.write(id, name, avatar);
    d.liveBytes -= old;
    d.garbageBytes += old;
    if (d.garbageBytes > d.liveBytes && d.garbageBytes > 8 * kChunkBytes) d.compact();
    return;
  }
  auto slot = static_cast<uint32_t>(d.keys.size());
  d.keys.push_back(total);
  d.where.push_back(d.write(id, name, avatar));
  if (d.keys.size() * 2 + 2 > d.table.size()) {
    d.growTable();  // places the new slot too
  } else {
    d.place(at, id, slot);
  }
}

std::optional<PlayerRow> PlayerDirectory::find(std::string_view id) const {
  std::shared_lock lock(mutex_);
  uint32_t slot = data_->slotAt(data_->position(id));
  if (slot == kEmpty) return std::nullopt;
  return data_->row(slot);
}

std::vector<PlayerRow> PlayerDirectory::players(const std::vector<std::string>& ids, int limit) const {
  std::vector<uint32_t> found;
  std::vector<PlayerRow> rows;
  {
    std::shared_lock lock(mutex_);
    const Data& d = *data_;
    found.reserve(ids.size());
    for (const auto& id : ids) {
      uint32_t slot = d.slotAt(d.position(id));
      if (slot != kEmpty) found.push_back(slot);
    }
    ScoreKeyOrder better;
    auto cut = std::min(found.size(), static_cast<size_t>(std::max(0, limit)));
    std::partial_sort(found.begin(), found.begin() + static_cast<long>(cut), found.end(),
                      [&](uint32_t a, uint32_t b) { return better(d.keys[a], d.keys[b]); });
    found.resize(cut);
    rows.reserve(found.size());
    for (uint32_t slot : found) rows.push_back(d.row(slot));
  }
  return rows;
}

void PlayerDirectory::appendLines(const std::vector<std::string_view>& ids, int limit, std::string& out) const {
  // A friends list is a few dozen players: the slots on the stack's worth of memory, no row objects.
  std::vector<size_t> hashes(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) hashes[i] = Data::hash(ids[i]);
  std::vector<uint32_t> found;
  found.reserve(ids.size());
  std::shared_lock lock(mutex_);
  const Data& d = *data_;
  // Each id is a few cache misses (its table place, its slot, its record) in a table of a million:
  // asked for all at once first, they overlap instead of coming one after another.
  for (size_t h : hashes) __builtin_prefetch(&d.table[h & d.mask()]);
  for (size_t h : hashes) {
    uint64_t e = d.table[h & d.mask()];
    if (e != kFree && tagOf(e) == Data::tag(h)) {
      __builtin_prefetch(&d.keys[slotOf(e)]);
      __builtin_prefetch(d.record(slotOf(e)));
    }
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    uint32_t slot = d.slotAt(d.position(ids[i], hashes[i]));
    if (slot != kEmpty) found.push_back(slot);
  }
  // The same id twice is the same slot twice.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  ScoreKeyOrder better;
  auto cut = std::min(found.size(), static_cast<size_t>(std::max(0, limit)));
  std::partial_sort(found.begin(), found.begin() + static_cast<long>(cut), found.end(),
                    [&](uint32_t a, uint32_t b) { return better(d.keys[a], d.keys[b]); });
  char score[24];
  for (size_t i = 0; i < cut; ++i) {
    uint32_t slot = found[i];
    const char* r = d.record(slot);
    size_t idLen = static_cast<unsigned char>(r[0]), nameLen = static_cast<unsigned char>(r[1]);
    const char* text = r + kHeaderBytes;
    out.append(text + idLen, nameLen);
    out += ';';
    out += d.folders[read16(r + 2)];
    out.append(text + idLen + nameLen, read16(r + 4));
    out += ';';
    auto end = std::to_chars(score, score + sizeof score, d.keys[slot].score).ptr;
    out.append(score, static_cast<size_t>(end - score));
    out += ';';
    out.append(text, idLen);
    out += '\n';
  }
}

size_t PlayerDirectory::size() const {
  std::shared_lock lock(mutex_);
  return data_->keys.size();
}

void PlayerDirectory::clear() {
  auto fresh = std::make_unique<Data>();
  fresh->growTable();
  std::unique_lock lock(mutex_);
  data_ = std::move(fresh);
}

void PlayerDirectory::shrinkToFit() {
  std::unique_lock lock(mutex_);
  data_->keys.shrink_to_fit();
  data_->where.shrink_to_fit();
}

size_t PlayerDirectory::memoryBytes() const {
  std::shared_lock lock(mutex_);
  const Data& d = *data_;
  size_t bytes = d.chunks.size() * kChunkBytes + d.keys.capacity() * sizeof(ScoreKey) +
                 d.where.capacity() * sizeof(uint32_t) + d.table.capacity() * sizeof(uint64_t);
  for (const auto& f : d.folders) bytes += f.capacity() + 64;  // and its map entry
  return bytes;
}

}  // namespace tc::server
