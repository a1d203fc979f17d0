// libsndfile's reading calls over stb_vorbis (see compat/sndfile.h).
#include <sndfile.h>

#include <algorithm>

#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>

struct SNDFILE {
  stb_vorbis* v = nullptr;
  int channels = 0;
};

namespace {
// Kept per thread and apart from the handle, since a failed sf_open has no handle to ask. A later
// success does not reset it.
thread_local const char* lastError = "no error";
}

SNDFILE* sf_open(const char* path, int mode, SF_INFO* info) {
  if (mode != SFM_READ || !info) {
    lastError = "only reading is supported";
    return nullptr;
  }
  int err = 0;
  stb_vorbis* v = stb_vorbis_open_filename(path, &err, nullptr);
  if (!v) {
    lastError = "not an Ogg Vorbis file, or it can not be opened";
    return nullptr;
  }
  const stb_vorbis_info vi = stb_vorbis_get_info(v);
  auto* f = new SNDFILE{v, vi.channels};
  *info = SF_INFO{};
  // The decoder counts samples per channel, which is what libsndfile calls a frame, so no division
  // by the channel count is needed.
  info->frames = stb_vorbis_stream_length_in_samples(v);
  info->samplerate = static_cast<int>(vi.sample_rate);
  info->channels = vi.channels;
  info->seekable = 1;
  return f;
}

int sf_close(SNDFILE* f) {
  if (!f) return 0;
  stb_vorbis_close(f->v);
  delete f;
  return 0;
}

// Returns fewer frames than asked at the end of the stream. The decoder takes its room as an int
// count of floats but answers in frames, so each pass asks for at most 1048576 frames: 2097152
// floats in stereo.
sf_count_t sf_readf_float(SNDFILE* f, float* out, sf_count_t frames) {
  if (!f || frames <= 0) return 0;
  sf_count_t total = 0;
  while (total < frames) {
    const int want = static_cast<int>(std::min<sf_count_t>(frames - total, 1 << 20));
    const int got =
        stb_vorbis_get_samples_float_interleaved(f->v, f->channels, out + total * f->channels, want * f->channels);
    if (got <= 0) break;
    total += got;
  }
  return total;
}

sf_count_t sf_seek(SNDFILE* f, sf_count_t frames, int whence) {
  // Only absolute positions are handled; another whence gives -1 and leaves the position alone.
  if (!f || whence != SEEK_SET || frames < 0) return -1;
  if (!stb_vorbis_seek(f->v, static_cast<unsigned>(frames))) return -1;
  return frames;
}

const char* sf_strerror(SNDFILE* /*f*/) { return lastError; }
