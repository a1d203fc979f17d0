#include "server/player_directory.h"

#include <sys/mman.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>

namespace tc::server {

namespace {

// Records sit in chunks of 2 MiB, each one huge page where the kernel gives them (a lookup in
// a million players then misses no address translation); a record never spans two.
constexpr size_t kChunkBytes = 2 << 20;
constexpr uint32_t kOffsetBits = 21;
// Folders of avatar addresses kept once each at most; past it an address is kept whole.
constexpr size_t kFoldersMax = 4096;

// A table place: the id's hash tag in its high half, its record's place (chunk << kOffsetBits |
// offset) in its low half, so a probe looks at a record only when the tags agree.
constexpr uint64_t kFree = ~uint64_t{0};
uint32_t placeOf(uint64_t entry) { return static_cast<uint32_t>(entry); }
uint32_t tagOf(uint64_t entry) { return static_cast<uint32_t>(entry >> 32); }

// A record: the total's score and seq (8 bytes each), the id's length and the name's (1 byte
// each: at most 64 and 128), the avatar's folder number and the length of the rest (2 bytes
// each), then the three texts.
constexpr size_t kKeyBytes = 16;
constexpr size_t kHeaderBytes = kKeyBytes + 6;

uint16_t read16(const char* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

ScoreKey keyAt(const char* r) {
  ScoreKey k;
  std::memcpy(&k.score, r, 8);
  std::memcpy(&k.seq, r + 8, 8);
  return k;
}

void setKey(char* r, ScoreKey k) {
  std::memcpy(r, &k.score, 8);
  std::memcpy(r + 8, &k.seq, 8);
}

size_t idLength(const char* r) { return static_cast<unsigned char>(r[kKeyBytes]); }
size_t nameLength(const char* r) { return static_cast<unsigned char>(r[kKeyBytes + 1]); }
uint16_t folderNumber(const char* r) { return read16(r + kKeyBytes + 2); }
size_t restLength(const char* r) { return read16(r + kKeyBytes + 4); }
const char* texts(const char* r) { return r + kHeaderBytes; }
size_t recordBytes(const char* r) { return kHeaderBytes + idLength(r) + nameLength(r) + restLength(r); }
std::string_view idIn(const char* r) { return std::string_view(texts(r), idLength(r)); }

// Memory aligned to 2 MiB and marked for huge pages before its first touch.
struct HugeFree {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
std::unique_ptr<T[], HugeFree> hugeArray(size_t count) {
  size_t bytes = (count * sizeof(T) + kChunkBytes - 1) / kChunkBytes * kChunkBytes;
  void* p = std::aligned_alloc(kChunkBytes, bytes);
  if (p == nullptr) throw std::bad_alloc();
  ::madvise(p, bytes, MADV_HUGEPAGE);  // a hint: without it the pages are small, nothing else changes
  return std::unique_ptr<T[], HugeFree>(static_cast<T*>(p));
}

}  // namespace

struct PlayerDirectory::Data {
  std::vector<std::unique_ptr<char[], HugeFree>> chunks;
  size_t lastUsed = kChunkBytes;  // bytes used in the last chunk
  size_t liveBytes = 0;
  size_t garbageBytes = 0;  // records a newer one replaced
  size_t count = 0;

  std::unique_ptr<uint64_t[], HugeFree> table;      // by hash; kFree where none
  size_t tableSize = 0;                             // a power of two
  std::vector<std::string> folders{std::string()};  // folder 0: none
  std::unordered_map<std::string, uint16_t> folderOf;

  char* record(uint32_t place) const {
    return chunks[place >> kOffsetBits].get() + (place & ((1u << kOffsetBits) - 1));
  }

  PlayerRow row(const char* r) const {
    PlayerRow out;
    const char* t = texts(r);
    out.id.assign(t, idLength(r));
    out.name.assign(t + idLength(r), nameLength(r));
    out.avatar = folders[folderNumber(r)];
    out.avatar.append(t + idLength(r) + nameLength(r), restLength(r));
    out.total = keyAt(r);
    return out;
  }
  bool sameProfile(const char* r, std::string_view name, std::string_view avatar) const {
    const char* t = texts(r);
    std::string_view folder = folders[folderNumber(r)];
    std::string_view rest(t + idLength(r) + nameLength(r), restLength(r));
    return std::string_view(t + idLength(r), nameLength(r)) == name && avatar.size() == folder.size() + rest.size() &&
           avatar.substr(0, folder.size()) == folder && avatar.substr(folder.size()) == rest;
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

  // Room for a record of `bytes`, and its place.
  uint32_t reserve(size_t bytes) {
    if (lastUsed + bytes > kChunkBytes) {
      chunks.push_back(hugeArray<char>(kChunkBytes));
      lastUsed = 0;
    }
    auto place = static_cast<uint32_t>((chunks.size() - 1) << kOffsetBits | lastUsed);
    lastUsed += bytes;
    liveBytes += bytes;
    return place;
  }

  // Writes a record and says where. The fields' limits keep every length in its bytes; a row
  // from the store that somehow broke them is cut rather than misread.
  uint32_t write(std::string_view id, std::string_view name, std::string_view avatar, ScoreKey key) {
    size_t restAt = 0;
    uint16_t folder = folderFor(avatar, restAt);
    std::string_view rest = avatar.substr(restAt).substr(0, 0xFFFF);
    id = id.substr(0, 0xFF);
    name = name.substr(0, 0xFF);
    uint32_t place = reserve(kHeaderBytes + id.size() + name.size() + rest.size());
    char* r = record(place);
    auto restLen = static_cast<uint16_t>(rest.size());
    setKey(r, key);
    r[kKeyBytes] = static_cast<char>(id.size());
    r[kKeyBytes + 1] = static_cast<char>(name.size());
    std::memcpy(r + kKeyBytes + 2, &folder, 2);
    std::memcpy(r + kKeyBytes + 4, &restLen, 2);
    char* t = r + kHeaderBytes;
    std::memcpy(t, id.data(), id.size());
    std::memcpy(t + id.size(), name.data(), name.size());
    std::memcpy(t + id.size() + name.size(), rest.data(), rest.size());
    return place;
  }

  size_t mask() const { return tableSize - 1; }
  static size_t hash(std::string_view id) { return std::hash<std::string_view>{}(id); }
  static uint32_t tag(size_t h) { return static_cast<uint32_t>(h >> 32) ^ static_cast<uint32_t>(h); }
  static uint64_t entry(size_t h, uint32_t place) { return uint64_t{tag(h)} << 32 | place; }

  // The table position that holds this id, or the free one where it would go.
  size_t position(std::string_view id, size_t h) const {
    uint32_t t = tag(h);
    for (size_t i = h & mask();; i = (i + 1) & mask()) {
      uint64_t e = table[i];
      if (e == kFree || (tagOf(e) == t && idIn(record(placeOf(e))) == id)) return i;
    }
  }

  void growTable() {
    // Kept at most half full, so a probe is short.
    size_t size = std::max<size_t>(1024, tableSize);
    while (size < count * 2 + 2) size *= 2;
    if (size == tableSize) return;
    auto old = std::move(table);
    size_t oldSize = tableSize;
    table = hugeArray<uint64_t>(size);
    tableSize = size;
    std::fill(table.get(), table.get() + size, kFree);
    for (size_t i = 0; i < oldSize; ++i) {
      if (old[i] == kFree) continue;
      size_t h = hash(idIn(record(placeOf(old[i]))));
      table[position(idIn(record(placeOf(old[i]))), h)] = old[i];
    }
  }

  // Copies the live records into fresh chunks, once the replaced ones outweigh them.
  void compact() {
    std::vector<std::unique_ptr<char[], HugeFree>> old = std::move(chunks);
    chunks.clear();
    lastUsed = kChunkBytes;
    liveBytes = 0;
    garbageBytes = 0;
    for (size_t i = 0; i < tableSize; ++i) {
      if (table[i] == kFree) continue;
      uint32_t from = placeOf(table[i]);
      const char* r = old[from >> kOffsetBits].get() + (from & ((1u << kOffsetBits) - 1));
      size_t bytes = recordBytes(r);
      uint32_t to = reserve(bytes);
      std::memcpy(record(to), r, bytes);
      table[i] = uint64_t{tagOf(table[i])} << 32 | to;
    }
  }
};

PlayerDirectory::PlayerDirectory() : data_(std::make_unique<Data>()) { data_->growTable(); }
PlayerDirectory::~PlayerDirectory() = default;

void PlayerDirectory::put(const std::string& id, std::string_view name, std::string_view avatar, ScoreKey total) {
  std::unique_lock lock(mutex_);
  Data& d = *data_;
  size_t h = Data::hash(id);
  size_t at = d.position(id, h);
  if (d.table[at] != kFree) {
    char* r = d.record(placeOf(d.table[at]));
    setKey(r, total);
    if (d.sameProfile(r, name, avatar)) return;
    size_t old = recordBytes(r);
    d.table[at] = Data::entry(h, d.write(id, name, avatar, total));
    d.liveBytes -= old;
    d.garbageBytes += old;
    if (d.garbageBytes > d.liveBytes && d.garbageBytes > 8 * kChunkBytes) d.compact();
    return;
  }
  d.table[at] = Data::entry(h, d.write(id, name, avatar, total));
  ++d.count;
  if (d.count * 2 + 2 > d.tableSize) d.growTable();
}

std::optional<PlayerRow> PlayerDirectory::find(std::string_view id) const {
  std::shared_lock lock(mutex_);
  uint64_t e = data_->table[data_->position(id, Data::hash(id))];
  if (e == kFree) return std::nullopt;
  return data_->row(data_->record(placeOf(e)));
}

namespace {

// The distinct records of the ids that are known, best first, at most `limit`.
template <class Ids>
std::vector<const char*> bestOf(const PlayerDirectory::Data& d, const Ids& ids, int limit) {
  std::vector<size_t> hashes(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) hashes[i] = PlayerDirectory::Data::hash(ids[i]);
  // Each id is two cache misses in a row (its table place, its record) in a table of a
  // million: asked for a level at a time for all the ids, they overlap instead of adding up.
  for (size_t h : hashes) __builtin_prefetch(&d.table[h & d.mask()]);
  for (size_t h : hashes) {
    uint64_t e = d.table[h & d.mask()];
    if (e != kFree && tagOf(e) == PlayerDirectory::Data::tag(h)) __builtin_prefetch(d.record(placeOf(e)));
  }
  std::vector<const char*> found;
  found.reserve(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    uint64_t e = d.table[d.position(ids[i], hashes[i])];
    if (e != kFree) found.push_back(d.record(placeOf(e)));
  }
  // The same id twice is the same record twice.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  auto cut = std::min(found.size(), static_cast<size_t>(std::max(0, limit)));
  ScoreKeyOrder better;
  std::partial_sort(found.begin(), found.begin() + static_cast<long>(cut), found.end(),
                    [&](const char* a, const char* b) { return better(keyAt(a), keyAt(b)); });
  found.resize(cut);
  return found;
}

}  // namespace

std::vector<PlayerRow> PlayerDirectory::players(const std::vector<std::string>& ids, int limit) const {
  std::shared_lock lock(mutex_);
  std::vector<PlayerRow> rows;
  for (const char* r : bestOf(*data_, ids, limit)) rows.push_back(data_->row(r));
  return rows;
}

void PlayerDirectory::appendLines(const std::vector<std::string_view>& ids, int limit, std::string& out) const {
  std::shared_lock lock(mutex_);
  const Data& d = *data_;
  char score[24];
  for (const char* r : bestOf(d, ids, limit)) {
    const char* t = texts(r);
    out.append(t + idLength(r), nameLength(r));
    out += ';';
    out += d.folders[folderNumber(r)];
    out.append(t + idLength(r) + nameLength(r), restLength(r));
    out += ';';
    auto end = std::to_chars(score, score + sizeof score, keyAt(r).score).ptr;
    out.append(score, static_cast<size_t>(end - score));
    out += ';';
    out.append(t, idLength(r));
    out += '\n';
  }
}

size_t PlayerDirectory::size() const {
  std::shared_lock lock(mutex_);
  return data_->count;
}

void PlayerDirectory::clear() {
  auto fresh = std::make_unique<Data>();
  fresh->growTable();
  std::unique_lock lock(mutex_);
  data_ = std::move(fresh);
}

size_t PlayerDirectory::memoryBytes() const {
  std::shared_lock lock(mutex_);
  const Data& d = *data_;
  size_t bytes = d.chunks.size() * kChunkBytes + d.tableSize * sizeof(uint64_t);
  for (const auto& f : d.folders) bytes += f.capacity() + 64;  // and its map entry
  return bytes;
}

}  // namespace tc::server
