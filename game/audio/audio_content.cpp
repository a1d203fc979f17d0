/*
 * Turns the generated music list and the effect names into components on one prefab. The builder
 * reads the list as text, has the parser check all of it, and then adds one component per set with
 * the clips that load. A missing or rejected list only costs the music: the effects bank is filled
 * either way.
 */
#include "audio_content.h"

#include <nlohmann/json.hpp>
#include <set>

#include "ox_canary.h"
#include "sfx_manager.h"
#include "tc/json.h"
#include "tc/log.h"

namespace {

int trackIndex(const std::string& name) {
  // Compares against the name of each track type in turn; the parser treats -1 as an error.
  for (int i = 0; i < kTrackTypeCount; ++i)
    if (name == trackTypeName(static_cast<TrackType>(i))) return i;
  return -1;
}

void buildCanary(tc::GameObject& root) {
  tc::Engine& e = root.engine();
  root.addComponent<OxCanary>();
  MusicList list;
  std::string err;
  auto text = e.resources().text(kMusicListPath);
  if (!text) {
    tc::logWarning("No music: the generated list Audio/music.json is missing");
  } else if (!parseMusicList(*text, list, &err)) {
    tc::logWarning("No music: Audio/music.json " + err);
    // With an empty list the two music loops below do nothing, and building carries on to the
    // effects.
    list = {};
  }
  for (const MusicSetInfo& info : list.sets) {
    auto* set = root.addComponent<OcSet>();
    set->name = info.name;
    // The cast is within range because the parser has checked the type. The targets below are
    // covered too, as each must match a listed set.
    set->type = static_cast<SetType>(info.type);
    set->lengthInSeconds = info.lengthInSeconds;
    set->canGoToAllSets = info.canGoToAllSets;
    for (int t : info.setsToGoTo) set->setsToGoTo.push_back(static_cast<SetType>(t));
    for (auto& [track, path] : info.clips)
      if (auto clip = e.resources().audioClip(path)) set->clips.push_back({static_cast<TrackType>(track), clip});
  }
  auto* canary = root.getComponent<OxCanary>();
  for (const std::string& path : list.renderedClips)
    if (auto clip = e.resources().audioClip(path)) canary->renderedClips.push_back(clip);
  // The bank holds every effect under its own name, for scenes that play effects by name.
  auto* bank = root.addComponent<OcSoundData>();
  for (const char* name : SFXManager::kClipNames)
    if (auto clip = effectClip(e, name)) {
      bank->clips.push_back({name, {clip}, 0, false});
      bank->GameClips.push_back(clip);
    }
}

}  // namespace

// All or nothing: out is written only after every check has passed. The error pointer may be null,
// and each reason is worded to follow the file name in the caller's log message.
bool parseMusicList(const std::string& json, MusicList& out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  auto doc = tc::parseJson(json);
  if (!doc.is_object() || !doc.contains("sets") || !doc["sets"].is_array()) return fail("is not a set list");
  MusicList list;
  std::set<int> types;
  try {
    for (auto& s : doc["sets"]) {
      MusicSetInfo info;
      info.name = s.at("name").get<std::string>();
      info.type = s.at("type").get<int>();
      // These defaults apply only when the key is absent. A value of the wrong type throws, like a
      // missing required key, and the catch below turns it into an error.
      info.lengthInSeconds = s.value("lengthInSeconds", 0.0f);
      info.canGoToAllSets = s.value("canGoToAllSets", false);
      info.setsToGoTo = s.value("setsToGoTo", std::vector<int>{});
      if (info.type < 0 || info.type >= kSetTypeCount)
        return fail("has a set of unknown type " + std::to_string(info.type));
      // Sets refer to each other by type, so a duplicate would make a target ambiguous.
      if (!types.insert(info.type).second) return fail("has two sets of type " + std::to_string(info.type));
      if (info.lengthInSeconds < 0) return fail("has a set with a negative length");
      for (auto& c : s.at("clips")) {
        const int t = trackIndex(c.at("track").get<std::string>());
        if (t < 0) return fail("names an unknown track in set " + info.name);
        info.clips.emplace_back(t, c.at("clip").get<std::string>());
      }
      list.sets.push_back(std::move(info));
    }
    if (doc.contains("renderedClips")) list.renderedClips = doc["renderedClips"].get<std::vector<std::string>>();
  } catch (const nlohmann::json::exception& ex) {
    return fail(std::string("is broken: ") + ex.what());
  }
  // The engine draws among the listed sets with no fallback, so every one must exist.
  for (const MusicSetInfo& info : list.sets) {
    // The types are unique and within range, so comparing counts is enough to prove that every one
    // exists. This waits until all sets are read because a set may lead to one listed after it.
    if (info.canGoToAllSets && types.size() != static_cast<size_t>(kSetTypeCount))
      return fail("lets set " + info.name + " go to all sets, but not all twelve exist");
    if (!info.canGoToAllSets && info.setsToGoTo.empty()) return fail("has set " + info.name + " leading nowhere");
    // The message counts from 1, so a missing type 3 is reported as set 4.
    for (int t : info.setsToGoTo)
      if (!types.count(t)) return fail("has set " + info.name + " leading to missing set " + std::to_string(t + 1));
  }
  out = std::move(list);
  return true;
}

std::string effectPath(const std::string& name) { return "Audio/Effects/" + name; }

// The result can be null, so test it before use, as the bank loop in buildCanary does.
std::shared_ptr<tc::AudioClip> effectClip(tc::Engine& engine, const std::string& name) {
  return engine.resources().audioClip(effectPath(name));
}

void registerAudioPrefabs(tc::Engine& engine) {
  engine.resources().registerPrefab(OxCanary::kPrefab, buildCanary);
  engine.resources().registerPrefab(SFXManager::kPrefab, buildSFXManager);
}
