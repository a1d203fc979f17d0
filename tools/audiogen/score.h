#pragma once
// The music as data: notes on channels with General MIDI instruments, written by the composer
// and played through the sound font by the renderer.
#include <cstdint>
#include <string>
#include <vector>

namespace audiogen {

struct Note {
  double beat;   // start, in beats from the clip's start
  double beats;  // length
  int key;       // MIDI note
  int velocity;  // 1..127
};

struct Part {
  int program = 0;  // General MIDI program, 0-based; ignored for drums
  bool drums = false;
  int volume = 100;  // channel volume (CC 7)
  int pan = 64;      // CC 10
  int reverb = 40;   // CC 91
  std::vector<Note> notes;
};

struct Score {
  std::string name;  // clip name, also the file name
  double bpm = 150;
  double beats = 32;  // musical length; the render adds a tail for ringing notes
  double tailSeconds = 2.0;
  bool loop = false;  // a looped piece folds its tail back onto its start
  std::vector<Part> parts;
  double lengthSeconds() const { return beats * 60.0 / bpm; }
};

// One set of the music engine: a bar of fixed length with clips for up to six tracks.
struct SetClip {
  int track;  // 0 Ruby .. 5 Obsidian
  Score score;
};
struct MusicSet {
  std::string name;
  int type;  // 0 = Set1
  double lengthSeconds;
  std::vector<int> setsToGoTo;
  bool canGoToAllSets = false;
  std::vector<SetClip> clips;
};

struct Music {
  double bpm;
  std::vector<MusicSet> sets;
  std::vector<Score> rendered;  // map pieces and ambient loops
};

Music composeMusic();

}  // namespace audiogen
