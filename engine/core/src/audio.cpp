/*
 * Turns sound files into interleaved stereo float clips at kAudioRate. loadSound decodes a short
 * file at once through libsndfile and records only path, length and rate for one longer than the
 * threshold. openSound puts that work off for Ogg Vorbis: it reads the length from the file's
 * pages and leaves the samples to decode(), which fills them once under a lock. WAV bytes take a
 * separate path with a parser of their own, and both paths end in toMixRate.
 */
#include "tc/audio.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tc/files.h"
#include "tc/log.h"

namespace tc {

namespace {
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Interleaved stereo at `rate` to interleaved stereo at kAudioRate, by linear interpolation.
std::vector<float> toMixRate(const std::vector<float>& in, uint32_t rate) {
  const size_t inFrames = in.size() / 2;
  // The empty case must leave here, since inFrames - 1 below would wrap around.
  if (rate == static_cast<uint32_t>(kAudioRate) || inFrames == 0) return in;
  // Input frames per output frame. At half the mix rate this is 0.5, so 100 frames become 200, and
  // output frame 3 reads position 1.5, the mean of input frames 1 and 2.
  const double ratio = static_cast<double>(rate) / kAudioRate;
  const size_t outFrames = static_cast<size_t>(std::floor(inFrames / ratio));
  std::vector<float> out(outFrames * 2);
  for (size_t i = 0; i < outFrames; ++i) {
    double src = i * ratio;
    size_t a = static_cast<size_t>(src);
    // The last input frame has no right neighbour and is blended with itself.
    size_t b = std::min(a + 1, inFrames - 1);
    float t = static_cast<float>(src - a);
    for (int ch = 0; ch < 2; ++ch) out[i * 2 + ch] = in[a * 2 + ch] * (1 - t) + in[b * 2 + ch] * t;
  }
  return out;
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::loadWav(const std::filesystem::path& file, std::string* error) {
  auto data = readFile(file);
  if (!data) {
    if (error) *error = "can not read file";
    return nullptr;
  }
  std::vector<uint8_t> bytes(data->begin(), data->end());
  return fromWavBytes(bytes, file.stem().string(), error);
}

std::shared_ptr<AudioClip> AudioClip::fromWavBytes(const std::vector<uint8_t>& b, std::string name,
                                                   std::string* error) {
  auto fail = [&](const char* why) -> std::shared_ptr<AudioClip> {
    if (error) *error = why;
    return nullptr;
  };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return fail("not a WAV file");
  int format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* pcm = nullptr;
  size_t pcmLen = 0;
  for (size_t off = 12; off + 8 <= b.size();) {
    uint32_t len = le32(&b[off + 4]);
    const uint8_t* body = &b[off + 8];
    size_t avail = b.size() - off - 8;
    // 16 bytes are the least that hold the fields read here, the last being the bit depth at
    // offset 14. A shorter chunk is skipped and the zeros set above make the checks after the loop
    // fail.
    if (std::memcmp(&b[off], "fmt ", 4) == 0 && len >= 16 && avail >= 16) {
      format = le16(body);
      channels = le16(body + 2);
      rate = le32(body + 4);
      bits = le16(body + 14);
    } else if (std::memcmp(&b[off], "data", 4) == 0) {
      pcm = body;
      // The stated length can exceed what is there; a file cut short keeps the samples it has.
      pcmLen = std::min<size_t>(len, avail);
    }
    // Chunks start at even offsets, so an odd length is followed by a pad byte: a 5-byte chunk
    // advances 8 + 5 + 1 = 14.
    off += 8 + static_cast<size_t>(len) + (len & 1);
  }
  if (!pcm) return fail("no data chunk");
  if (channels < 1 || channels > 2 || rate == 0) return fail("unsupported channel count or rate");
  bool pcm16 = format == 1 && bits == 16;
  bool f32 = format == 3 && bits == 32;
  if (!pcm16 && !f32) return fail("only 16-bit PCM and 32-bit float WAV are supported");
  size_t bytesPerSample = bits / 8;
  // Integer division drops a partial last frame: 10 bytes of 16-bit stereo make 2 frames.
  size_t inFrames = pcmLen / (bytesPerSample * channels);
  auto sampleAt = [&](size_t frame, int ch) -> float {
    const uint8_t* p = pcm + (frame * channels + ch) * bytesPerSample;
    // Dividing by 32768 maps -32768 to exactly -1, and 32767 to just under 1.
    if (pcm16) return static_cast<int16_t>(le16(p)) / 32768.f;
    float f;
    // The sample may sit at an unaligned address, so it is copied instead of read through a float
    // pointer.
    std::memcpy(&f, p, 4);
    return f;
  };
  std::vector<float> in(inFrames * 2);
  for (size_t i = 0; i < inFrames; ++i)
    for (int ch = 0; ch < 2; ++ch) in[i * 2 + ch] = sampleAt(i, channels == 1 ? 0 : ch);
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->samples = toMixRate(in, rate);
  return clip;
}

namespace {

bool usableInfo(const SF_INFO& info) {
  return info.channels >= 1 && info.channels <= 2 && info.samplerate > 0 && info.frames > 0;
}

// The whole file as interleaved stereo at kAudioRate; empty when nothing could be decoded.
std::vector<float> decodeWhole(SNDFILE* f, const SF_INFO& info) {
  std::vector<float> raw(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  // Counts frames, not samples, and may deliver fewer than the header promised. Everything after
  // this uses `got`, so no silent tail is added.
  const sf_count_t got = sf_readf_float(f, raw.data(), info.frames);
  if (got <= 0) return {};
  std::vector<float> stereo(static_cast<size_t>(got) * 2);
  for (sf_count_t i = 0; i < got; ++i)
    for (int ch = 0; ch < 2; ++ch)
      stereo[static_cast<size_t>(i) * 2 + ch] =
          raw[static_cast<size_t>(i) * info.channels + (info.channels == 1 ? 0 : ch)];
  return toMixRate(stereo, static_cast<uint32_t>(info.samplerate));
}

// Frames at kAudioRate that toMixRate makes of `frames` frames at `rate`.
int64_t mixRateFrames(int64_t frames, int rate) {
  // Must repeat the early return, the double arithmetic and the floor of toMixRate; otherwise the
  // length announced before decoding would differ from the samples made later.
  if (rate == kAudioRate || frames == 0) return frames;
  return static_cast<int64_t>(std::floor(static_cast<double>(frames) / (static_cast<double>(rate) / kAudioRate)));
}

uint64_t le64(const uint8_t* p) { return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32); }

}  // namespace

std::shared_ptr<AudioClip> AudioClip::loadSound(const std::filesystem::path& file, std::string* error,
                                                double streamAboveSeconds) {
  // libsndfile wants the format field zero when opening for reading, hence the braces.
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (!f) {
    if (error) *error = sf_strerror(nullptr);
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = file.stem().string();
  if (!usableInfo(info)) {
    sf_close(f);
    if (error) *error = "unsupported channel count, rate or an empty file";
    return nullptr;
  }
  if (static_cast<double>(info.frames) / info.samplerate > streamAboveSeconds) {
    clip->streamFile = file;
    clip->streamFrames = info.frames;
    clip->streamRate = info.samplerate;
    sf_close(f);
    return clip;
  }
  clip->samples = decodeWhole(f, info);
  sf_close(f);
  if (clip->samples.empty()) {
    if (error) *error = "no sound could be decoded";
    return nullptr;
  }
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::openSound(const std::filesystem::path& file, std::string* error,
                                                double streamAboveSeconds) {
  const auto ogg = peekOggVorbis(file);
  // Anything peekOggVorbis does not recognise takes the ordinary route, which decodes or sets up
  // streaming right away.
  if (!ogg) return loadSound(file, error, streamAboveSeconds);
  auto clip = std::make_shared<AudioClip>();
  clip->name = file.stem().string();
  if (static_cast<double>(ogg->frames) / ogg->rate > streamAboveSeconds) {
    clip->streamFile = file;
    clip->streamFrames = ogg->frames;
    clip->streamRate = ogg->rate;
  } else {
    clip->decodeFile = file;
    clip->decodeFrames = mixRateFrames(ogg->frames, ogg->rate);
  }
  return clip;
}

bool AudioClip::decode() const {
  if (playable()) return true;
  std::lock_guard lock(decodeMu_);
  // Another thread may have finished while this one waited for the lock. Relaxed order is enough
  // here because the mutex already orders the two.
  if (decoded_.load(std::memory_order_relaxed)) return true;
  // A failure is remembered, so a broken file is opened and logged once, not at each call.
  if (decodeFailed_) return false;
  SF_INFO info{};
  SNDFILE* f = sf_open(decodeFile.c_str(), SFM_READ, &info);
  std::vector<float> pcm;
  if (f && usableInfo(info)) pcm = decodeWhole(f, info);
  if (f) sf_close(f);
  if (pcm.empty()) {
    decodeFailed_ = true;
    logWarning("Can not decode sound " + decodeFile.string());
    return false;
  }
  // The length voices have kept time by is the one from the file's pages; a decoder that
  // delivers a frame more or less must not move where the clip ends.
  pcm.resize(static_cast<size_t>(decodeFrames) * 2, 0.f);
  samples = std::move(pcm);
  // Must come after the samples are in place: the release order publishes them to a thread that
  // reads the flag with acquire and takes no lock.
  decoded_.store(true, std::memory_order_release);
  return true;
}

std::optional<OggVorbisInfo> peekOggVorbis(const std::filesystem::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return std::nullopt;
  OggVorbisInfo out;
  bool ok = false;
  uint8_t head[512];
  const size_t n = std::fread(head, 1, sizeof head, f);
  // The first page: "OggS", version 0, beginning of stream, holding the identification packet
  // ("\x01vorbis", version 0, channels, rate).
  if (n >= 28 && std::memcmp(head, "OggS", 4) == 0 && head[4] == 0 && (head[5] & 2) != 0) {
    // A page header is 27 bytes plus a table with one byte per segment, whose count is byte 26.
    // With one segment the packet starts at 28, channels are at 39 and the rate fills 40 to 43, so
    // 44 bytes must have been read.
    const size_t body = 27 + static_cast<size_t>(head[26]);
    if (body + 16 <= n && head[body] == 1 && std::memcmp(head + body + 1, "vorbis", 6) == 0 &&
        le32(head + body + 7) == 0) {
      out.channels = head[body + 11];
      out.rate = static_cast<int>(le32(head + body + 12));
      ok = out.channels >= 1 && out.channels <= 2 && out.rate > 0;
    }
  }
  // The last page ends the file, carries the end-of-stream mark, and its granule position is
  // the stream's length in frames (our files start at frame 0).
  // A page is at most 65 307 bytes, but ours end in a few kilobytes: the short look first.
  const long size = ok && std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
  bool found = false;
  for (long want : {8192L, 65536L}) {
    if (!ok || found) break;
    const long tailLen = std::min<long>(size, want);
    std::vector<uint8_t> tail(static_cast<size_t>(std::max<long>(tailLen, 0)));
    ok = tailLen > 27 && std::fseek(f, size - tailLen, SEEK_SET) == 0 &&
         std::fread(tail.data(), 1, tail.size(), f) == tail.size();
    // Searches backwards from the last position where a whole 27-byte header fits, so that the
    // final page is met first.
    for (size_t i = ok ? tail.size() - 27 : 0; ok && !found; --i) {
      if (std::memcmp(&tail[i], "OggS", 4) == 0 && tail[i + 4] == 0) {
        const size_t segs = tail[i + 26];
        size_t end = i + 27 + segs;
        if (end <= tail.size()) {
          for (size_t k = 0; k < segs; ++k) end += tail[i + 27 + k];
          // Header, segment table and segment sizes must end exactly at the end of the file. With
          // segments of 255 and 40 bytes that is i + 27 + 2 + 295. This rejects an "OggS" that
          // merely occurs inside sound data.
          if (end == tail.size()) {
            found = true;
            const int64_t granule = static_cast<int64_t>(le64(&tail[i + 6]));
            ok = (tail[i + 5] & 4) != 0 && granule > 0;
            out.frames = granule;
          }
        }
      }
      if (i == 0) break;
    }
    if (tailLen == size) break;  // the whole file was looked at
  }
  ok = ok && found;
  std::fclose(f);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace tc
