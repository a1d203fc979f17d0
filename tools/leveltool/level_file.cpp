/*
 * Turns a level drawn as text into the map editor's JSON and writes it to disk. Tileset::load
 * reads which layer value belongs to which tile name, mapJson translates each drawn character to a
 * name and then to that value, and writeLevel formats the finished document and stores it.
 * olderLayout works on such a finished document and rebuilds only its properties, tileset and
 * version entries. Failures these functions test for come back as an empty or false result, with
 * the reason in an error string the caller may leave null.
 */
#include "level_file.h"

#include <algorithm>

#include "tc/files.h"

namespace leveltool {

using nlohmann::json;
using nlohmann::ordered_json;

// Replaces the value in place if the name exists, so the entry keeps its position and set adds no
// second one of that name.
void LevelDesign::set(const std::string& name, json value) {
  for (auto& [k, v] : properties)
    if (k == name) {
      v = std::move(value);
      return;
    }
  properties.emplace_back(name, std::move(value));
}

// The pointer leads into the properties vector, so a later set that adds a property can invalidate
// it. Null means there is no such property.
const json* LevelDesign::get(const std::string& name) const {
  for (auto& [k, v] : properties)
    if (k == name) return &v;
  return nullptr;
}

std::optional<Tileset> Tileset::load(const std::filesystem::path& file, std::string* error) {
  auto text = tc::readFile(file);
  if (!text) {
    if (error) *error = file.string() + ": can not read the tileset";
    return std::nullopt;
  }
  json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.contains("tiles") || !doc["tiles"].is_array()) {
    if (error) *error = file.string() + ": not a tileset with a \"tiles\" array";
    return std::nullopt;
  }
  Tileset t;
  for (const json& tile : doc["tiles"]) {
    // Entries without an id or an image are passed over. If two images share a file name, the
    // later one wins in the lookup by name.
    if (!tile.contains("id") || !tile.contains("image")) continue;
    std::string image = tile["image"];
    // Keeps the file name up to its first dot. Without a slash, npos + 1 wraps to 0 and the whole
    // string is kept.
    std::string name = image.substr(image.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    // Layer data uses 0 for nothing there, so tile id 0 has to become 1. A tile with id 11 and
    // image "img/waffle_2.png" is stored as waffle_2 with value 12.
    int value = tile["id"].get<int>() + 1;
    t.byName_[name] = value;
    t.byValue_[value] = name;
  }
  return t;
}

// The 0 for an unknown name is also the layer value of an empty place, so mapJson writes such a
// tile as empty and does not fail.
int Tileset::value(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? 0 : it->second;
}

namespace {

// The order is shared: colour numbers 1 to 6 and the letters "BGOPRY" below both index this table,
// so all three must change together.
const char* const kColourWords[] = {"blue", "green", "orange", "purple", "red", "yellow"};

// Has three outcomes: a tile name, an empty string for a place drawn empty on purpose, and nullopt
// for a character it does not know.
std::optional<std::string> itemName(char c, int breakerColour) {
  // Clamped so that the index stays inside the table: 0 gives blue like 1, and 9 gives yellow like
  // 6.
  const std::string word = kColourWords[std::clamp(breakerColour, 1, 6) - 1];
  switch (c) {
    case '?':
    case '.':
      return "random_item";
    case '-':
    case ' ':
      return "";
    case 'x':
      return "breakable";
    case 'L':
      return "generic_lego_box";
    case 'K':
      return "generic_CollectableToy";
    case '*':
      return "colorcone";
    case 'c':
      return word + "_column";
    case 'v':
      return word + "_row";
    case 'h':
      return word + "_bomb";
    case 'X':
      return word + "_cross";
    default:
      break;
  }
  if (c >= '1' && c <= '6') return std::string("toymine_") + c;
  const std::string legos = "BGOPRY";
  // The letter's position is the colour's index: 'P' is at 3, which gives purple_lego_box.
  if (auto k = legos.find(c); k != std::string::npos) return std::string(kColourWords[k]) + "_lego_box";
  if (c >= 'a' && c <= 't') return "collectible_" + std::to_string(c - 'a' + 1);
  return std::nullopt;
}

}  // namespace

std::optional<ordered_json> mapJson(const LevelDesign& d, const Tileset& tiles, std::string* error) {
  // Lets each check below leave in one statement, setting the error and returning the empty result
  // together.
  auto fail = [&](std::string why) -> std::optional<ordered_json> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  const int rows = static_cast<int>(d.tiles.size());
  const int cols = rows ? static_cast<int>(d.tiles[0].size()) : 0;
  if (rows == 0 || cols == 0) return fail("the board has no cells");
  // A layer left out, or one with fewer rows than the board, reads as `none` there, so a design
  // draws only the layers it needs.
  auto layerAt = [&](const std::vector<std::string>& layer, int i, int j, char none) {
    if (layer.empty()) return none;
    return static_cast<size_t>(i) < layer.size() && static_cast<size_t>(j) < layer[i].size() ? layer[i][j] : none;
  };
  // The first tile row sets the width, and a row of any other length is refused here, before the
  // loop below indexes the tiles by that width.
  for (const auto* layer : {&d.tiles, &d.items, &d.waffle, &d.lock})
    for (const std::string& row : *layer)
      if (static_cast<int>(row.size()) != cols)
        return fail("a row of \"" + row + "\" is not " + std::to_string(cols) + " wide");
  json tileData = json::array(), waffleData = json::array(), itemData = json::array(), lockData = json::array();
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const char t = d.tiles[i][j];
      // Cells alternate by the sum of row and column: (0, 0) is light, (0, 1) and (1, 0) are dark.
      std::string tile = t == '#'      ? "none_tile"
                         : t == '|'    ? "pass_through_tile"
                         : (i + j) % 2 ? "dark_tile"
                                       : "light_tile";
      if (t != '#' && t != '|' && t != '.') return fail(std::string("no tile is drawn '") + t + "'");
      tileData.push_back(tiles.value(tile));
      const bool cell = t == '.';
      // Looked up for holes too, so an unknown character is refused wherever it stands. Where no
      // items are drawn, a cell gets a random piece.
      auto item = itemName(layerAt(d.items, i, j, '?'), d.breakerColour);
      if (!item) return fail(std::string("no piece is drawn '") + layerAt(d.items, i, j, '?') + "'");
      // Only a cell keeps its item; over a hole or a pass-through tile the value is 0 whatever was
      // drawn. The waffle and lock layers follow the same rule.
      itemData.push_back(cell && !item->empty() ? tiles.value(*item) : 0);
      const char w = layerAt(d.waffle, i, j, '-');
      waffleData.push_back(cell && w >= '1' && w <= '3' ? tiles.value(std::string("waffle_") + w) : 0);
      lockData.push_back(cell && layerAt(d.lock, i, j, '-') == 'c' ? tiles.value("Lock") : 0);
    }
  ordered_json level;
  level["compressionlevel"] = -1;
  level["height"] = rows;
  level["infinite"] = false;
  ordered_json layers = ordered_json::array();
  int id = 1;
  // The list order gives the layers ids 1 to 4, which is why nextlayerid is 5 below; a further
  // layer must raise it.
  for (auto [name, data] : {std::pair<const char*, json*>{"Tiles", &tileData},
                            {"breakable", &waffleData},
                            {"items", &itemData},
                            {"Lock", &lockData}}) {
    ordered_json l;
    l["data"] = *data;
    l["height"] = rows;
    l["id"] = id++;
    l["name"] = name;
    l["opacity"] = 1;
    l["type"] = "tilelayer";
    l["visible"] = true;
    l["width"] = cols;
    l["x"] = 0;
    l["y"] = 0;
    layers.push_back(std::move(l));
  }
  level["layers"] = std::move(layers);
  level["nextlayerid"] = 5;
  level["nextobjectid"] = 1;
  level["orientation"] = "orthogonal";
  ordered_json props = ordered_json::array();
  // Sorts a copy by name, so the output does not depend on the order of the set calls and the
  // design stays as it was.
  auto sorted = d.properties;
  std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [name, value] : sorted) {
    ordered_json p;
    p["name"] = name;
    p["type"] = value.is_number_integer() ? "int" : "string";
    p["value"] = value;
    props.push_back(std::move(p));
  }
  level["properties"] = std::move(props);
  level["renderorder"] = "right-down";
  level["tiledversion"] = "1.10.2";
  level["tileheight"] = 96;
  // A firstgid of 1 is what makes a layer value equal tile id + 1, as Tileset::load computes it;
  // the two must agree.
  level["tilesets"] = ordered_json::array({ordered_json{{"firstgid", 1}, {"source", "tileset.json"}}});
  level["tilewidth"] = 96;
  level["type"] = "map";
  level["version"] = "1.10";
  level["width"] = cols;
  return level;
}

