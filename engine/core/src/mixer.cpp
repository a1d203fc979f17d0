#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "tc/audio.h"
#include "tc/log.h"

namespace tc {

// The decoder of one streamed voice: a window of decoded frames that slides forward as the
// voice plays, plus the frame just before it so interpolation across a refill needs no seek.
struct Mixer::Stream {
  static constexpr int64_t kChunkFrames = 4096;
  static constexpr int64_t kPrerollFrames = 4096;  // one long Vorbis block and then some
  SNDFILE* file = nullptr;
  int channels = 2;
  int64_t fileFrames = 0;
  int64_t filePos = 0;     // where the next read starts
  std::vector<float> buf;  // stereo
  int64_t bufStart = 0, bufFrames = 0;
  float prev[2] = {0, 0};
  bool hasPrev = false;
  std::vector<float> raw;

  ~Stream() {
    if (file) sf_close(file);
  }
  bool open(const std::filesystem::path& path) {
    SF_INFO info{};
    file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return false;
    channels = info.channels;
    fileFrames = info.frames;
    buf.resize(static_cast<size_t>(kChunkFrames) * 2);
    raw.resize(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(channels));
    return true;
  }
  void refill(int64_t at) {
    const bool sequential = at == bufStart + bufFrames && bufFrames > 0;
    if (sequential) {
      prev[0] = buf[static_cast<size_t>(bufFrames - 1) * 2];
      prev[1] = buf[static_cast<size_t>(bufFrames - 1) * 2 + 1];
      hasPrev = true;
    } else {
      hasPrev = false;
    }
    if (at != filePos) {
      // libsndfile's Vorbis seek can hand back a few wrong frames first (seen after the file
      // was read to its end once), so land a block early and decode up to the frame wanted.
      const int64_t from = std::max<int64_t>(0, at - kPrerollFrames);
      if (sf_seek(file, from, SEEK_SET) < 0) {
        at = filePos;
      } else {
        filePos = from;
        while (filePos < at) {
          const sf_count_t got = sf_readf_float(file, raw.data(), std::min<int64_t>(at - filePos, kChunkFrames));
          if (got <= 0) break;
          filePos += got;
        }
        at = filePos;
      }
    }
    sf_count_t got = sf_readf_float(file, raw.data(), kChunkFrames);
    if (got < 0) got = 0;
    for (sf_count_t i = 0; i < got; ++i)
      for (int ch = 0; ch < 2; ++ch)
        buf[static_cast<size_t>(i) * 2 + ch] = raw[static_cast<size_t>(i) * channels + (channels == 1 ? 0 : ch)];
    bufStart = at;
    bufFrames = got;
    filePos += got;
  }
  // Frame n of the file (silence past its end or when decoding fails).
  void frame(int64_t n, float& l, float& r) {
    if (n < 0 || n >= fileFrames) {
      l = r = 0;
      return;
    }
    if (n == bufStart - 1 && hasPrev) {
      l = prev[0], r = prev[1];
      return;
    }
    if (n < bufStart || n >= bufStart + bufFrames) refill(n);
    if (n < bufStart || n >= bufStart + bufFrames) {
      l = r = 0;
      return;
    }
    l = buf[static_cast<size_t>(n - bufStart) * 2];
    r = buf[static_cast<size_t>(n - bufStart) * 2 + 1];
  }
};

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

Mixer::Voice* Mixer::find(VoiceId id) {
  for (auto& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}
const Mixer::Voice* Mixer::find(VoiceId id) const {
  for (auto& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

VoiceId Mixer::play(std::shared_ptr<const AudioClip> clip, VoiceParams p) {
  if (!clip || clip->frames() == 0) return 0;
  Voice v;
  if (!audible()) {
    // Nobody listens: the voice keeps time by the clip's length alone.
  } else if (!clip->streamed()) {
    clip->decode();
  } else {
    // Opening the file is the slow part: done before the lock, so the device never waits on it.
    v.stream = std::make_unique<Stream>();
    if (!v.stream->open(clip->streamFile)) {
      logWarning("Can not stream sound " + clip->streamFile.string());
      return 0;
    }
  }
  v.readied = audible();
  v.clip = std::move(clip);
  v.p = p;
  v.p.pitch = p.pitch > 0 ? p.pitch : 1;
  v.pos = std::clamp(p.startSeconds * v.clip->rate(), 0.0, static_cast<double>(v.clip->frames() - 1));
  v.delayFrames = static_cast<int64_t>(p.delaySeconds * kAudioRate);
  std::lock_guard lock(mu_);
  applyQueuedLocked();
  v.id = next_++;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void Mixer::stop(VoiceId id) {
  std::unique_ptr<Stream> closing;  // closed after the lock is released
  std::lock_guard lock(mu_);
  applyQueuedLocked();
  for (auto it = voices_.begin(); it != voices_.end(); ++it)
    if (it->id == id) {
      closing = std::move(it->stream);
      voices_.erase(it);
      return;
    }
}

bool Mixer::isPlaying(VoiceId id) const {
  std::lock_guard lock(mu_);
  return find(id) != nullptr;
}

void Mixer::setVolume(VoiceId id, float volume) {
  std::lock_guard lock(mu_);
  applyQueuedLocked();
  if (Voice* v = find(id)) v->p.volume = volume;
}
void Mixer::setPan(VoiceId id, float pan) {
  std::lock_guard lock(mu_);
  applyQueuedLocked();
  if (Voice* v = find(id)) v->p.pan = std::clamp(pan, -1.f, 1.f);
}
void Mixer::setLoop(VoiceId id, bool loop) {
  std::lock_guard lock(mu_);
  applyQueuedLocked();
  if (Voice* v = find(id)) v->p.loop = loop;
}
void Mixer::setPitch(VoiceId id, float pitch) {
  std::lock_guard lock(mu_);
  applyQueuedLocked();
  if (Voice* v = find(id)) v->p.pitch = pitch > 0 ? pitch : 1;
}
void Mixer::setVoice(VoiceId id, float volume, float pan, bool loop, float pitch) {
  const VoiceUpdate u{id, volume, pan, pitch, loop};
  const uint32_t in = updatesIn_.load(std::memory_order_relaxed);
  if (in - updatesOut_.load(std::memory_order_acquire) >= kUpdates) {
    // A full ring (nobody mixed for a while): empty it and apply this one in order.
    std::lock_guard lock(mu_);
    applyQueuedLocked();
    applyLocked(u);
    return;
  }
  updates_[in % kUpdates] = u;
  updatesIn_.store(in + 1, std::memory_order_release);
}

void Mixer::applyLocked(const VoiceUpdate& u) {
  if (Voice* v = find(u.id)) {
    v->p.volume = u.volume;
    v->p.pan = std::clamp(u.pan, -1.f, 1.f);
    v->p.loop = u.loop;
    v->p.pitch = u.pitch > 0 ? u.pitch : 1;
  }
}

void Mixer::applyQueuedLocked() {
  uint32_t out = updatesOut_.load(std::memory_order_relaxed);
  const uint32_t in = updatesIn_.load(std::memory_order_acquire);
  if (out == in) return;
  for (; out != in; ++out) applyLocked(updates_[out % kUpdates]);
  updatesOut_.store(out, std::memory_order_release);
}

void Mixer::setPosition(VoiceId id, double s) {
  std::lock_guard lock(mu_);
  applyQueuedLocked();
  if (Voice* v = find(id)) v->pos = std::clamp(s * v->clip->rate(), 0.0, static_cast<double>(v->clip->frames() - 1));
}

std::optional<double> Mixer::position(VoiceId id) const {
  std::lock_guard lock(mu_);
  if (const Voice* v = find(id)) return v->pos / v->clip->rate();
  return std::nullopt;
}

void Mixer::setPaused(bool paused) {
  std::lock_guard lock(mu_);
  paused_ = paused;
}
void Mixer::setMasterVolume(float v) {
  std::lock_guard lock(mu_);
  master_ = std::clamp(v, 0.f, 1.f);
}
float Mixer::masterVolume() const {
  std::lock_guard lock(mu_);
  return master_;
}
size_t Mixer::voiceCount() const {
  std::lock_guard lock(mu_);
  return voices_.size();
}

std::vector<VoiceInfo> Mixer::voices() const {
  std::lock_guard lock(mu_);
  std::vector<VoiceInfo> out;
  out.reserve(voices_.size());
  for (const Voice& v : voices_)
    out.push_back(
        {v.id, v.clip->name, v.p.volume, v.p.pan, v.p.pitch, v.p.loop, v.delayFrames > 0, v.pos / v.clip->rate()});
  // What is queued and not mixed yet counts already (the ring is read only: this is a const call).
  const uint32_t in = updatesIn_.load(std::memory_order_acquire);
  for (uint32_t k = updatesOut_.load(std::memory_order_relaxed); k != in; ++k) {
    const VoiceUpdate& u = updates_[k % kUpdates];
    for (VoiceInfo& info : out)
      if (info.id == u.id) {
        info.volume = u.volume;
        info.pan = std::clamp(u.pan, -1.f, 1.f);
        info.loop = u.loop;
        info.pitch = u.pitch > 0 ? u.pitch : 1;
      }
  }
  return out;
}

size_t Mixer::streamBufferBytes() const {
  std::lock_guard lock(mu_);
  size_t n = 0;
  for (const Voice& v : voices_)
    if (v.stream) n += (v.stream->buf.capacity() + v.stream->raw.capacity()) * sizeof(float);
  return n;
}

void Mixer::stopAll() {
  std::vector<Voice> closing;
  std::lock_guard lock(mu_);
  applyQueuedLocked();
  closing.swap(voices_);
}

void Mixer::setRecorder(Recorder r) {
  const bool wasAudible = audible();
  {
    std::lock_guard lock(mu_);
    recording_ = static_cast<bool>(r);
    recorder_ = std::move(r);
  }
  if (!wasAudible && audible()) readyVoices();
}

void Mixer::setDeviceActive(bool active) {
  const bool wasAudible = audible();
  device_ = active;
  if (!wasAudible && audible()) readyVoices();
}

void Mixer::readyVoices() {
  std::vector<std::pair<VoiceId, std::shared_ptr<const AudioClip>>> playing;
  {
    std::lock_guard lock(mu_);
    for (const Voice& v : voices_)
      if (!v.stream) playing.emplace_back(v.id, v.clip);
  }
  // Decoding and opening happen outside the lock, so a device already pulling never waits.
  std::vector<std::pair<VoiceId, std::unique_ptr<Stream>>> opened;
  for (auto& [id, clip] : playing) {
    if (!clip->streamed()) {
      clip->decode();
      continue;
    }
    auto st = std::make_unique<Stream>();
    if (st->open(clip->streamFile))
      opened.emplace_back(id, std::move(st));
    else
      logWarning("Can not stream sound " + clip->streamFile.string());
  }
  std::lock_guard lock(mu_);
  for (auto& [id, st] : opened)
    if (Voice* v = find(id); v && !v->stream) v->stream = std::move(st);
  // What is left in `opened` (voices that ended meanwhile) closes after the lock: declared first.
}

void Mixer::mixVoice(Voice& v, float* out, int frames) {
  const double len = static_cast<double>(v.clip->frames());
  const double step = static_cast<double>(v.clip->rate()) / kAudioRate * v.p.pitch;
  int f = 0;
  if (v.delayFrames > 0) {
    const int skip = static_cast<int>(std::min<int64_t>(v.delayFrames, frames));
    v.delayFrames -= skip;
    f = skip;
  }
  if (out && v.p.volume != 0 && !v.readied) {
    // Mixed for a listener nobody announced (a caller rendering into its own buffer): get the
    // samples here, once. A backend with a device readies voices before they get this far.
    v.readied = true;
    if (!v.clip->streamed()) {
      v.clip->decode();
    } else if (!v.stream) {
      v.stream = std::make_unique<Stream>();
      if (!v.stream->open(v.clip->streamFile)) v.stream.reset();
    }
  }
  const bool ready = v.clip->streamed() ? v.stream != nullptr : v.clip->playable();
  if (!out || v.p.volume == 0 || !ready) {
    // Silent (muted music layers are, and clips nobody listened for yet or that can not be
    // decoded): only the position moves, nothing is decoded.
    v.pos += step * (frames - f);
    if (v.pos >= len) {
      if (v.p.loop)
        v.pos = std::fmod(v.pos, len);
      else
        v.done = true;
    }
    return;
  }
  // Equal-power pan keeps a centred sound as loud as before.
  const float angle = (v.p.pan + 1) * 0.25f * 3.14159265f;
  const float gl = std::cos(angle) * 1.41421356f * v.p.volume;
  const float gr = std::sin(angle) * 1.41421356f * v.p.volume;
  const int64_t last = v.clip->frames() - 1;
  const float* s = v.clip->samples.data();
  while (f < frames) {
    if (v.pos >= len) {
      if (!v.p.loop) {
        v.done = true;
        break;
      }
      v.pos -= len;
    }
    const int64_t a = static_cast<int64_t>(v.pos);
    // The block of decoded frames that holds frame a: the whole clip, or the stream's window.
    const float* base = s;
    int64_t baseStart = 0, baseEnd = last + 1;
    if (v.stream) {
      Stream& st = *v.stream;
      if (a < st.bufStart || a >= st.bufStart + st.bufFrames) st.refill(a);
      base = st.buf.data();
      baseStart = st.bufStart;
      baseEnd = st.bufStart + st.bufFrames;
    }
    // The fast run: every output frame whose two source frames both lie in the block.
    const int64_t run = std::min<int64_t>(frames - f, static_cast<int64_t>((baseEnd - 1 - v.pos) / step));
    if (run > 0 && a >= baseStart) {
      double pos = v.pos;
      for (int64_t k = 0; k < run; ++k, ++f, pos += step) {
        const int64_t i = static_cast<int64_t>(pos);
        const float t = static_cast<float>(pos - static_cast<double>(i));
        const float* p = base + (i - baseStart) * 2;
        out[f * 2] += (p[0] + (p[2] - p[0]) * t) * gl;
        out[f * 2 + 1] += (p[1] + (p[3] - p[1]) * t) * gr;
      }
      v.pos = pos;
      continue;
    }
    // One frame at the edge of a block (or of the clip): the frame after the last is the
    // first again when looping, silence otherwise.
    const float t = static_cast<float>(v.pos - static_cast<double>(a));
    const int64_t b = a < last ? a + 1 : (v.p.loop ? 0 : -1);
    float l0, r0, l1 = 0, r1 = 0;
    if (v.stream) {
      v.stream->frame(a, l0, r0);
      if (t > 0 && b >= 0) v.stream->frame(b, l1, r1);
    } else {
      l0 = s[a * 2], r0 = s[a * 2 + 1];
      if (t > 0 && b >= 0) l1 = s[b * 2], r1 = s[b * 2 + 1];
    }
    out[f * 2] += (l0 + (l1 - l0) * t) * gl;
    out[f * 2 + 1] += (r0 + (r1 - r0) * t) * gr;
    v.pos += step;
    ++f;
  }
  if (v.pos >= len && v.p.loop) v.pos = std::fmod(v.pos, len);
}

void Mixer::render(float* out, int frames) {
  if (frames <= 0) return;
  if (out) std::fill(out, out + frames * 2, 0.f);
  // Streams of voices that end are closed outside the lock (a few at a time on the stack; more
  // ending in one block is rare enough to allocate).
  constexpr size_t kClosing = 4;
  std::unique_ptr<Stream> closing[kClosing];
  std::vector<std::unique_ptr<Stream>> moreClosing;
  std::lock_guard lock(mu_);
  applyQueuedLocked();
  if (paused_) return;
  float* mix = out;
  if (!mix && recorder_) {
    scratch_.assign(static_cast<size_t>(frames) * 2, 0.f);
    mix = scratch_.data();
  }
  for (auto& v : voices_) mixVoice(v, mix, frames);
  size_t keep = 0, closed = 0;
  for (size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    if (!v.done) {
      if (keep != i) voices_[keep] = std::move(v);
      ++keep;
      continue;
    }
    if (v.stream) {
      if (closed < kClosing)
        closing[closed++] = std::move(v.stream);
      else
        moreClosing.push_back(std::move(v.stream));
    }
  }
  voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(keep), voices_.end());
  if (!mix) return;
  // Master volume, then a peak limiter: it pulls the gain down at once when a frame would go
  // past the ceiling and lets it back up over about a quarter of a second.
  const float release = 1.0f / (0.25f * kAudioRate);
  for (int i = 0; i < frames; ++i) {
    float l = mix[i * 2] * master_, r = mix[i * 2 + 1] * master_;
    const float peak = std::max(std::fabs(l), std::fabs(r));
    const float wanted = peak * limiterGain_ > kCeiling ? kCeiling / peak : 1.0f;
    if (wanted < limiterGain_)
      limiterGain_ = wanted;
    else
      limiterGain_ = std::min(1.0f, limiterGain_ + release);
    mix[i * 2] = std::clamp(l * limiterGain_, -kCeiling, kCeiling);
    mix[i * 2 + 1] = std::clamp(r * limiterGain_, -kCeiling, kCeiling);
  }
  if (recorder_) recorder_(mix, frames);
}

// --- WavWriter

WavWriter::~WavWriter() { close(); }

bool WavWriter::open(const std::filesystem::path& file, int rate) {
  close();
  f_ = std::fopen(file.c_str(), "wb");
  if (!f_) return false;
  rate_ = rate;
  frames_ = 0;
  writeHeader();
  return true;
}

void WavWriter::writeHeader() {
  auto put32 = [&](uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f_);
  };
  auto put16 = [&](uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f_);
  };
  const uint32_t dataLen = static_cast<uint32_t>(std::min<int64_t>(frames_ * 4, 0xFFFFFFF0));
  std::fseek(f_, 0, SEEK_SET);
  std::fwrite("RIFF", 1, 4, f_);
  put32(36 + dataLen);
  std::fwrite("WAVEfmt ", 1, 8, f_);
  put32(16);
  put16(1);
  put16(2);
  put32(static_cast<uint32_t>(rate_));
  put32(static_cast<uint32_t>(rate_ * 4));
  put16(4);
  put16(16);
  std::fwrite("data", 1, 4, f_);
  put32(dataLen);
  std::fseek(f_, 0, SEEK_END);
}

void WavWriter::write(const float* frames, int count) {
  if (!f_ || count <= 0) return;
  pcm_.resize(static_cast<size_t>(count) * 2);
  for (size_t i = 0; i < pcm_.size(); ++i)
    pcm_[i] = static_cast<int16_t>(std::lrint(std::clamp(frames[i], -1.0f, 1.0f) * 32767.0f));
  std::fwrite(pcm_.data(), sizeof(int16_t), pcm_.size(), f_);  // little-endian hosts only
  frames_ += count;
  writeHeader();
}

void WavWriter::close() {
  if (!f_) return;
  writeHeader();
  std::fclose(f_);
  f_ = nullptr;
}

}  // namespace tc
