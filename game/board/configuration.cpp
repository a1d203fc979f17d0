/*
 * Holds the game's settings as fields that can be set by name, and builds the resource paths of
 * the board's pictures. One table ties each name to a member pointer, and lookup, type check,
 * assignment, reset and listing all work from it. awake claims the single instance and resets the
 * tunables, which restores the built-in values and then lays a JSON text resource over them. The
 * path functions need no instance: they turn a number or an item type into a path, or into an
 * empty string when it is out of range.
 */
#include "configuration.h"

#include <cmath>
#include <type_traits>
#include <variant>

#include "tc/engine.h"
#include "tc/json.h"
#include "tc/log.h"
#include "tc/single_instance.h"

// The one live configuration, claimed in awake and released in onDestroy. It is empty before and
// after, so callers test it.
tc::Ref<Configuration> Configuration::instance;

namespace {

// The lives' tunables are fields of the configuration's lives.
using Field = std::variant<int Configuration::*, float Configuration::*, bool Configuration::*, int LifeState::*>;
// The name is both the key in the JSON text and the word used in error messages.
struct Tunable {
  const char* name;
  Field field;
};

// Every tunable by its field name. Run-time fields stay out: they are game state, not settings.
const std::vector<Tunable>& tunables() {
  // Built on first use and shared from then on. The entries are member pointers, not addresses, so
  // the same list reads the defaults object and writes the live one. A field left out of it cannot
  // be set by name and is not touched by ResetTunables.
  static const std::vector<Tunable> list = {
      {"swapTime", &Configuration::swapTime},
      {"destroyTime", &Configuration::destroyTime},
      {"dropTime", &Configuration::dropTime},
      {"changingTime", &Configuration::changingTime},
      {"hintDelay", &Configuration::hintDelay},
      {"scoreItem", &Configuration::scoreItem},
      {"finishedScoreItem", &Configuration::finishedScoreItem},
      {"bonus1Star", &Configuration::bonus1Star},
      {"bonus2Star", &Configuration::bonus2Star},
      {"bonus3Star", &Configuration::bonus3Star},
      {"package1Amount", &Configuration::package1Amount},
      {"package2Amount", &Configuration::package2Amount},
      {"beginFiveMovesLevel", &Configuration::beginFiveMovesLevel},
      {"beginRainbowLevel", &Configuration::beginRainbowLevel},
      {"beginBombBreakerLevel", &Configuration::beginBombBreakerLevel},
      {"beginFiveMovesCost1", &Configuration::beginFiveMovesCost1},
      {"beginFiveMovesCost2", &Configuration::beginFiveMovesCost2},
      {"beginRainbowCost1", &Configuration::beginRainbowCost1},
      {"beginRainbowCost2", &Configuration::beginRainbowCost2},
      {"beginBombBreakerCost1", &Configuration::beginBombBreakerCost1},
      {"beginBombBreakerCost2", &Configuration::beginBombBreakerCost2},
      {"keepPlayingCost", &Configuration::keepPlayingCost},
      {"skipLevelCost", &Configuration::skipLevelCost},
      {"singleBreakerCost1", &Configuration::singleBreakerCost1},
      {"singleBreakerCost2", &Configuration::singleBreakerCost2},
      {"rowBreakerCost1", &Configuration::rowBreakerCost1},
      {"rowBreakerCost2", &Configuration::rowBreakerCost2},
      {"columnBreakerCost1", &Configuration::columnBreakerCost1},
      {"columnBreakerCost2", &Configuration::columnBreakerCost2},
      {"rainbowBreakerCost1", &Configuration::rainbowBreakerCost1},
      {"rainbowBreakerCost2", &Configuration::rainbowBreakerCost2},
      {"ovenBreakerCost1", &Configuration::ovenBreakerCost1},
      {"ovenBreakerCost2", &Configuration::ovenBreakerCost2},
      {"plusMoves", &Configuration::plusMoves},
      {"showHint", &Configuration::showHint},
      {"watchVideoCoin", &Configuration::watchVideoCoin},
      {"maxLevel", &Configuration::maxLevel},
      {"checkSwap", &Configuration::checkSwap},
      {"encouragingPopup", &Configuration::encouragingPopup},
      {"reviewAfterRuns", &Configuration::reviewAfterRuns},
      {"reviewAfterMinutes", &Configuration::reviewAfterMinutes},
      {"reviewEveryDays", &Configuration::reviewEveryDays},
      {"reviewNotNowDays", &Configuration::reviewNotNowDays},
      {"maxLife", &LifeState::maxLife},
      {"lifeRecoveryHour", &LifeState::lifeRecoveryHour},
      {"lifeRecoveryMinute", &LifeState::lifeRecoveryMinute},
      {"lifeRecoverySecond", &LifeState::lifeRecoverySecond},
      {"recoveryCostPerLife", &LifeState::recoveryCostPerLife},
  };
  return list;
}

// A linear search that compares the text exactly, case included. It returns null for an unknown
// name; the pointer stays valid because the list is static and never changes.
const Tunable* findTunable(const std::string& name) {
  for (auto& t : tunables())
    if (name == t.name) return &t;
  return nullptr;
}

// Returns false so that a caller can report and leave in one statement. The error pointer may be
// null when the reason is not wanted.
bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// Checks a value against a field's type without changing anything.
bool fits(const Field& f, const nlohmann::json& v, const char* name, std::string* error) {
  // The type tests come before any get, because reading a number out of a JSON string or object
  // would throw.
  if (std::holds_alternative<bool Configuration::*>(f)) {
    if (!v.is_boolean()) return fail(error, std::string("\"") + name + "\" takes true or false");
  } else if (std::holds_alternative<int Configuration::*>(f) || std::holds_alternative<int LifeState::*>(f)) {
    // A float with no fraction counts as whole: 5 and 5.0 pass, 5.5 does not. The limits are those
    // of a 32-bit int, so the cast in assign cannot overflow. The range is looked at only once the
    // value is known to be a number.
    bool integral = v.is_number_integer() || (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>());
    if (!integral || v.get<double>() < -2147483648.0 || v.get<double>() > 2147483647.0)
      return fail(error, std::string("\"") + name + "\" takes a whole number");
  } else if (!v.is_number() || !std::isfinite(v.get<double>())) {
    return fail(error, std::string("\"") + name + "\" takes a number");
  }
  return true;
}

// Expects a value that fits has accepted and checks nothing itself. Whole numbers are read as
// double and then cast, so 5.0 is stored as 5 in the same way as 5.
void assign(Configuration& c, const Field& f, const nlohmann::json& v) {
  if (auto* b = std::get_if<bool Configuration::*>(&f))
    c.*(*b) = v.get<bool>();
  else if (auto* i = std::get_if<int Configuration::*>(&f))
    c.*(*i) = static_cast<int>(v.get<double>());
  else if (auto* l = std::get_if<int LifeState::*>(&f))
    c.lives.*(*l) = static_cast<int>(v.get<double>());
  else
    c.*(std::get<float Configuration::*>(f)) = v.get<float>();
}

}  // namespace

