/*
 * Turns a score into a stereo buffer by driving FluidSynth offline. open builds the synthesiser
 * and loads the sound font, and must return true before render is called. render sets up one
 * channel per melodic part, turns the notes into a time-sorted list of on and off events, and
 * alternates between producing audio up to an event and applying it. One renderer can play many
 * scores in turn, but its synthesiser is shared state, so the main program gives each worker
 * thread its own.
 */
#include "renderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace audiogen {

// Owns the FluidSynth handles. The synthesiser is deleted before the settings it was created from,
// and the null checks cover an open that failed halfway.
struct Renderer::Impl {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  int sfont = -1;
  int rate = 48000;
  ~Impl() {
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
};

// Defined here rather than in the header because unique_ptr needs the complete Impl to delete it.
Renderer::Renderer() = default;
Renderer::~Renderer() = default;

bool Renderer::open(const std::string& soundFont, int rate, std::string* error) {
  // FluidSynth prints every missing preset it falls back on; the renders say what matters.
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
  impl_ = std::make_unique<Impl>();
  impl_->rate = rate;
  impl_->settings = new_fluid_settings();
  // Settings go in before new_fluid_synth, which is created from them. The rate must also match
  // the one render uses to turn beats into frames.
  fluid_settings_setnum(impl_->settings, "synth.sample-rate", rate);
  const SynthSetup& k = kSynthSetup;
  fluid_settings_setnum(impl_->settings, "synth.gain", k.gain);
  fluid_settings_setint(impl_->settings, "synth.polyphony", 256);
  fluid_settings_setint(impl_->settings, "synth.reverb.active", 1);
  fluid_settings_setint(impl_->settings, "synth.chorus.active", 0);
  fluid_settings_setint(impl_->settings, "synth.dynamic-sample-loading", 1);
  // One core per synthesiser, since the main program already runs several renderers in parallel.
  fluid_settings_setint(impl_->settings, "synth.cpu-cores", 1);
  fluid_settings_setnum(impl_->settings, "synth.reverb.room-size", k.reverbRoom);
  fluid_settings_setnum(impl_->settings, "synth.reverb.damp", k.reverbDamp);
  fluid_settings_setnum(impl_->settings, "synth.reverb.level", k.reverbLevel);
  fluid_settings_setnum(impl_->settings, "synth.reverb.width", k.reverbWidth);
  impl_->synth = new_fluid_synth(impl_->settings);
  if (!impl_->synth) {
    if (error) *error = "FluidSynth would not start";
    return false;
  }
  impl_->sfont = fluid_synth_sfload(impl_->synth, soundFont.c_str(), 1);
  if (impl_->sfont == FLUID_FAILED) {
    if (error) *error = "can not load the sound font " + soundFont;
    return false;
  }
  return true;
}

Stereo Renderer::render(const Score& score) {
  fluid_synth_t* s = impl_->synth;
  const int rate = impl_->rate;
  // Clears notes and controllers left by the previous score.
  fluid_synth_system_reset(s);
  struct Event {
    int64_t at;
    bool on;
    int channel, key, velocity;
  };
  std::vector<Event> events;
  int channel = 0;
  for (const Part& p : score.parts) {
    int ch = 9;  // General MIDI's drum channel
    if (!p.drums) {
      // Melodic parts step over channel 9: the ninth gets channel 8, the tenth channel 10. Drum
      // parts all share channel 9, so the last one's volume, pan and reverb hold for them all.
      if (channel == 9) ++channel;
      ch = channel++;
    }
    // FluidSynth keeps percussion kits in bank 128, so the part's own program is not used for
    // drums.
    if (p.drums)
      fluid_synth_program_select(s, 9, impl_->sfont, 128, 0);
    else
      fluid_synth_program_select(s, ch, impl_->sfont, 0, p.program);
    fluid_synth_cc(s, ch, 7, p.volume);
    fluid_synth_cc(s, ch, 10, p.pan);
    fluid_synth_cc(s, ch, 91, p.reverb);
    fluid_synth_cc(s, ch, 93, 0);
    const double secondsPerBeat = 60.0 / score.bpm;
    for (const Note& n : p.notes) {
      // At 150 bpm a beat lasts 0.4 s, so beat 2 at 48000 Hz falls on frame 38400.
      const int64_t on = static_cast<int64_t>(n.beat * secondsPerBeat * rate);
      const int64_t off = static_cast<int64_t>((n.beat + n.beats) * secondsPerBeat * rate);
      // Velocity is at least 1 because a MIDI note-on with velocity 0 means note-off.
      events.push_back({on, true, ch, n.key, std::clamp(n.velocity, 1, 127)});
      // The off event comes at least one frame after the on event. For a note of zero length the
      // sort would otherwise put the off first and leave the note sounding.
      events.push_back({std::max(on + 1, off), false, ch, n.key, 0});
    }
  }
  // Note-offs before note-ons at the same moment, so a repeated note restarts cleanly.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.at != b.at ? a.at < b.at : (!a.on && b.on); });
  // For example 32 beats at 150 bpm are 12.8 s, or 614400 frames at 48000 Hz, and a 2 s tail adds
  // 96000.
  const int64_t musical = static_cast<int64_t>(score.lengthSeconds() * rate);
  const int64_t total = musical + static_cast<int64_t>(score.tailSeconds * rate);
  Stereo out(static_cast<double>(total) / rate, rate);
  int64_t pos = 0;
  // Advances the audio to a frame, in blocks of at most 4096. Events at the same frame cause no
  // rendering between them, and times past the end are cut to total.
  auto renderTo = [&](int64_t until) {
    until = std::min(until, total);
    while (pos < until) {
      const int n = static_cast<int>(std::min<int64_t>(until - pos, 4096));
      fluid_synth_write_float(s, n, out.l.data() + pos, 0, 1, out.r.data() + pos, 0, 1);
      pos += n;
    }
  };
  for (const Event& e : events) {
    renderTo(e.at);
    if (e.on)
      fluid_synth_noteon(s, e.channel, e.key, e.velocity);
    else
      fluid_synth_noteoff(s, e.channel, e.key);
  }
  renderTo(total);
  if (score.loop) {
    // The ringing past the loop point belongs to the loop's start: fold it back and cut.
    for (int64_t i = musical; i < total; ++i) {
      out.l[static_cast<size_t>(i - musical)] += out.l[static_cast<size_t>(i)];
      out.r[static_cast<size_t>(i - musical)] += out.r[static_cast<size_t>(i)];
    }
    // The loop is now exactly its musical length, so repeats stay on the beat.
    out.resize(static_cast<size_t>(musical));
  } else {
    out.declick(0, 0.05);
  }
  return out;
}

// Goes into each clip's fingerprint, so a new sound setting must be added here or old clips are
// kept. Six decimals are written; smaller changes go unnoticed.
std::string SynthSetup::describe() const {
  return std::to_string(gain) + "," + std::to_string(reverbRoom) + "," + std::to_string(reverbDamp) + "," +
         std::to_string(reverbLevel) + "," + std::to_string(reverbWidth);
}

std::string findSoundFont() {
  // A non-empty variable wins without a check that the file exists; a bad path shows up later as a
  // failure in open.
  if (const char* env = std::getenv("TC_SOUNDFONT"); env && *env) return env;
  for (const char* p : {"/usr/share/sounds/sf3/MuseScore_General_Lite.sf3",
                        "/usr/share/sounds/sf3/MuseScore_General.sf3", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                        "/usr/share/sounds/sf3/default-GM.sf3", "/usr/share/sounds/sf2/default-GM.sf2"}) {
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) return p;
  }
  return {};
}

}  // namespace audiogen
