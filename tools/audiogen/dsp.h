#pragma once
// The small synthesiser the sound effects are made with: stereo buffers, oscillators with
// pitch glides, envelopes, noise, a filter, a little room, and Ogg Vorbis output.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace audiogen {

constexpr double kPi = 3.14159265358979323846;

struct Stereo {
  int rate = 48000;
  std::vector<float> l, r;
  explicit Stereo(double seconds = 0, int sampleRate = 48000);
  size_t size() const { return l.size(); }
  double seconds() const { return static_cast<double>(l.size()) / rate; }
  void resize(size_t frames);
  // Adds `src` starting at `atSeconds`, scaled and panned (-1..1, equal power).
  void mix(const Stereo& src, double atSeconds, float gain = 1, float pan = 0);
  float peak() const;
  void scale(float g);
  void normalizePeak(float target);
  // A short fade at both ends, so no clip starts or stops with a click.
  void declick(double inSeconds = 0.002, double outSeconds = 0.01);
};

// A frequency that moves from `from` to `to` Hz over `seconds` on an exponential path.
struct Glide {
  double from, to, seconds;
  double at(double t) const;
};

enum class Wave { Sine, Triangle, Square, Saw };

// An attack / decay-to-sustain / release envelope over a note of `length` seconds.
struct Envelope {
  double attack = 0.002, decay = 0.1, sustain = 0.0, release = 0.05;
  double at(double t, double length) const;
};

// One tone: a wave whose pitch follows `pitch`, shaped by `env`; `vibratoHz` and `vibratoDepth`
// (a fraction of the pitch) wobble it. Band-limited enough for short bright effects.
Stereo tone(Wave w, Glide pitch, double length, Envelope env, float gain = 0.5f, double vibratoHz = 0,
            double vibratoDepth = 0, int rate = 48000);
// A two-operator FM bell: `ratio` sets the colour (3.5 is glassy, 1.4 is woody), `index` the
// brightness at the start, falling away with the decay.
Stereo bell(double hz, double length, double ratio, double index, double decaySeconds, float gain = 0.5f,
            int rate = 48000);
// White noise through a band-pass whose centre glides, shaped by `env`.
Stereo noise(Glide centre, double q, double length, Envelope env, float gain, uint32_t seed, int rate = 48000);

// Filters and effects, in place.
void lowPass(Stereo& s, double cutoffHz);
// A little room: a few spread early reflections, so dry synth tones sound less clinical.
void room(Stereo& s, float wet);
void panSweep(Stereo& s, float from, float to);

// Ogg Vorbis at `quality` (0..1). False with a reason on failure; the old file stays until the
// new one is whole (written beside it, then renamed).
bool writeOgg(const std::filesystem::path& file, const Stereo& s, double quality, std::string* error);

// Deterministic noise for repeatable builds.
struct Rng {
  uint32_t state;
  explicit Rng(uint32_t seed) : state(seed ? seed : 1) {}
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  float uniform() { return static_cast<float>(next() >> 8) / 16777216.0f; }  // [0, 1)
  float bipolar() { return uniform() * 2 - 1; }
};

inline double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

}  // namespace audiogen