void Configuration::awake() {
  // A second Configuration marks itself inert and stops here, so it never loads the tunables and
  // the live instance keeps its values.
  if (!tc::claimSingleInstance(this, instance)) {
    inert_ = true;
    return;
  }
  ResetTunables();
}

void Configuration::onDestroy() {
  // Only the live instance clears the reference; a duplicate being destroyed must leave it alone.
  if (instance.get() == this) instance.reset();
}

bool Configuration::SetTunable(const std::string& name, const nlohmann::json& value, std::string* error) {
  const Tunable* t = findTunable(name);
  // The order is lookup, check, write, so a false return means the field still has its old value.
  if (!t) return fail(error, "no tunable named \"" + name + "\"");
  if (!fits(t->field, value, t->name, error)) return false;
  assign(*this, t->field, value);
  return true;
}

bool Configuration::ApplyTunables(const std::string& text, std::string* error) {
  auto doc = tc::parseJson(text);
  if (doc.is_discarded() || !doc.is_object()) return fail(error, "not a JSON object");
  // Checked whole before anything changes, so a bad file leaves every value as it was.
  for (auto& [key, value] : doc.items()) {
    // This pass only reads. It stops at the first unknown name or unfit value, and the error names
    // that key.
    const Tunable* t = findTunable(key);
    if (!t) return fail(error, "no tunable named \"" + key + "\"");
    if (!fits(t->field, value, t->name, error)) return false;
  }
  // Every key was found in the pass above, so the lookup is not null here. Keys the text does not
  // mention keep their present values, which lets a file list just the settings it changes.
  for (auto& [key, value] : doc.items()) assign(*this, findTunable(key)->field, value);
  return true;
}

