/*
 * Turns a level's JSON text into board layers, colour weights, targets and scores, and keeps the
 * id-to-name table that maps layer values to game types. LoadLevel and LoadLevelFile fetch the
 * text and hand it to LoadLevelText, which fills a separate StageLevel through LevelReader and
 * moves it over the live one after a full success. The reader goes through size, tileset, layers
 * and properties in that order, because later steps use what earlier ones stored. A failed step
 * records one message, which ends up in lastError_. The name tables at the end serve both the
 * reader and the DataTo... lookups on the loaded level.
 */
#include "stage_loader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "item.h"
#include "tc/engine.h"
#include "tc/files.h"
#include "tc/json.h"
#include "tc/log.h"
#include "tc/single_instance.h"

tc::Ref<StageLoader> StageLoader::instance;

using nlohmann::json;

namespace {

constexpr uint64_t kFlipFlags = 0xF0000000u;  // the map editor's flip bits on a layer value

// The check on b covers blank text, for which e is npos as well and the length would be
// meaningless.
std::string trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

// Accepts a text only when the whole of it, blanks aside, is one int: " 12 " gives 12, while "",
// "12a", "2.5" and values too large for an int give nothing.
std::optional<int> parseInt(std::string_view text) {
  std::string t = trim(text);
  if (t.empty()) return std::nullopt;
  const char* first = t.data();
  // from_chars takes a minus sign but no plus, so a leading plus is stepped over by hand.
  if (*first == '+') ++first;
  int v = 0;
  auto [end, ec] = std::from_chars(first, t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// Keeps empty entries, because callers read meaning from an entry's position: "1,,2," gives "1",
// "", "2", "". An empty text gives one empty entry, not an empty list.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    out.push_back(
        trim(std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// A property value as the text the level's rules read: numbers in decimal, texts as they are.
std::string valueText(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return v.dump();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // A whole number written as 3.0 becomes "3", so parseInt accepts it, while 2.5 stays "2.5" and
    // is refused there. Below 9e15 a double holds whole numbers exactly and fits a long long, so
    // the cast loses nothing.
    if (std::fabs(d) < 9e15 && d == std::floor(d)) return std::to_string(static_cast<long long>(d));
    return v.dump();
  }
  // A null reads like a blank value, which optionalInt and the list readers treat as not set.
  if (v.is_null()) return "";
  return v.dump();
}

// Reads one level text into a fresh StageLevel; the first problem stops it.
class LevelReader {
 public:
  // Holds references to both arguments, so the level and the callback must outlive the reader.
  LevelReader(StageLevel& out, const StageLoader::TilesetReader& readTileset) : out_(out), readTileset_(readTileset) {}

  bool read(const std::string& text) {
    std::string why;
    json doc = tc::parseJson(text, &why);
    if (doc.is_discarded()) return fail(why);
    if (!doc.is_object()) return fail("the top level is not a JSON object");
    // The order matters: layers() needs the cell count from size() and the ids and firstGid_ from
    // tileset(). The && chain stops at the first failure, so its message is the one kept.
    return size(doc) && tileset(doc) && layers(doc) && properties(doc);
  }
  const std::string& error() const { return error_; }

 private:
  // Returns false so that a check can record its message and leave in one statement.
  bool fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  // Takes the number either as a JSON number or as text, so 9, 9.0 and "9" all read as 9. On
  // failure out is left as it was.
  bool integerKey(const json& obj, const char* key, int& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return fail(std::string("missing \"") + key + "\"");
    auto v = it->is_number() || it->is_string() ? parseInt(valueText(*it)) : std::nullopt;
    if (!v) return fail(std::string("\"") + key + "\" is not an integer");
    out = *v;
    return true;
  }

  bool size(const json& doc) {
    if (!integerKey(doc, "width", out_.column) || !integerKey(doc, "height", out_.row)) return false;
    if (out_.column <= 0 || out_.row <= 0)
      return fail("the board is " + std::to_string(out_.column) + " x " + std::to_string(out_.row));
    constexpr int side = StageLoader::kMaxBoardSide, cells = StageLoader::kMaxBoardCells;
    // Both sides are compared before the product is taken, and the product is computed in 64 bits,
    // so huge sizes cannot overflow. A 64 x 64 board is just allowed.
    if (out_.column > side || out_.row > side || static_cast<int64_t>(out_.column) * out_.row > cells)
      return fail("the board is " + std::to_string(out_.column) + " x " + std::to_string(out_.row) + ", more than " +
                  std::to_string(side) + " rows or columns or " + std::to_string(cells) + " cells");
    return true;
  }

  // Reads the first tileset of the list and no other. Tiles written inside the level win; "source"
  // is followed when there are none.
  bool tileset(const json& doc) {
    auto sets = doc.find("tilesets");
    if (sets == doc.end() || !sets->is_array() || sets->empty() || !(*sets)[0].is_object())
      return fail("missing \"tilesets\"");
    const json& first = (*sets)[0];
    // Without "firstgid" the member's starting value of 1 stands.
    if (first.contains("firstgid") && !integerKey(first, "firstgid", firstGid_)) return false;
    // Declared outside the branch below because holder may point to it until the tiles have been
    // read.
    json external;
    const json* holder = &first;
    if (!first.contains("tiles") && first.contains("source")) {
      if (!first["source"].is_string()) return fail("tileset \"source\" is not a text");
      std::string source = first["source"].get<std::string>();
      // An empty callback counts as a tileset that was not found; calling it would throw instead.
      auto text = readTileset_ ? readTileset_(source) : std::nullopt;
      if (!text) return fail("tileset \"" + source + "\" not found");
      std::string why;
      external = tc::parseJson(*text, &why);
      if (external.is_discarded()) return fail("tileset \"" + source + "\" is " + why);
      if (!external.is_object()) return fail("tileset \"" + source + "\" is not valid JSON");
      holder = &external;
    }
    auto tiles = holder->find("tiles");
    if (tiles == holder->end()) return fail("the tileset has no \"tiles\"");
    // Two layouts are read: an object whose keys are the tile ids, or an array whose elements
    // carry an "id". Both end in addTile with the id as decimal text.
    if (tiles->is_object()) {
      for (auto& [id, tile] : tiles->items())
        if (!addTile(id, tile)) return false;
    } else if (tiles->is_array()) {
      for (const json& tile : *tiles) {
        if (!tile.is_object()) return fail("a tileset tile is not an object");
        int id = 0;
        if (!integerKey(tile, "id", id)) return false;
        if (!addTile(std::to_string(id), tile)) return false;
      }
    } else {
      return fail("the tileset's \"tiles\" is neither an object nor an array");
    }
    return true;
  }

  bool addTile(const std::string& id, const json& tile) {
    if (!tile.is_object()) return fail("tileset tile " + id + " is not an object");
    auto image = tile.find("image");
    if (image == tile.end()) return true;  // a tile with only properties names nothing
    if (!image->is_string()) return fail("the image of tileset tile " + id + " is not a text");
    // The first name given to an id stays. The table starts as a copy of the loader's own, so an
    // id named by an earlier load keeps that name, and levels loaded in one run must number their
    // tiles alike.
    out_.names.try_emplace(id, StageLoader::TileNameOfImage(image->get<std::string>()));
    return true;
  }

  // Appends one converted entry per value and leaves the count to layers(). Two layers of the same
  // name fill the same list, so the count check sees their sum.
  template <class T>
  bool layer(const json& l, const std::string& name, std::vector<T>& list) {
    auto data = l.find("data");
    if (data == l.end() || !data->is_array())
      return fail("layer \"" + name + "\" has no \"data\" array (write layers uncompressed, as CSV)");
    for (const json& v : *data) {
      if (!v.is_number_integer() || v.get<int64_t>() < 0)
        return fail("layer \"" + name + "\" holds " + tc::jsonExcerpt(v));
      // The flip bits sit above the tile number and would make it look like an unknown id:
      // 0x80000005 becomes 5. Flips are dropped, not stored.
      uint64_t gid = v.get<uint64_t>() & ~kFlipFlags;
      int key = 0;
      if (gid != 0) {
        // Turns the file's number into a key that doesn't depend on firstgid. With firstgid 101,
        // value 105 gives id 4 and key 5; with firstgid 1, value 5 gives the same. Key 0 is left
        // for an empty cell. The subtraction goes below zero when the value lies before the first
        // tileset, hence the signed type.
        int64_t id = static_cast<int64_t>(gid) - firstGid_;
        if (id < 0 || !out_.names.count(std::to_string(id)))
          return fail("layer \"" + name + "\" uses tile id " + std::to_string(id) + ", which is not in the tileset");
        key = static_cast<int>(id) + 1;
      }
      list.push_back(convertKey<T>(key));
    }
    return true;
  }

  // As the DataTo... conversions, on the id table this load is extending.
  template <class T>
  T convertKey(int key) {
    if (key == 0) return T{};
    // The iterator is used unchecked because layer() has already refused ids that are not in the
    // table. Any new caller must make the same check first.
    auto it = out_.names.find(std::to_string(key - 1));
    const std::string& n = it->second;
    // The table is picked at compile time from the list's element type. Locks are the final else,
    // so a further layer type needs its own branch above it.
    if constexpr (std::is_same_v<T, TILE_TYPE>)
      return StageLoader::TileTypeOfName(n);
    else if constexpr (std::is_same_v<T, WAFFLE_TYPE>)
      return StageLoader::WaffleTypeOfName(n);
    else if constexpr (std::is_same_v<T, ITEM_TYPE>)
      return StageLoader::ItemTypeOfName(n);
    else
      return StageLoader::LockTypeOfName(n);
  }

  bool layers(const json& doc) {
    auto ls = doc.find("layers");
    if (ls == doc.end() || !ls->is_array()) return fail("missing \"layers\"");
    for (const json& l : *ls) {
      // Layers without a text name, and below those with a name not listed here, are skipped
      // without an error, so a file may hold extra layers. The order of layers in the file does
      // not matter.
      if (!l.is_object() || !l.contains("name") || !l["name"].is_string()) continue;
      std::string name = l["name"].get<std::string>();
      bool ok = true;
      if (name == "Tiles")
        ok = layer(l, name, out_.tileLayerData);
      else if (name == "breakable")
        ok = layer(l, name, out_.breakableLayerData);
      else if (name == "items")
        ok = layer(l, name, out_.itemLayerData);
      else if (name == "Lock")
        ok = layer(l, name, out_.lockLayerData);
      if (!ok) return false;
    }
    size_t cells = static_cast<size_t>(out_.row) * static_cast<size_t>(out_.column);
    auto check = [&](const char* name, size_t n) {
      // size() has made sure there is at least one cell, so an empty list can never be a valid
      // layer. A layer present with an empty "data" gets this message too.
      if (n == 0) return fail(std::string("missing layer \"") + name + "\"");
      if (n != cells)
        return fail(std::string("layer \"") + name + "\" has " + std::to_string(n) + " values, not " +
                    std::to_string(out_.row) + " x " + std::to_string(out_.column) + " = " + std::to_string(cells));
      return true;
    };
    return check("Tiles", out_.tileLayerData.size()) && check("breakable", out_.breakableLayerData.size()) &&
           check("items", out_.itemLayerData.size()) && check("Lock", out_.lockLayerData.size());
  }

  // Both layouts: an object of values, or an array of {name, type, value}.
  bool collectProperties(const json& doc) {
    auto p = doc.find("properties");
    if (p == doc.end()) return fail("missing \"properties\"");
    if (p->is_object()) {
      // Values are stored as text whatever their JSON type, so the readers below work alike for
      // both layouts. In the array layout, the last of two properties with the same name wins.
      for (auto& [k, v] : p->items()) props_[k] = valueText(v);
    } else if (p->is_array()) {
      for (const json& e : *p) {
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string())
          return fail("a property without a \"name\"");
        props_[e["name"].get<std::string>()] = e.contains("value") ? valueText(e["value"]) : "";
      }
    } else {
      return fail("\"properties\" is neither an object nor an array");
    }
    return true;
  }

  // Returns null for an absent property, which differs from one that is present but empty. The
  // pointer leads into props_, so props_ must not change while it is in use.
  const std::string* prop(const char* key) const {
    auto it = props_.find(key);
    return it == props_.end() ? nullptr : &it->second;
  }
  // Demands presence alone: an empty text passes here. requiredInt still refuses it, since
  // parseInt gives nothing for it.
  bool required(const char* key, const std::string*& out) {
    out = prop(key);
    return out ? true : fail(std::string("missing property \"") + key + "\"");
  }
  bool requiredInt(const char* key, int& out) {
    const std::string* t = nullptr;
    if (!required(key, t)) return false;
    auto v = parseInt(*t);
    if (!v) return fail(std::string("property \"") + key + "\" is not an integer: \"" + tc::textExcerpt(*t) + "\"");
    out = *v;
    return true;
  }
  bool optionalInt(const char* key, int& out) {
    const std::string* t = prop(key);
    // Absent or blank leaves the level's default in out; text that is there but is no integer
    // still refuses the level.
    if (!t || trim(*t).empty()) return true;
    auto v = parseInt(*t);
    if (!v) return fail(std::string("property \"") + key + "\" is not an integer: \"" + tc::textExcerpt(*t) + "\"");
    out = *v;
    return true;
  }
  // With skipEmpty, "3,,5" reads as 3 and 5. Without it the empty entry is an error, because for
  // flags and weights dropping one would shift the later values to the wrong colour. A blank text
  // is an empty list either way.
  bool intList(const char* key, const std::string& text, bool skipEmpty, std::vector<int>& out) {
    if (trim(text).empty()) return true;
    for (const std::string& e : split(text)) {
      if (e.empty() && skipEmpty) continue;
      auto v = parseInt(e);
      if (!v) return fail(std::string("property \"") + key + "\" holds \"" + tc::textExcerpt(e) + "\", not an integer");
      out.push_back(*v);
    }
    return true;
  }
  bool markers(const char* key, std::vector<int>& out) {
    const std::string* t = prop(key);
    return !t || intList(key, *t, true, out);
  }

  // Flag k switches on colour k + 1 with weight k. Flags "1,0,1" with weights "30,50,20" enable
  // colour 1 at 30 and colour 3 at 20; the 50 is ignored.
  bool colourFlags(const char* flagsKey, const std::string& flagsText, const char* weightsKey,
                   const std::string& weightsText, bool rockets) {
    std::vector<int> flags, weights;
    if (!intList(flagsKey, flagsText, false, flags) || !intList(weightsKey, weightsText, false, weights)) return false;
    // The loop below reads weights at each flag's index, so there must be at least as many.
    // Surplus weights are harmless and ignored.
    if (weights.size() < flags.size())
      return fail(std::string("property \"") + weightsKey + "\" has " + std::to_string(weights.size()) +
                  " weights for " + std::to_string(flags.size()) + " flags of \"" + flagsKey + "\"");
    // There are six colours, so flags after the sixth are not used.
    for (size_t k = 0; k < flags.size() && k < 6; ++k) {
      if (flags[k] != 1) continue;
      if (weights[k] > StageLoader::kMaxColourWeight)
        return fail(std::string("property \"") + weightsKey + "\" holds " + std::to_string(weights[k]) +
                    ", more than the most a weight may be, " + std::to_string(StageLoader::kMaxColourWeight));
      int c = static_cast<int>(k) + 1;
      if (rockets) {
        out_.rocketToys.push_back(Item::RocketOf(c));
        out_.rockettoysWeight.push_back(weights[k]);
      } else {
        // These three lists run in parallel: the same index means the same colour in each, so they
        // must grow together. The two rocket lists above pair up in the same way.
        out_.usingItems.push_back(Item::CookieOf(c));
        out_.usingColors.push_back(c);
        out_.itemWeight.push_back(weights[k]);
      }
    }
    return true;
  }

  // Reads "type,amount,colour" for one slot. "3,20" gives type 3, amount 20 and colour 0; entries
  // after the third are not looked at.
  bool target(int slot, TARGET_TYPE& type, int& amount, int& color) {
    std::string key = "target_" + std::to_string(slot);
    const std::string* t = nullptr;
    if (!required(key.c_str(), t)) return false;
    std::vector<std::string> entries = split(*t);
    while (!entries.empty() && entries.back().empty()) entries.pop_back();
    // With trailing empty entries gone, fewer than two values means the slot is unused, and its
    // fields keep their defaults. An empty entry between others, as in "3,,2", is an error
    // instead.
    if (entries.size() < 2) return true;
    int values[3] = {0, 0, 0};
    for (size_t k = 0; k < entries.size() && k < 3; ++k) {
      auto v = parseInt(entries[k]);
      if (!v) return fail("property \"" + key + "\" holds \"" + tc::textExcerpt(entries[k]) + "\", not an integer");
      values[k] = *v;
    }
    if (values[1] > StageLoader::kMaxColourWeight)
      return fail("property \"" + key + "\" asks for " + std::to_string(values[1]) + ", more than " +
                  std::to_string(StageLoader::kMaxColourWeight));
    type = StageLoader::DataToTargetType(values[0]);
    amount = values[1];
    color = values[2];
    return true;
  }

  bool properties(const json& doc) {
    if (!collectProperties(doc)) return false;
    const std::string *items = nullptr, *weights = nullptr;
    if (!required("items", items) || !required("items_weight", weights) ||
        !colourFlags("items", *items, "items_weight", *weights, false))
      return false;
    // Runs after the colours are read, since it looks at their weights. Flags "1,1" with weights
    // "0,0" are refused, because a weighted draw would have nothing to pick from.
    bool anyColour = false;
    for (int w : out_.itemWeight) anyColour = anyColour || w > 0;
    if (!anyColour) return fail("property \"items\" enables no colour with a positive weight");
    // A blank "rocket" means no rockets. When it is set, "rocket_weight" must exist, but a blank
    // one again leaves the level without rockets.
    if (const std::string* rocket = prop("rocket"); rocket && !trim(*rocket).empty()) {
      const std::string* rw = prop("rocket_weight");
      if (!rw) return fail("property \"rocket\" is set but \"rocket_weight\" is missing");
      if (!trim(*rw).empty() && !colourFlags("rocket", *rocket, "rocket_weight", *rw, true)) return false;
    }
    if (!optionalInt("rocket_max", out_.maxRockettoys) || !markers("rocket_maker", out_.rocketToysMarkers))
      return false;
    if (!requiredInt("moves", out_.moves)) return false;
    if (!target(1, out_.target1Type, out_.target1Amount, out_.target1Color) ||
        !target(2, out_.target2Type, out_.target2Amount, out_.target2Color) ||
        !target(3, out_.target3Type, out_.target3Amount, out_.target3Color) ||
        !target(4, out_.target4Type, out_.target4Amount, out_.target4Color))
      return false;
    if (!requiredInt("score_star_1", out_.score_Star_1) || !requiredInt("score_star_2", out_.score_Star_2) ||
        !requiredInt("score_star_3", out_.score_Star_3) || !requiredInt("doll", out_.doll))
      return false;
    const std::string* lbl = nullptr;
    if (!required("target_lbl", lbl)) return false;
    // The property must be present, but its text is taken untrimmed and may be empty.
    out_.targetlbl = *lbl;
    return markers("collectible_signs", out_.collectibleCollectColumnMarkers) &&
           markers("collectible_node", out_.collectibleCollectNodeMarkers) &&
           markers("collectible_maker", out_.collectibleGenerateMarkers) &&
           optionalInt("collectible_max", out_.collectibleMaxOnBoard) &&
           optionalInt("color_toy", out_.marshmallowMoreThanTarget);
  }

  StageLevel& out_;
  const StageLoader::TilesetReader& readTileset_;
  std::map<std::string, std::string> props_;
  int firstGid_ = 1;
  std::string error_;
};

}  // namespace

void StageLoader::awake() {
  if (!tc::claimSingleInstance(this, instance)) {
    inert_ = true;
    return;
  }
}

void StageLoader::onDestroy() {
  // A surplus copy being destroyed must not clear the reference to the loader that is still in
  // use.
  if (instance.get() == this) instance.reset();
}

bool StageLoader::LoadLevel(bool debug) {
  // Stage stays at the test level afterwards, even when the load fails.
  if (debug) Stage = kTestLevel;
  std::string path = "Levels/" + std::to_string(Stage);
  // A loader that is not attached to an object has no engine of its own, so the current one is
  // used.
  tc::Resources& res = (gameObject() ? engine() : tc::Engine::current()).resources();
  auto text = res.text(path);
  if (!text) {
    tc::logLine("Can not load level data");
    lastError_ = path + ": no such level";
    return false;
  }
  // The callback may hold res by reference because LoadLevelText uses it during the call and does
  // not keep it.
  return LoadLevelText(*text, path, [&res](const std::string& source) { return res.text("Levels/" + source); });
}

bool StageLoader::LoadLevelFile(const std::filesystem::path& file, int stage) {
  std::string why;
  auto text = tc::readRegularFile(file, kMaxLevelFileBytes, &why);
  if (!text) {
    tc::logLine("Can not load level data");
    lastError_ = file.string() + ": " + why;
    return false;
  }
  int previous = Stage;
  // Must be set before LoadLevelText, which copies Stage into the level it builds. The old number
  // is put back on failure, so Stage keeps matching the level that stayed loaded.
  Stage = stage;
  auto dir = file.parent_path();
  // An external tileset is looked up relative to the level file's folder and has the same size
  // limit.
  bool ok = LoadLevelText(*text, file.string(), [dir](const std::string& source) {
    return tc::readRegularFile(dir / source, kMaxLevelFileBytes);
  });
  if (!ok) Stage = previous;
  return ok;
}

bool StageLoader::LoadLevelText(const std::string& text, const std::string& source, const TilesetReader& readTileset) {
  StageLevel staged;
  // The level number and the id table do not come from the text, so they are carried over;
  // otherwise the move at the end would wipe them.
  staged.Stage = Stage;
  staged.names = names;
  LevelReader reader(staged, readTileset);
  bool read = false;
  std::string why;
  try {
    read = reader.read(text);
    if (!read) why = reader.error();
  } catch (const std::exception& e) {
    why = e.what();  // memory ran out while the level was read; what is loaded stays
  }
  if (!read) {
    lastError_ = source + ": " + why;
    tc::logError("Can not load level data: " + lastError_ + "; the loaded level is kept");
    return false;
  }
  // The cast limits the assignment to the StageLevel part, leaving the component itself, inert_
  // and the members declared in StageLoader alone. Nothing before this line changes the loaded
  // level.
  static_cast<StageLevel&>(*this) = std::move(staged);
  // Taken from the level text alone, so a change in an external tileset does not show in it. After
  // a failed load the digest still belongs to the level that was kept.
  fileDigest = proof::sha256(text);
  lastError_.clear();
  return true;
}

// Puts the level back to its defaults, layers, colours and target slots included, but keeps the id
// table, level number, moves, star scores, doll and target label. A new StageLevel field is reset
// here unless it is saved and restored like these.
void StageLoader::Clear() {
  auto keep = std::move(names);
  int stage = Stage;
  int moves0 = moves, s1 = score_Star_1, s2 = score_Star_2, s3 = score_Star_3, d = doll;
  std::string lbl = std::move(targetlbl);
  static_cast<StageLevel&>(*this) = StageLevel{};
  names = std::move(keep);
  Stage = stage;
  moves = moves0;
  score_Star_1 = s1;
  score_Star_2 = s2;
  score_Star_3 = s3;
  doll = d;
  targetlbl = std::move(lbl);
}

std::string StageLoader::TileNameOfImage(const std::string& image) {
  size_t slash = image.find_last_of('/');
  std::string seg = slash == std::string::npos ? image : image.substr(slash + 1);
  // Cuts at the first dot of the file name, not the last: "a/blue.v2.png" gives "blue".
  size_t dot = seg.find('.');
  return dot == std::string::npos ? seg : seg.substr(0, dot);
}

TILE_TYPE StageLoader::TileTypeOfName(const std::string& n) {
  if (n == "pass_through_tile") return TILE_TYPE::PASS_THROUGH;
  if (n == "light_tile") return TILE_TYPE::LIGHT_TILE;
  if (n == "dark_tile") return TILE_TYPE::DARD_TILE;
  return TILE_TYPE::NONE;
}

WAFFLE_TYPE StageLoader::WaffleTypeOfName(const std::string& n) {
  if (n == "waffle_1") return WAFFLE_TYPE::WAFFLE_1;
  if (n == "waffle_2") return WAFFLE_TYPE::WAFFLE_2;
  if (n == "waffle_3") return WAFFLE_TYPE::WAFFLE_3;
  return WAFFLE_TYPE::NONE;
}

LOCK_TYPE StageLoader::LockTypeOfName(const std::string& n) {
  return n == "Lock" ? LOCK_TYPE::LOCK_1 : LOCK_TYPE::NONE;
}

ITEM_TYPE StageLoader::ItemTypeOfName(const std::string& n) {
  // Built once, on the first call, and shared by later ones. Names are matched exactly, including
  // case.
  static const std::map<std::string, ITEM_TYPE> table = [] {
    std::map<std::string, ITEM_TYPE> t = {
        {"random_item", ITEM_TYPE::ITEM_RAMDOM},
        {"colorcone", ITEM_TYPE::ITEM_COLORCONE},
        {"breakable", ITEM_TYPE::BREAKABLE},
        {"generic_CollectableToy", ITEM_TYPE::ROCKET_RANDOM},
        {"generic_lego_box", ITEM_TYPE::ROCK_CANDY_RANDOM},
    };
    // The order must follow the colour numbers 1 to 6, because c picks both the word and the
    // piece. For c = 1, "bluebox" maps to CookieOf(1) and "blue_bomb" to BombBreakerOf(1).
    const char* words[] = {"blue", "green", "orange", "purple", "red", "yellow"};
    for (int c = 1; c <= 6; ++c) {
      std::string w = words[c - 1];
      t[w + "box"] = Item::CookieOf(c);
      t[w + "_column"] = Item::ColumnBreakerOf(c);
      t[w + "_row"] = Item::RowBreakerOf(c);
      t[w + "_bomb"] = Item::BombBreakerOf(c);
      t[w + "_cross"] = Item::XBreakerOf(c);
      t[w + "_CollectableToy"] = Item::RocketOf(c);
      t[w + "_lego_box"] = Item::RockCandyOf(c);
      // Toy mines are named by number instead of by colour word.
      t["toymine_" + std::to_string(c)] = Item::ToyMineOf(c);
    }
    for (int n = 1; n <= 20; ++n) t["collectible_" + std::to_string(n)] = Item::CollectibleOf(n);
    return t;
  }();
  auto it = table.find(n);
  return it == table.end() ? ITEM_TYPE::NONE : it->second;
}

namespace {
// A key is the tile id plus one, as the reader makes it: key 5 looks up "4". Null means an empty
// cell or an unknown id, and the DataTo... methods turn both into NONE.
const std::string* tileName(const std::map<std::string, std::string>& names, int key) {
  if (key <= 0) return nullptr;
  auto it = names.find(std::to_string(key - 1));
  return it == names.end() ? nullptr : &it->second;
}
}  // namespace

TILE_TYPE StageLoader::DataToTileType(int key) const {
  auto* n = tileName(names, key);
  return n ? TileTypeOfName(*n) : TILE_TYPE::NONE;
}
WAFFLE_TYPE StageLoader::DataToWaffleType(int key) const {
  auto* n = tileName(names, key);
  return n ? WaffleTypeOfName(*n) : WAFFLE_TYPE::NONE;
}
ITEM_TYPE StageLoader::DataToItemType(int key) const {
  auto* n = tileName(names, key);
  return n ? ItemTypeOfName(*n) : ITEM_TYPE::NONE;
}
LOCK_TYPE StageLoader::DataToLockType(int key) const {
  auto* n = tileName(names, key);
  return n ? LockTypeOfName(*n) : LOCK_TYPE::NONE;
}

// The range check comes before the cast so that no number outside the known kinds becomes a
// TARGET_TYPE: 13 is kept, 0 and 14 give NONE.
TARGET_TYPE StageLoader::DataToTargetType(int data) {
  return data >= 1 && data <= 13 ? static_cast<TARGET_TYPE>(data) : TARGET_TYPE::NONE;
}
