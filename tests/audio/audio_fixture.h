#pragma once
// A fresh engine stepped like the headless backend (a frame, then the mixer by the same span),
// and clips made on the spot, so the music engine's timing is tested without generated content.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ox_canary.h"
#include "tc/engine.h"

namespace audio_test {

inline std::shared_ptr<tc::AudioClip> clip(const std::string& name, double seconds, float level = 0.05f) {
  auto c = std::make_shared<tc::AudioClip>();
  c->name = name;
  c->samples.assign(static_cast<size_t>(seconds * tc::kAudioRate) * 2, level);
  return c;
}

struct SetSpec {
  SetType type;
  float length;
  std::vector<SetType> next;
  std::vector<std::pair<TrackType, std::shared_ptr<tc::AudioClip>>> clips;
};

struct Fixture {
  tc::Engine e;
  static constexpr float kDt = 1.0f / 60;

  // Registers a "Canary" with these sets, pieces and effects, and makes the engine.
  OxCanary& canary(std::vector<SetSpec> sets, std::vector<std::shared_ptr<tc::AudioClip>> rendered = {},
                   std::function<void(tc::GameObject&)> extra = {}) {
    e.resources().registerPrefab(OxCanary::kPrefab, [sets, rendered, extra](tc::GameObject& root) {
      auto* c = root.addComponent<OxCanary>();
      c->renderedClips = rendered;
      for (const SetSpec& s : sets) {
        auto* set = root.addComponent<OcSet>();
        set->type = s.type;
        set->lengthInSeconds = s.length;
        set->setsToGoTo = s.next;
        for (auto& [track, cl] : s.clips) set->clips.push_back({track, cl});
      }
      if (extra) extra(root);
    });
    return OxCanary::Singleton();
  }
  void step() {
    e.frame(kDt);
    e.mixer().render(nullptr, tc::kAudioRate / 60);
  }
  void run(float seconds) {
    const int n = static_cast<int>(seconds / kDt + 0.5f);
    for (int i = 0; i < n; ++i) step();
  }
  // Voices now playing the clip of that name.
  int playing(const std::string& name) {
    int n = 0;
    for (auto& v : e.mixer().voices()) n += v.clip == name;
    return n;
  }
};

}  // namespace audio_test
