/*
 * The tests exercise the engine's audio, HTTP, clock and curve code without a sound device or an
 * outside server. Mixer tests call render by hand, so a voice moves on only by the frames asked
 * for and its position can be worked out exactly. Source tests set fields on an AudioSource and
 * read the resulting voice back from the engine's mixer. HTTP tests answer requests through a fake
 * transport, or let a real one be refused on loopback.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tc/animation_curve.h"
#include "tc/clock.h"
#include "tc/components.h"
#include "tc/engine.h"
#include "tc/http.h"

using namespace tc;

namespace {

// Samples are interleaved, so their number must be a multiple of channels; nothing here checks it.
std::vector<uint8_t> wav16(int rate, int channels, const std::vector<int16_t>& samples) {
  auto put32 = [](std::vector<uint8_t>& b, uint32_t v) {
    // WAV numbers are little-endian, so the low byte goes first whatever the host's own order.
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto put16 = [](std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  std::vector<uint8_t> b;
  uint32_t dataLen = static_cast<uint32_t>(samples.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  put32(b, 36 + dataLen);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // The fmt body is 16 bytes: format 1 (integer PCM), channels, rate, bytes per second, bytes per
  // frame and bits per sample.
  put32(b, 16);
  put16(b, 1);
  put16(b, static_cast<uint16_t>(channels));
  put32(b, static_cast<uint32_t>(rate));
  put32(b, static_cast<uint32_t>(rate * channels * 2));
  put16(b, static_cast<uint16_t>(channels * 2));
  put16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(b, dataLen);
  for (int16_t s : samples) put16(b, static_cast<uint16_t>(s));
  return b;
}

TEST(Audio, WavLoadsAndResamples) {
  std::string err;
  // 16384 of a full scale of 32768 gives 0.5, and kAudioRate frames make exactly one second.
  auto mono = AudioClip::fromWavBytes(wav16(kAudioRate, 1, std::vector<int16_t>(kAudioRate, 16384)), "tone", &err);
  ASSERT_TRUE(mono) << err;
  EXPECT_EQ(mono->frames(), kAudioRate);
  EXPECT_NEAR(mono->length(), 1.0f, 1e-6);
  EXPECT_NEAR(mono->samples[0], 0.5f, 1e-4);
  EXPECT_NEAR(mono->samples[1], 0.5f, 1e-4) << "mono is copied to both sides";
  // 22050 stereo frames at 22050 Hz are also one second, and resampling must keep that length
  // whatever the new frame count.
  auto half = AudioClip::fromWavBytes(wav16(22050, 2, std::vector<int16_t>(22050 * 2, 0)), "x", &err);
  ASSERT_TRUE(half);
  EXPECT_NEAR(half->length(), 1.0f, 1e-3);
  // The input ends inside the RIFF size field, so the loader must return null and give a reason
  // instead of reading past the end.
  std::vector<uint8_t> junk{'R', 'I', 'F', 'F', 0, 0};
  EXPECT_FALSE(AudioClip::fromWavBytes(junk, "bad", &err));
  EXPECT_FALSE(err.empty());
}

TEST(Audio, MixerPlaysLoopsDelaysAndPans) {
  Mixer m;
  auto clip = std::make_shared<AudioClip>();
  clip->samples.assign(100 * 2, 0.5f);  // 100 frames
  std::vector<float> out(64 * 2);

  VoiceId once = m.play(clip, {.volume = 1, .pan = -1});
  m.render(out.data(), 64);
  EXPECT_GT(out[0], 0.5f) << "hard left is louder on the left";
  EXPECT_NEAR(out[1], 0, 1e-4);
  // The second block brings the total to 128 frames, past the clip's 100.
  m.render(out.data(), 64);
  EXPECT_FALSE(m.isPlaying(once)) << "a one-off voice ends with its clip";

  VoiceId looped = m.play(clip, {.loop = true});
  // A null output still moves the voices on: 640 frames are six full passes and 40 frames more.
  for (int i = 0; i < 10; ++i) m.render(nullptr, 64);
  EXPECT_TRUE(m.isPlaying(looped));
  EXPECT_NEAR(*m.position(looped), (640 % 100) / double(kAudioRate), 1e-9);
  // Left running, this voice would sound during the silence check below.
  m.stop(looped);

  // The delay is exactly one block of 64 frames, so the first render is silent and the second
  // starts with the clip.
  VoiceId later = m.play(clip, {.delaySeconds = 64.0 / kAudioRate});
  m.render(out.data(), 64);
  EXPECT_FLOAT_EQ(out[0], 0) << "silent during its delay";
  m.render(out.data(), 64);
  EXPECT_GT(out[0], 0);
  m.stop(later);
  // The buffer still holds sound from the last render, so a zero afterwards shows that render
  // wrote silence over it.
  m.setMasterVolume(0);
  m.play(clip, {});
  m.render(out.data(), 64);
  EXPECT_FLOAT_EQ(out[0], 0);
}

TEST(Audio, QueuedVoiceChangesLandInOrderWithTheOthers) {
  Mixer m;
  auto clip = std::make_shared<AudioClip>();
  clip->samples.assign(1000 * 2, 0.5f);
  const VoiceId v = m.play(clip, {});
  // Returns a copy taken at each call, so every check sees the mixer as it is then; it expects the
  // voice under test to be the first in the list.
  auto voice = [&m] { return m.voices().at(0); };

  m.setVoice(v, 0.25f, 0.5f, true, 2.f);
  EXPECT_FLOAT_EQ(voice().volume, 0.25f) << "seen before any mix";
  EXPECT_FLOAT_EQ(voice().pan, 0.5f);
  EXPECT_TRUE(voice().loop);
  EXPECT_FLOAT_EQ(voice().pitch, 2.f);
  m.setVolume(v, 0.75f);
  EXPECT_FLOAT_EQ(voice().volume, 0.75f) << "a call after a queued change wins";
  EXPECT_FLOAT_EQ(voice().pan, 0.5f);

  // Two values are out of range: pan -3 must read back as -1, and pitch 0 as 1.
  m.setVoice(v, 0.1f, -3.f, false, 0.f);
  m.render(nullptr, 16);
  EXPECT_FLOAT_EQ(voice().volume, 0.1f);
  EXPECT_FLOAT_EQ(voice().pan, -1.f) << "clamped as setPan clamps";
  EXPECT_FALSE(voice().loop);
  EXPECT_FLOAT_EQ(voice().pitch, 1.f);

  // Far more changes than the queue holds, with nobody mixing: all land, the last one stands.
  for (int i = 1; i <= 1000; ++i) m.setVoice(v, static_cast<float>(i) / 1000, 0, false, 1);
  EXPECT_FLOAT_EQ(voice().volume, 1.f);

  // Queued for a voice that then stops: the next voice does not get it.
  m.setVoice(v, 0.3f, 0, false, 1);
  m.stop(v);
  const VoiceId w = m.play(clip, {.volume = 0.9f});
  m.render(nullptr, 16);
  // The count comes first because voice() reads entry 0, which is the new voice only once the
  // stopped one has left the list.
  ASSERT_EQ(m.voiceCount(), 1u);
  EXPECT_EQ(voice().id, w);
  EXPECT_FLOAT_EQ(voice().volume, 0.9f);
}

TEST(Audio, ASourceTellsItsVoiceOnlyWhatChanged) {
  Engine e;
  auto clip = std::make_shared<AudioClip>();
  clip->samples.assign(kAudioRate * 2, 0.1f);
  auto* src = e.createObject("Effect")->addComponent<AudioSource>();
  src->clip = clip;
  src->volume = 0.5f;
  src->loop = true;
  src->play();
  e.frame(0.01f);
  auto voice = [&e] { return e.mixer().voices().at(0); };
  EXPECT_FLOAT_EQ(voice().volume, 0.5f);
  // Nothing changed on the source: its frames leave the voice as the mixer has it.
  e.mixer().setVolume(src->voiceId(), 0.2f);
  e.frame(0.01f);
  EXPECT_FLOAT_EQ(voice().volume, 0.2f);
  src->volume = 0.6f;
  e.frame(0.01f);
  EXPECT_FLOAT_EQ(voice().volume, 0.6f);
  // Muting sends volume 0 to the voice but leaves the source's own 0.6 alone, which the replay
  // below relies on.
  src->mute = true;
  src->panStereo = -0.5f;
  e.frame(0.01f);
  EXPECT_FLOAT_EQ(voice().volume, 0.f);
  EXPECT_FLOAT_EQ(voice().pan, -0.5f);
  // A new play starts from what the source says, and the next change is sent again.
  src->mute = false;
  // No frame runs before the check, so play itself must hand over the volume.
  src->play();
  EXPECT_FLOAT_EQ(voice().volume, 0.6f);
  src->volume = 0.5f;
  // Sends the change at once, where the steps above left that to a frame.
  src->apply();
  EXPECT_FLOAT_EQ(voice().volume, 0.5f);
}

TEST(Audio, SourceFollowsItsObject) {
  Engine e;
  auto clip = std::make_shared<AudioClip>();
  clip->samples.assign(kAudioRate * 2, 0.1f);
  GameObject* go = e.createObject("Music");
  auto* src = go->addComponent<AudioSource>();
  src->clip = clip;
  src->loop = true;
  src->play();
  EXPECT_TRUE(src->isPlaying());
  // Half a second is mixed by hand, since the source's time follows the frames its voice has
  // played.
  e.mixer().render(nullptr, kAudioRate / 2);
  EXPECT_NEAR(src->time(), 0.5f, 1e-3);
  src->setTime(0.25f);
  EXPECT_NEAR(src->time(), 0.25f, 1e-3);
  // The clip loops and would not end by itself, so an empty mixer after the frame shows that the
  // voice went with its object.
  e.destroy(go);
  e.frame(0.01f);
  EXPECT_EQ(e.mixer().voiceCount(), 0u);
}

TEST(Http, FormIsEncodedInFieldOrder) {
  FormFields f{{"fbid", "12 34"}, {"name", "Zoë & co"}, {"score", "a+b/c=="}};
  // A space becomes %20 and not a plus, ë becomes its two UTF-8 bytes, and + / = are escaped so
  // that base64 text arrives unchanged.
  EXPECT_EQ(encodeForm(f), "fbid=12%2034&name=Zo%C3%AB%20%26%20co&score=a%2Bb%2Fc%3D%3D");
}

TEST(Http, FakeTransportAnswersWhenTheTestSays) {
  auto fake = std::make_unique<FakeTransport>();
  // The engine takes ownership below, so this plain pointer is good only while e lives.
  FakeTransport* t = fake.get();
  Engine e({.transport = std::move(fake)});
  auto r = e.http().postForm("http://127.0.0.1:1/PostData.php", {{"a", "1"}});
  EXPECT_FALSE(r->isDone());
  ASSERT_EQ(t->pending.size(), 1u);
  EXPECT_EQ(t->pending[0]->body, "a=1");
  t->respond(0, 200, "ok");
  EXPECT_TRUE(r->succeeded());
  EXPECT_EQ(r->response, "ok");
  auto g = e.http().get("http://127.0.0.1:1/pic.png");
  // Index 0 is right again because the answered request has left the pending list.
  t->fail(0, "timeout");
  EXPECT_TRUE(g->isDone());
  EXPECT_FALSE(g->succeeded());
}

TEST(Http, OfflineAndUnreachableRequestsFailWithoutHanging) {
  // With no transport given, a request has already failed when postForm returns, with no frame
  // run.
  Engine offline;
  auto r = offline.http().postForm("http://127.0.0.1:9/x", {});
  EXPECT_TRUE(r->isDone());
  EXPECT_FALSE(r->succeeded());

  Engine e({.transport = makeCurlTransport()});
  // Port 9 on loopback: nothing listens there, so the connection is refused at once.
  auto c = e.http().postForm("http://127.0.0.1:9/PostData.php", {{"k", "v"}}, 2000);
  // The loop is bounded at 300 sleeps of 10 ms, about three seconds, so a request that never
  // finishes fails the checks below instead of hanging the run.
  for (int i = 0; i < 300 && !c->isDone(); ++i) {
    e.frame(1.0f / 60);
    usleep(10000);
  }
  EXPECT_TRUE(c->isDone());
  EXPECT_EQ(c->state, HttpRequest::State::Failed);
  EXPECT_FALSE(c->error.empty());
}

}  // namespace

namespace {

TEST(Clock, TicksAndPinnedTime) {
  tc::WallClock c;
  // 2026-12-23 00:00:00 UTC.
  c.pin(1797984000000LL);
  // Ticks are 100 ns steps from the start of year 1: 1797984000000 ms times 10000, plus
  // 621355968000000000 for the Unix epoch.
  EXPECT_EQ(c.nowTicks(), 639335808000000000LL);
  // Ninety minutes are 5400000 ms; a pinned clock moves only by such calls, so exact comparison
  // works.
  c.advanceMs(90 * 60 * 1000);
  EXPECT_EQ(c.nowUnixMs(), 1797984000000LL + 5400000);
  EXPECT_EQ(tc::WallClock::ticksToUnixMs(c.nowTicks()), c.nowUnixMs());
}

TEST(Curve, KeysAreHitAndOutsideIsClamped) {
  auto lin = tc::AnimationCurve::linear(0, 0, 2, 4);
  EXPECT_FLOAT_EQ(lin.evaluate(1), 2);
  // Before the first key and after the last, the curve holds that key's value instead of extending
  // the line to -2 or 6.
  EXPECT_FLOAT_EQ(lin.evaluate(-1), 0);
  EXPECT_FLOAT_EQ(lin.evaluate(3), 4);
  auto ease = tc::AnimationCurve::easeInOut(0, 0, 1, 1);
  EXPECT_FLOAT_EQ(ease.evaluate(0.5f), 0.5f);
  EXPECT_LT(ease.evaluate(0.1f), 0.1f) << "flat tangents start slowly";
}

}  // namespace
