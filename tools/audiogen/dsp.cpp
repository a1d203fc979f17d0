/*
 * Builds short stereo sounds in memory and saves them as Ogg Vorbis. The generators step sample by
 * sample, multiplying a wave or filtered noise by a gain curve, and return a fresh buffer with
 * identical channels. Such buffers are then layered with mix and reworked in place by the filters
 * and effects. Sample values may pass 1 along the way and are clamped only on writing, so level
 * changes belong before writeOgg.
 */
#include "dsp.h"

#include <sndfile.h>

#include <algorithm>
#include <system_error>

namespace audiogen {

Stereo::Stereo(double seconds, int sampleRate) : rate(sampleRate) {
  resize(static_cast<size_t>(std::max(0.0, seconds) * rate));
}

// Both channels must keep the same length, because size() looks at the left one only. Added frames
// are silent.
void Stereo::resize(size_t frames) {
  l.resize(frames, 0.f);
  r.resize(frames, 0.f);
}

// Samples are added one for one with no rate conversion, so both buffers need the same rate. A
// negative start counts as 0, and the target grows if the source runs past its end. Pan 0 gives
// cos(45°) * sqrt(2) = 1 on each side; pan -1 gives about 1.41 left and 0 right.
void Stereo::mix(const Stereo& src, double atSeconds, float gain, float pan) {
  const size_t at = static_cast<size_t>(std::max(0.0, atSeconds) * rate);
  if (at + src.size() > size()) resize(at + src.size());
  const double angle = (pan + 1) * 0.25 * kPi;
  const float gl = static_cast<float>(std::cos(angle) * std::sqrt(2.0)) * gain;
  const float gr = static_cast<float>(std::sin(angle) * std::sqrt(2.0)) * gain;
  for (size_t i = 0; i < src.size(); ++i) {
    l[at + i] += src.l[i] * gl;
    r[at + i] += src.r[i] * gr;
  }
}

float Stereo::peak() const {
  float p = 0;
  for (size_t i = 0; i < size(); ++i) p = std::max({p, std::fabs(l[i]), std::fabs(r[i])});
  return p;
}

void Stereo::scale(float g) {
  for (auto& x : l) x *= g;
  for (auto& x : r) x *= g;
}

void Stereo::normalizePeak(float target) {
  const float p = peak();
  // A silent buffer stays as it is, which avoids dividing by zero.
  if (p > 0) scale(target / p);
}

void Stereo::declick(double inSeconds, double outSeconds) {
  const size_t n = size();
  // Fades are capped at the clip length, so on a very short clip they overlap and multiply. At
  // 48000 Hz the defaults cover 96 and 480 samples.
  const size_t a = std::min(n, static_cast<size_t>(inSeconds * rate));
  const size_t b = std::min(n, static_cast<size_t>(outSeconds * rate));
  for (size_t i = 0; i < a; ++i) {
    float g = static_cast<float>(i) / a;
    l[i] *= g, r[i] *= g;
  }
  for (size_t i = 0; i < b; ++i) {
    float g = static_cast<float>(i) / b;
    l[n - 1 - i] *= g, r[n - 1 - i] *= g;
  }
}

double Glide::at(double t) const {
  if (seconds <= 0 || t >= seconds) return to;
  // Equal times give equal pitch ratios: 400 to 100 Hz over 1 s passes 200 Hz at 0.5 s. This needs
  // a nonzero start and an end of the same sign.
  return from * std::pow(to / from, t / seconds);
}

double Envelope::at(double t, double length) const {
  auto held = [&](double x) {
    if (x < attack) return x / attack;
    x -= attack;
    if (decay <= 0) return sustain;
    // Exponential decay toward the sustain level: percussive, like a struck toy.
    return sustain + (1 - sustain) * std::exp(-x / decay * 3.0);
  };
  if (t < length) return held(t);
  // Release starts from the level actually reached: with a 0.1 s attack, a 0.05 s note fades from
  // 0.5. A zero release returns before the division.
  const double fromLevel = held(length);
  const double x = t - length;
  return x >= release ? 0.0 : fromLevel * (1 - x / release);
}

namespace {
// Phase counts cycles, not radians, and only its fractional part matters.
double waveAt(Wave w, double phase) {
  const double p = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine:
      return std::sin(2 * kPi * p);
    case Wave::Triangle:
      return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Wave::Square:
      // A few odd harmonics only: square enough to sound chiptune, soft enough not to buzz.
      return (std::sin(2 * kPi * p) + std::sin(6 * kPi * p) / 3 + std::sin(10 * kPi * p) / 5 +
              std::sin(14 * kPi * p) / 7) *
             0.8;
    case Wave::Saw: {
      double s = 0;
      // Stopping at eight harmonics keeps fundamentals under 3000 Hz free of aliasing at a 48000
      // Hz rate.
      for (int k = 1; k <= 8; ++k) s += std::sin(2 * kPi * k * p) / k;
      return s * 0.55;
    }
  }
  return 0;
}
}  // namespace

Stereo tone(Wave w, Glide pitch, double length, Envelope env, float gain, double vibratoHz, double vibratoDepth,
            int rate) {
  Stereo s(length + env.release, rate);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double hz = pitch.at(t);
    if (vibratoHz > 0) hz *= 1 + vibratoDepth * std::sin(2 * kPi * vibratoHz * t);
    // Phase is accumulated rather than computed as hz * t, so a changing pitch bends smoothly
    // without jumps in the wave.
    phase += hz / rate;
    const float v = static_cast<float>(waveAt(w, phase) * env.at(t, length)) * gain;
    s.l[i] = s.r[i] = v;
  }
  return s;
}

