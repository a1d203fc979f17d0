/*
 * Draws one of the track's clips; the returned pointer leads into clips and lasts until that
 * vector changes.
 */
#include "oc_set.h"

#include "audio_random.h"

const OcSet::OcMiniClip* OcSet::RandomClipForTrack(TrackType trackType) const {
  std::vector<const OcMiniClip*> found;
  for (const OcMiniClip& c : clips)
    if (c.track == trackType) found.push_back(&c);
  if (found.empty()) return nullptr;
  return found[static_cast<size_t>(audioRandom().range(0, static_cast<int>(found.size())))];
}
