// The engine's mixer with real Ogg files: streaming matches decoding whole, pitch, the limiter,
// broken files and the WAV recorder.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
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

// Ogg files of every shape the game may meet: the length read from the pages must be the very
// length decoding gives, or an unheard voice would end at another frame than a heard one.
TEST(Mixer, AnOggClipOnlyLookedAtKnowsTheLengthDecodingGives) {
  Dir dir;
  struct Case {
    int rate, channels;
    double seconds;
  };
  const Case cases[] = {{48000, 2, 0.01}, {48000, 2, 0.37}, {48000, 1, 1.5}, {44100, 2, 0.8},
                        {22050, 1, 2.2},  {48000, 2, 3.9},  {48000, 2, 5.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " ch, " + std::to_string(c.seconds));
    const fs::path file = dir.path / "clip.ogg";
    SF_INFO info{};
    info.samplerate = c.rate;
    info.channels = c.channels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(f);
    const int64_t n = static_cast<int64_t>(c.seconds * c.rate);
    std::vector<float> s(static_cast<size_t>(n * c.channels));
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(0.3 * std::sin(i * 0.05));
    sf_writef_float(f, s.data(), n);
    sf_close(f);

    auto peek = peekOggVorbis(file);
    ASSERT_TRUE(peek);
    EXPECT_EQ(peek->rate, c.rate);
    EXPECT_EQ(peek->channels, c.channels);
    EXPECT_EQ(peek->frames, n);
    auto eager = AudioClip::loadSound(file);
    auto lazy = AudioClip::openSound(file);
    ASSERT_TRUE(eager && lazy);
    ASSERT_EQ(lazy->streamed(), eager->streamed());
    EXPECT_EQ(lazy->frames(), eager->frames());
    if (lazy->streamed()) continue;
    EXPECT_FALSE(lazy->playable()) << "nothing decoded yet";
    EXPECT_EQ(lazy->memoryBytes(), 0u);
    ASSERT_TRUE(lazy->decode());
    EXPECT_EQ(lazy->samples, eager->samples);
  }
}

TEST(Mixer, UnheardVoicesKeepTimeWithoutDecodingAndSoundTheSameOnceHeard) {
  Dir dir;
  const fs::path shortFile = writeOgg(dir.path / "short.ogg", 0.5);
  const fs::path longFile = writeOgg(dir.path / "long.ogg", 6);
  auto eager = AudioClip::loadSound(shortFile, nullptr, 100);
  auto effect = AudioClip::openSound(shortFile);
  auto music = AudioClip::openSound(longFile);
  ASSERT_TRUE(eager && effect && music && music->streamed());

  // Nobody listens: the effect ends when a decoded one would, and nothing was decoded.
  Mixer quiet;
  const VoiceId v = quiet.play(effect, {.delaySeconds = 0.1});
  quiet.play(music, {.loop = true});
  Mixer reference;
  const VoiceId r = reference.play(eager, {.delaySeconds = 0.1});
  for (int i = 0; i < 40; ++i) {
    quiet.render(nullptr, 800);
    reference.render(nullptr, 800);
    ASSERT_EQ(quiet.isPlaying(v), reference.isPlaying(r)) << "frame " << i;
  }
  EXPECT_FALSE(effect->playable());
  EXPECT_EQ(quiet.streamBufferBytes(), 0u) << "no stream opened for nobody";

  // A device starts listening in the middle of a clip: the rest sounds as the decoded clip's rest.
  Mixer heard, decoded;
  heard.play(effect, {.volume = 0.7f});
  decoded.play(eager, {.volume = 0.7f});
  heard.render(nullptr, 4000);
  decoded.render(nullptr, 4000);
  heard.setDeviceActive(true);
  EXPECT_TRUE(effect->playable());
  EXPECT_LT(maxDiff(mix(heard, 0.5), mix(decoded, 0.5)), 1e-6f);

  // And a recorder counts as a listener from the voice's first frame.
  auto effect2 = AudioClip::openSound(shortFile);
  Mixer recorded;
  std::vector<float> got;
  recorded.setRecorder([&](const float* f, int count) { got.insert(got.end(), f, f + count * 2); });
  recorded.play(effect2, {});
  EXPECT_TRUE(effect2->playable());
  recorded.render(nullptr, 1024);
  Mixer plain;
  plain.play(eager, {});
  std::vector<float> want(2048);
  plain.render(want.data(), 1024);
  ASSERT_EQ(got.size(), want.size());
  EXPECT_LT(maxDiff(got, want), 1e-6f);
}

TEST(Mixer, AnOggFileThatCanNotBeDecodedStaysSilentAndKeepsItsLength) {
  Dir dir;
  const fs::path file = writeOgg(dir.path / "cut.ogg", 0.5);
  auto clip = AudioClip::openSound(file);
  ASSERT_TRUE(clip);
  const int64_t frames = clip->frames();
  // The file breaks after it was looked at (a damaged install): the game plays on in silence.
  { std::ofstream(file, std::ios::binary | std::ios::trunc) << "OggS broken"; }
  Mixer m;
  m.setDeviceActive(true);
  const VoiceId v = m.play(clip, {});
  EXPECT_FALSE(clip->playable());
  EXPECT_EQ(clip->frames(), frames);
  const auto out = mix(m, 0.1);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.f);
  EXPECT_TRUE(m.isPlaying(v));
  // A file that is no Ogg at all is read the old way and refused with a reason.
  std::string err;
  EXPECT_FALSE(AudioClip::openSound(file, &err));
  EXPECT_FALSE(err.empty());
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
