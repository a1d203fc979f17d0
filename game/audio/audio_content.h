#pragma once
// The generated music and effects as the game's objects: the "Canary" prefab with its sets and
// pieces, and the effect clips by name.
#include <memory>
#include <string>
#include <vector>

#include "tc/audio.h"
#include "tc/engine.h"

// Registers the "Canary" prefab (and the manager prefab "SFXManager").
void registerAudioPrefabs(tc::Engine& engine);

// Reads the set list the generator wrote. False, with the reason, when the list is missing or
// inconsistent (a set leading to a set that does not exist): the music then stays silent.
struct MusicSetInfo {
  std::string name;
  int type = 0;
  float lengthInSeconds = 0;
  std::vector<int> setsToGoTo;
  bool canGoToAllSets = false;
  std::vector<std::pair<int, std::string>> clips;  // track, clip resource path
};
struct MusicList {
  std::vector<MusicSetInfo> sets;
  std::vector<std::string> renderedClips;
};
bool parseMusicList(const std::string& json, MusicList& out, std::string* error);

inline constexpr const char* kMusicListPath = "Audio/music";
// "Audio/Effects/" followed by the clip name.
std::shared_ptr<tc::AudioClip> effectClip(tc::Engine& engine, const std::string& name);
// The resource path of an effect clip ("Audio/Effects/<name>").
std::string effectPath(const std::string& name);
