#pragma once
// Plays a score through FluidSynth with a General MIDI sound font into a stereo buffer.
#include <memory>
#include <string>

#include "dsp.h"
#include "score.h"

namespace audiogen {

// Everything about the synthesiser that changes how a score sounds; part of each clip's
// fingerprint, so a change here renders the music again.
struct SynthSetup {
  double gain = 0.55;
  double reverbRoom = 0.45, reverbDamp = 0.4, reverbLevel = 0.7, reverbWidth = 0.8;
  std::string describe() const;
};
inline const SynthSetup kSynthSetup{};

class Renderer {
 public:
  // False (with a reason) when the synthesiser or the sound font can not be loaded.
  bool open(const std::string& soundFont, int rate, std::string* error);
  Renderer();
  ~Renderer();
  Stereo render(const Score& score);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The sound font the build uses: $TC_SOUNDFONT, else the first of the Debian locations found.
std::string findSoundFont();

}  // namespace audiogen