void Configuration::ResetTunables() {
  // An object with the in-class initial values, built once and never attached to a game object; it
  // is the source of the built-in values.
  static const Configuration defaults;
  for (auto& t : tunables())
    std::visit(
        [&](auto member) {
          // The lives' members belong to the nested lives object and need that extra step; the
          // other alternatives are members of Configuration itself.
          if constexpr (std::is_same_v<decltype(member), int LifeState::*>)
            lives.*member = defaults.lives.*member;
          else
            this->*member = defaults.*member;
        },
        t.field);
  // The engine is reached through the game object, so a configuration without one stops at the
  // built-in values.
  if (!gameObject()) return;
  // A missing resource is no error and leaves the built-in values. A rejected one does the same
  // with a warning, since ApplyTunables writes nothing when it fails; this is why the defaults are
  // restored first.
  if (auto text = engine().resources().text(tunablesResource)) {
    std::string why;
    if (!ApplyTunables(*text, &why))
      tc::logWarning(std::string("Configuration: ") + tunablesResource + ": " + why + "; built-in values kept");
  }
}

// Returns a separate Settings object, so a tunable changed later does not reach a copy already
// handed out. A setting the rules should see has to be copied here as well.
rules::Settings Configuration::RulesSettings() const {
  rules::Settings s;
  s.swapTime = swapTime;
  s.destroyTime = destroyTime;
  s.dropTime = dropTime;
  s.hintDelay = hintDelay;
  s.scoreItem = scoreItem;
  s.finishedScoreItem = finishedScoreItem;
  s.showHint = showHint;
  s.plusMoves = plusMoves;
  return s;
}

std::vector<std::string> Configuration::TunableNames() const {
  std::vector<std::string> out;
  for (auto& t : tunables()) out.emplace_back(t.name);
  return out;
}

// --- resource paths

std::string Configuration::colourWord(int c) {
  static const char* words[] = {"blue", "green", "orange", "purple", "red", "yellow"};
  // Colours count from 1, the array from 0: 1 gives "blue", 6 gives "yellow". Anything else gives
  // an empty string instead of reading past the array.
  return c >= 1 && c <= 6 ? words[c - 1] : "";
}

std::string Configuration::colourTitle(int c) {
  static const char* words[] = {"Blue", "Green", "Orange", "Purple", "Red", "Yellow"};
  return c >= 1 && c <= 6 ? words[c - 1] : "";
}

// Colour 3 gives "Prefabs/items/orangebox". The range is tested here too, because an empty colour
// word would otherwise leave a path that looks real but names nothing.
std::string Configuration::itemPath(int c) { return c >= 1 && c <= 6 ? "Prefabs/items/" + colourWord(c) + "box" : ""; }
std::string Configuration::breakerPath(int c, const char* suffix) {
  return c >= 1 && c <= 6 ? "Prefabs/items/" + colourWord(c) + suffix : "";
}
std::string Configuration::rocketPath(int c) {
  return c >= 1 && c <= 6 ? "Prefabs/Collectable Items/rocket_" + std::to_string(c) : "";
}
std::string Configuration::toyMinePath(int n) {
  return n >= 1 && n <= 6 ? "Prefabs/Collectable Items/toymine_" + std::to_string(n) : "";
}
std::string Configuration::legoBoxPath(int c) {
  return c >= 1 && c <= 6 ? "Prefabs/Collectable Items/lego_box_" + std::to_string(c) : "";
}
std::string Configuration::collectiblePath(int n) {
  return n >= 1 && n <= 20 ? "Prefabs/Collectable Items/toy_" + std::to_string(n) : "";
}
std::string Configuration::wafflePath(int n) {
  return n >= 1 && n <= 3 ? "Prefabs/Collectable Items/waffle_" + std::to_string(n) : "";
}
std::string Configuration::pieceExplosionPath(int c) {
  return c >= 1 && c <= 6 ? "Effects/" + colourTitle(c) + "box Explosion" : "";
}
std::string Configuration::bombExplosionPath(int c) {
  return c >= 1 && c <= 6 ? "Effects/" + colourTitle(c) + " Bomb Explosion" : "";
}
std::string Configuration::stripedPath(int c) {
  return c >= 1 && c <= 6 ? "Effects/" + colourTitle(c) + " Striped" : "";
}
std::string Configuration::stripeAnimationPath(int c) {
  return c >= 1 && c <= 6 ? "Stripes/StripeAnim" + std::to_string(c) : "";
}
std::string Configuration::bigStripeAnimationPath(int c) {
  return c >= 1 && c <= 6 ? "Stripes/BigStripeAnim" + std::to_string(c) : "";
}

