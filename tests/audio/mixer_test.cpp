// The engine's mixer with real Ogg files: streaming matches decoding whole, pitch, the limiter,
// broken files and the WAV recorder.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "tc/audio.h"

namespace fs = std::filesystem;
using namespace tc;

namespace {

// A stereo tone that glides, so any misplaced block of samples shows.
fs::path writeOgg(const fs::path& file, double seconds) {
  SF_INFO info{};
  info.samplerate = kAudioRate;
  info.channels = 2;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  EXPECT_TRUE(f) << sf_strerror(nullptr);
  const int64_t n = static_cast<int64_t>(seconds * kAudioRate);
  std::vector<float> s(static_cast<size_t>(n) * 2);
  double phase = 0;
  for (int64_t i = 0; i < n; ++i) {
    phase += (220.0 + 440.0 * i / n) / kAudioRate;
    s[static_cast<size_t>(i) * 2] = static_cast<float>(0.4 * std::sin(2 * M_PI * phase));
    s[static_cast<size_t>(i) * 2 + 1] = static_cast<float>(0.3 * std::sin(2 * M_PI * phase * 1.5));
  }
  sf_writef_float(f, s.data(), n);
  sf_close(f);
  return file;
}

std::vector<float> mix(Mixer& m, double seconds) {
  std::vector<float> out(static_cast<size_t>(seconds * kAudioRate) * 2);
  for (size_t at = 0; at < out.size() / 2; at += 1024)
    m.render(out.data() + at * 2, static_cast<int>(std::min<size_t>(1024, out.size() / 2 - at)));
  return out;
}

float maxDiff(const std::vector<float>& a, const std::vector<float>& b) {
  float d = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

struct Dir {
  fs::path path = fs::temp_directory_path() / ("tc-mixer-" + std::to_string(::getpid()));
  Dir() { fs::create_directories(path); }
  ~Dir() { fs::remove_all(path); }
};

}  // namespace

TEST(Mixer, AStreamedClipSoundsExactlyLikeTheSameClipDecodedWhole) {
  Dir dir;
  const fs::path file = writeOgg(dir.path / "glide.ogg", 6);
  std::string err;
  auto streamed = AudioClip::loadSound(file, &err);
  ASSERT_TRUE(streamed) << err;
  EXPECT_TRUE(streamed->streamed()) << "longer than 4 s: streamed";
  EXPECT_EQ(streamed->memoryBytes(), 0u);
  auto whole = AudioClip::loadSound(file, &err, 100);
  ASSERT_TRUE(whole && !whole->streamed());
  EXPECT_EQ(streamed->frames(), whole->frames());
  EXPECT_NEAR(streamed->length(), 6.0, 0.01);

  // Looping across the end, then a jump back: both paths give the same samples.
  Mixer a, b;
  VoiceId va = a.play(streamed, {.volume = 0.8f, .loop = true});
  VoiceId vb = b.play(whole, {.volume = 0.8f, .loop = true});
  EXPECT_LT(maxDiff(mix(a, 7.5), mix(b, 7.5)), 1e-5f);
  a.setPosition(va, 2.25);
  b.setPosition(vb, 2.25);
  EXPECT_LT(maxDiff(mix(a, 1), mix(b, 1)), 1e-5f) << "a jump after the stream has looped once";
  EXPECT_NEAR(*a.position(va), 3.25, 1e-3);
  EXPECT_GT(a.streamBufferBytes(), 0u);
  a.stop(va);
  EXPECT_EQ(a.streamBufferBytes(), 0u);

  // Half speed of a streamed clip: the same interpolation as for one held in memory.
  Mixer c, d;
  c.play(streamed, {.pitch = 0.5f});
  d.play(whole, {.pitch = 0.5f});
  EXPECT_LT(maxDiff(mix(c, 2), mix(d, 2)), 1e-5f);
}

TEST(Mixer, PitchChangesSpeedAndTheLimiterKeepsTheOutputBelowItsCeiling) {
  auto loud = std::make_shared<AudioClip>();
  loud->name = "loud";
  loud->samples.assign(static_cast<size_t>(kAudioRate) * 2, 0.5f);  // 1 s
  Mixer m;
  VoiceId fast = m.play(loud, {.pitch = 2});
  mix(m, 0.49);
  EXPECT_TRUE(m.isPlaying(fast));
  mix(m, 0.02);
  EXPECT_FALSE(m.isPlaying(fast)) << "twice the speed: half as long";

  for (int i = 0; i < 12; ++i) m.play(loud, {});
  const std::vector<float> out = mix(m, 0.5);
  float peak = 0;
  for (float x : out) peak = std::max(peak, std::fabs(x));
  EXPECT_LE(peak, Mixer::kCeiling);
  EXPECT_GT(peak, Mixer::kCeiling * 0.99f) << "turned down to the ceiling, not to silence";
  mix(m, 0.6);  // the twelve end
  m.play(loud, {.volume = 0.2f});
  mix(m, 0.3);
  const std::vector<float> after = mix(m, 0.05);
  EXPECT_NEAR(after[0], 0.2f * 0.5f * std::sqrt(2.0f) * std::cos(3.14159265f / 4), 1e-3) << "full gain again";
}

TEST(Mixer, ABrokenSoundFileIsRefusedWithAReason) {
  Dir dir;
  std::ofstream(dir.path / "junk.ogg") << "OggS but not really";
  std::string err;
  EXPECT_FALSE(AudioClip::loadSound(dir.path / "junk.ogg", &err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(AudioClip::loadSound(dir.path / "missing.ogg", &err));
}

TEST(Mixer, TheRecorderHearsEverythingAndItsWavIsReadableAtEveryMoment) {
  Dir dir;
  auto tone = std::make_shared<AudioClip>();
  tone->name = "tone";
  tone->samples.assign(static_cast<size_t>(kAudioRate) * 2, 0.25f);
  Mixer m;
  WavWriter wav;
  ASSERT_TRUE(wav.open(dir.path / "out.wav"));
  m.setRecorder([&wav](const float* f, int n) { wav.write(f, n); });
  m.play(tone, {});
  m.render(nullptr, kAudioRate / 2);  // no device: the recorder still gets the mix
  std::string err;
  auto half = AudioClip::loadWav(dir.path / "out.wav", &err);  // read while still open
  ASSERT_TRUE(half) << err;
  EXPECT_EQ(half->frames(), kAudioRate / 2);
  EXPECT_NEAR(half->samples[100], 0.25f, 1e-3);
  m.setRecorder(nullptr);
  wav.close();
}
