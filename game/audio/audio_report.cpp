/*
 * Snapshots the mixer's voices as JSON and then empties the log of started effects, so asking
 * twice in a row doesn't list an effect twice.
 */
#include "audio_report.h"

#include <cmath>

#include "audio_log.h"
#include "ox_canary.h"

nlohmann::ordered_json audioReport(tc::Engine& engine) {
  // Asking must not create the music engine; without one, sources carry no track and "music" is
  // false.
  OxCanary* canary = OxCanary::instanceIfAny();
  // 0.12345 becomes 123.45, then 123, then 0.123.
  auto round3 = [](double v) { return std::round(v * 1000) / 1000; };
  nlohmann::ordered_json sources = nlohmann::ordered_json::array();
  for (const tc::VoiceInfo& v : engine.mixer().voices()) {
    nlohmann::ordered_json s = {
        {"clip", v.clip}, {"volume", round3(v.volume)}, {"loop", v.loop}, {"position", round3(v.position)}};
    if (canary)
      if (std::string track = canary->trackOfVoice(v.id); !track.empty()) s["track"] = track;
    sources.push_back(std::move(s));
  }
  nlohmann::ordered_json r = {{"ok", true},
                              {"master", round3(engine.mixer().masterVolume())},
                              {"music", canary ? canary->_IsMusicEnabled : false},
                              {"sources", sources},
                              {"effects", takeStartedEffects()}};
  return r;
}