// Starts from a full copy, and the layers need no change because firstgid stays 1. A property
// entry with name "moves" and value 20 becomes "moves": 20, and its type is dropped.
ordered_json olderLayout(const ordered_json& level, const json& tileset) {
  ordered_json old = level;
  ordered_json props = ordered_json::object();
  if (level.contains("properties") && level["properties"].is_array())
    for (const auto& p : level["properties"])
      if (p.contains("name") && p.contains("value")) props[p["name"].get<std::string>()] = p["value"];
  old["properties"] = std::move(props);
  ordered_json tiles = ordered_json::object();
  if (tileset.contains("tiles") && tileset["tiles"].is_array())
    for (const auto& t : tileset["tiles"])
      if (t.contains("id") && t.contains("image"))
        tiles[std::to_string(t["id"].get<int>())] = ordered_json{{"image", t["image"]}};
  old["tilesets"] = ordered_json::array({ordered_json{{"firstgid", 1}, {"name", "tumblecrate"}, {"tiles", tiles}}});
  old["tiledversion"] = "1.1.6";
  old["version"] = "1.1";
  return old;
}

namespace {
// The layers' data one board row a line, as the editor writes them.
std::string levelText(ordered_json level) {
  // The indented dump would put each number on a line of its own. So each data array is formatted
  // here, replaced by a short token in the by-value copy, and put back once the rest is dumped.
  std::vector<std::string> rows;
  if (level.contains("layers") && level["layers"].is_array())
    for (auto& l : level["layers"]) {
      if (!l.contains("data") || !l["data"].is_array()) continue;
      const size_t width = l.value("width", 0);
      std::string text = "[\n";
      const auto& data = l["data"];
      for (size_t k = 0; k < data.size(); ++k) {
        // With width 3 and six values, the indent comes before values 0 and 3, a line break after
        // value 2, and no comma after value 5. A width of 0 skips the modulo and leaves the values
        // on one line.
        if (width && k % width == 0) text += "    ";
        text += data[k].dump();
        if (k + 1 < data.size()) text += (width && (k + 1) % width == 0) ? ",\n" : ", ";
      }
      text += "\n   ]";
      l["data"] = "@@data" + std::to_string(rows.size()) + "@@";
      rows.push_back(std::move(text));
    }
  std::string out = level.dump(1);
  for (size_t k = 0; k < rows.size(); ++k) {
    // The token includes the quotes the dump puts round it, so the array replaces the whole
    // string. The closing @@ keeps token 1 from matching token 10.
    const std::string token = "\"@@data" + std::to_string(k) + "@@\"";
    if (auto at = out.find(token); at != std::string::npos) out.replace(at, token.size(), rows[k]);
  }
  return out + "\n";
}
}  // namespace

bool writeLevel(const std::filesystem::path& file, const ordered_json& level, std::string* error) {
  if (!tc::writeFileAtomic(file, levelText(level))) {
    if (error) *error = file.string() + ": can not write";
    return false;
  }
  return true;
}

}  // namespace leveltool
