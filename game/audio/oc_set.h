#pragma once
// One set of the music: a bar of fixed length with short clips for the six tracks, and the
// sets that may follow it.
#include <memory>
#include <string>
#include <vector>

#include "oc_track.h"
#include "tc/audio.h"
#include "tc/object.h"

enum class SetType : int { Set1 = 0, Set2, Set3, Set4, Set5, Set6, Set7, Set8, Set9, Set10, Set11, Set12 };
inline constexpr int kSetTypeCount = 12;

class OcSet : public tc::Component {
 public:
  struct OcMiniClip {
    TrackType track = TrackType::Ruby;
    std::shared_ptr<tc::AudioClip> audioClip;
  };

  std::string name;
  SetType type = SetType::Set1;
  std::vector<SetType> setsToGoTo;
  bool canGoToAllSets = false;
  float lengthInSeconds = 0;  // 0: the engine's defaultSetLength
  std::vector<OcMiniClip> clips;
  OcMiniClip currentClip;

  // One of the set's clips for that track, at random; none when the set has no clip for it.
  const OcMiniClip* RandomClipForTrack(TrackType trackType) const;
};