Stereo bell(double hz, double length, double ratio, double index, double decaySeconds, float gain, int rate) {
  Stereo s(length, rate);
  double pc = 0, pm = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double amp = std::exp(-t / decaySeconds) * std::min(1.0, t / 0.002);
    // Modulation dies away 2.5 times as fast as loudness, so a bright strike settles into a nearly
    // pure sine.
    const double idx = index * std::exp(-t / (decaySeconds * 0.4));
    pc += hz / rate;
    pm += hz * ratio / rate;
    const float v = static_cast<float>(std::sin(2 * kPi * pc + idx * std::sin(2 * kPi * pm)) * amp) * gain;
    s.l[i] = s.r[i] = v;
  }
  return s;
}

Stereo noise(Glide centre, double q, double length, Envelope env, float gain, uint32_t seed, int rate) {
  Stereo s(length + env.release, rate);
  Rng rng(seed);
  // State-variable band-pass.
  double low = 0, band = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // The centre is capped at a fifth of the rate, holding f to about 1.18; this filter form
    // becomes unstable as f approaches 2.
    const double f = 2 * std::sin(kPi * std::min(centre.at(t), rate * 0.2) / rate);
    const double in = rng.bipolar();
    low += f * band;
    const double high = in - low - band / q;
    band += f * high;
    const float v = static_cast<float>(band * env.at(t, length)) * gain;
    s.l[i] = s.r[i] = v;
  }
  return s;
}

void lowPass(Stereo& s, double cutoffHz) {
  // One-pole smoothing: 1000 Hz at a 48000 Hz rate gives a of about 0.123, the share of the
  // remaining gap closed per sample.
  const float a = static_cast<float>(1 - std::exp(-2 * kPi * cutoffHz / s.rate));
  float yl = 0, yr = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    yl += (s.l[i] - yl) * a;
    yr += (s.r[i] - yr) * a;
    s.l[i] = yl, s.r[i] = yr;
  }
}

void room(Stereo& s, float wet) {
  struct Tap {
    double ms;
    float gl, gr;
  };
  static const Tap taps[] = {{11, 0.5f, 0.3f},   {17, 0.3f, 0.5f}, {23, 0.4f, 0.25f}, {31, 0.2f, 0.4f},
                             {43, 0.25f, 0.15f}, {59, 0.1f, 0.2f}, {71, 0.12f, 0.08f}};
  const size_t n0 = s.size();
  // The extra 80 ms leaves space for the latest reflection, at 71 ms.
  s.resize(n0 + static_cast<size_t>(0.08 * s.rate));
  // Reflections read from this copy, so they never feed later taps and build up echoes of echoes.
  Stereo dry = s;
  for (const Tap& t : taps) {
    const size_t d = static_cast<size_t>(t.ms / 1000 * s.rate);
    for (size_t i = 0; i + d < s.size() && i < n0; ++i) {
      const float m = (dry.l[i] + dry.r[i]) * 0.5f * wet;
      s.l[i + d] += m * t.gl;
      s.r[i + d] += m * t.gr;
    }
  }
}

void panSweep(Stereo& s, float from, float to) {
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    // The divisor is at least 1, so a single-sample buffer simply takes the starting pan.
    const double pan = from + (to - from) * (static_cast<double>(i) / std::max<size_t>(1, n - 1));
    const double angle = (pan + 1) * 0.25 * kPi;
    const float m = (s.l[i] + s.r[i]) * 0.5f;
    s.l[i] = m * static_cast<float>(std::cos(angle) * std::sqrt(2.0));
    s.r[i] = m * static_cast<float>(std::sin(angle) * std::sqrt(2.0));
  }
}

bool writeOgg(const std::filesystem::path& file, const Stereo& s, double quality, std::string* error) {
  std::filesystem::path tmp = file;
  tmp += ".part";
  SF_INFO info{};
  info.samplerate = s.rate;
  info.channels = 2;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(tmp.c_str(), SFM_WRITE, &info);
  if (!f) {
    if (error) *error = std::string("can not write ") + tmp.string() + ": " + sf_strerror(nullptr);
    return false;
  }
  double q = quality;
  sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &q, sizeof(q));
  std::vector<float> inter(s.size() * 2);
  for (size_t i = 0; i < s.size(); ++i) {
    inter[i * 2] = std::clamp(s.l[i], -1.f, 1.f);
    inter[i * 2 + 1] = std::clamp(s.r[i], -1.f, 1.f);
  }
  const sf_count_t wrote = sf_writef_float(f, inter.data(), static_cast<sf_count_t>(s.size()));
  const bool ok = wrote == static_cast<sf_count_t>(s.size());
  // The error text has to be fetched before sf_close releases the handle.
  if (!ok && error) *error = std::string("short write to ") + tmp.string() + ": " + sf_strerror(f);
  sf_close(f);
  std::error_code ec;
  if (!ok) {
    std::filesystem::remove(tmp, ec);
    return false;
  }
  // Renaming waits until the file is closed and complete; the temporary sits in the same
  // directory, so this replaces the target without copying data.
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    if (error) *error = "can not rename " + tmp.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace audiogen