// Maps an item type to its prefab path through the enum's number, so renumbering ITEM_TYPE means
// changing the ranges here. An empty result means the type has no picture; registerBoardPrefabs
// and makePicture both skip such types.
std::string Configuration::PathForItem(ITEM_TYPE type) {
  int v = static_cast<int>(type);
  if (type == ITEM_TYPE::ITEM_COLORCONE) return ItemColorCone();
  if (v >= 3 && v <= 26) {
    // Four kinds per colour lie next to each other from 3 on. For 9, (9 + 1) / 4 = 2 is the colour
    // and the remainder 2 picks the row path; 3 is the plain piece of colour 1, and 26 the bomb of
    // colour 6.
    int c = (v + 1) / 4;
    switch ((v + 1) % 4) {
      case 0:
        return itemPath(c);
      case 1:
        return columnPath(c);
      case 2:
        return rowPath(c);
      default:
        return bombPath(c);
    }
  }
  // Here and below, the subtraction makes the first number of each range index 1: 48 gives
  // crossPath(1), 73 gives collectiblePath(20). The ranges do not overlap, so their order does not
  // matter.
  if (v >= 48 && v <= 53) return crossPath(v - 47);
  if (type == ITEM_TYPE::BREAKABLE) return Breakable();
  if (v >= 29 && v <= 34) return rocketPath(v - 28);
  if (v >= 35 && v <= 40) return toyMinePath(v - 34);
  if (v >= 42 && v <= 47) return legoBoxPath(v - 41);
  if (v >= 54 && v <= 73) return collectiblePath(v - 53);
  return "";
}

std::vector<std::string> Configuration::BoardResourcePaths() {
  std::vector<std::string> out = {NodePrefab(),
                                  LightTilePrefab(),
                                  DarkTilePrefab(),
                                  NoneTilePrefab(),
                                  ItemColorCone(),
                                  Breakable(),
                                  RocketGeneric(),
                                  LegoBoxGeneric(),
                                  CollectibleBox(),
                                  Lock1(),
                                  ColumnRowBreaker(),
                                  GenericBombBreaker(),
                                  GenericXBreaker(),
                                  RainbowExplosion(),
                                  RingExplosion(),
                                  BreakableExplosion(),
                                  MineExplosion(),
                                  BoosterActive(),
                                  StarExplode(),
                                  StarGold(),
                                  Mask(),
                                  SpecialGlow()};
  // These bounds repeat the ranges the path functions accept: 6 colours, 20 collectibles, 3 waffle
  // layers. Widening a range there needs the same change here, or the new paths are missing from
  // the list.
  for (int c = 1; c <= 6; ++c)
    for (const std::string& p : {itemPath(c), columnPath(c), rowPath(c), bombPath(c), crossPath(c), rocketPath(c),
                                 toyMinePath(c), legoBoxPath(c), pieceExplosionPath(c), bombExplosionPath(c),
                                 stripedPath(c), stripeAnimationPath(c), bigStripeAnimationPath(c)})
      out.push_back(p);
  for (int n = 1; n <= 20; ++n) out.push_back(collectiblePath(n));
  for (int n = 1; n <= 3; ++n) out.push_back(wafflePath(n));
  return out;
}
