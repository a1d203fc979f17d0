// The web build decodes sound with stb_vorbis in place of libsndfile: the few calls the mixer
// and the clip loader make, for Ogg Vorbis (the only format the game ships).
#pragma once
#include <cstdint>
#include <cstdio>

using sf_count_t = int64_t;

struct SF_INFO {
  sf_count_t frames = 0;
  int samplerate = 0;
  int channels = 0;
  int format = 0;
  int sections = 0;
  int seekable = 0;
};

struct SNDFILE;

inline constexpr int SFM_READ = 0x10;

SNDFILE* sf_open(const char* path, int mode, SF_INFO* info);
int sf_close(SNDFILE* f);
sf_count_t sf_readf_float(SNDFILE* f, float* out, sf_count_t frames);
sf_count_t sf_seek(SNDFILE* f, sf_count_t frames, int whence);
const char* sf_strerror(SNDFILE* f);
