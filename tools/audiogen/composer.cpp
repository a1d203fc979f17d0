// The composer: chord progressions in one key and tempo, and from them a bass line, a chord
// comp with a soft pad, drums, a glockenspiel arpeggio, a tune built from repeated motifs, and a
// driving layer for tense moments. Every set starts on a chord that follows the dominant its
// predecessor ends on, so any allowed pair of sets joins without a seam.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dsp.h"
#include "score.h"

namespace audiogen {
namespace {

// General MIDI programs (0-based) and drum keys.
enum Program {
  kPiano = 0,
  kCelesta = 8,
  kGlockenspiel = 9,
  kMusicBox = 10,
  kVibraphone = 11,
  kMarimba = 12,
  kXylophone = 13,
  kNylonGuitar = 24,
  kAcousticBass = 32,
  kFingerBass = 33,
  kPizzicato = 45,
  kStrings = 48,
  kSlowStrings = 49,
  kTrumpet = 56,
  kFlute = 73,
  kPanFlute = 75,
  kOcarina = 79,
  kNewAgePad = 88,
  kWarmPad = 89,
  kBirds = 123,
};
enum Drum {
  kKick = 36,
  kRim = 37,
  kSnare = 38,
  kClap = 39,
  kClosedHat = 42,
  kPedalHat = 44,
  kOpenHat = 46,
  kLowTom = 45,
  kMidTom = 47,
  kHighTom = 50,
  kCrash = 49,
  kTambourine = 54,
  kCowbell = 56,
  kShaker = 70,
  kTriangle = 81,
};

constexpr double kBpm = 150;  // a beat is 0.4 s: 8 bars are 12.8 s, 16 bars 25.6 s

// A key: tonic MIDI note and the major scale.
struct Key {
  int tonic;  // 60 = C
  int note(int degree, int octave = 0) const {
    static const int scale[7] = {0, 2, 4, 5, 7, 9, 11};
    int o = static_cast<int>(std::floor(degree / 7.0));
    int d = degree - o * 7;
    return tonic + 12 * (o + octave) + scale[d];
  }
};

// A chord as its scale degree (0 = I, 4 = V, 5 = vi); triads of the key.
using Progression = std::vector<int>;  // one chord per bar

bool isChordTone(int degree, int chord) {
  int d = ((degree - chord) % 7 + 7) % 7;
  return d == 0 || d == 2 || d == 4;
}

// Nearest chord tone to `degree` (ties go up).
int nearestChordTone(int degree, int chord) {
  for (int off = 0; off < 4; ++off) {
    if (isChordTone(degree + off, chord)) return degree + off;
    if (isChordTone(degree - off, chord)) return degree - off;
  }
  return degree;
}

// --- accompaniment

Part bassLine(const Key& k, const Progression& prog, int style) {
  Part p{kAcousticBass, false, 110, 64, 15, {}};
  for (size_t bar = 0; bar < prog.size(); ++bar) {
    const double b = bar * 4.0;
    const int root = k.note(prog[bar], -2);
    const int fifth = k.note(prog[bar] + 4, -2);
    const int next = k.note(prog[(bar + 1) % prog.size()], -2);
    if (style == 0) {  // light: root and fifth
      p.notes.push_back({b, 1.8, root, 92});
      p.notes.push_back({b + 2, 1.8, fifth, 84});
    } else {  // bouncy: root, pick-up, fifth, a step toward the next chord
      p.notes.push_back({b, 1.2, root, 96});
      p.notes.push_back({b + 1.5, 0.4, root, 78});
      p.notes.push_back({b + 2, 0.9, fifth, 88});
      p.notes.push_back({b + 3, 0.45, root + 12, 76});
      p.notes.push_back({b + 3.5, 0.45, next + (next > root ? -1 : 1), 80});
    }
  }
  return p;
}

std::vector<int> triad(const Key& k, int chord, int around) {
  // Close voicing nearest to `around`, for smooth chord changes.
  std::vector<int> notes;
  for (int i = 0; i < 3; ++i) {
    int n = k.note(chord + 2 * i);
    while (n < around - 6) n += 12;
    while (n > around + 6) n -= 12;
    notes.push_back(n);
  }
  std::sort(notes.begin(), notes.end());
  return notes;
}

Part chordComp(const Key& k, const Progression& prog, int style) {
  Part p{style == 2 ? kPiano : kNylonGuitar, false, style == 2 ? 80 : 92, 44, 45, {}};
  for (size_t bar = 0; bar < prog.size(); ++bar) {
    const auto chord = triad(k, prog[bar], 64);
    for (int beat = 0; beat < 4; ++beat) {
      // Off-beat skank on the "and" of each beat, a fuller hit on the downbeat.
      if (beat == 0 && style != 0)
        for (size_t i = 0; i < chord.size(); ++i) p.notes.push_back({bar * 4.0 + i * 0.02, 0.8, chord[i], 78});
      for (size_t i = 0; i < chord.size(); ++i)
        p.notes.push_back({bar * 4.0 + beat + 0.5 + i * 0.015, 0.35, chord[i], style == 0 ? 62 : 72});
    }
  }
  return p;
}

Part pad(const Key& k, const Progression& prog, int velocity) {
  Part p{kStrings, false, 90, 80, 70, {}};
  for (size_t bar = 0; bar < prog.size(); ++bar)
    for (int n : triad(k, prog[bar], 57)) p.notes.push_back({bar * 4.0, 3.95, n, velocity});
  return p;
}

Part drums(int bars, int style) {
  Part p{0, true, 100, 64, 20, {}};
  for (int bar = 0; bar < bars; ++bar) {
    const double b = bar * 4.0;
    const bool fill = bar % 4 == 3;
    p.notes.push_back({b, 0.5, kKick, 100});
    p.notes.push_back({b + 2, 0.5, kKick, 92});
    if (style >= 1) p.notes.push_back({b + 2.5, 0.5, kKick, 70});
    p.notes.push_back({b + 1, 0.5, style == 0 ? kRim : kSnare, style == 0 ? 70 : 78});
    p.notes.push_back({b + 3, 0.5, style == 0 ? kRim : kClap, style == 0 ? 70 : 80});
    for (int e = 0; e < 8; ++e) p.notes.push_back({b + e * 0.5, 0.25, kClosedHat, e % 2 ? 42 : 58});
    if (style >= 1)
      for (int e = 0; e < 4; ++e) p.notes.push_back({b + e + 0.5, 0.25, kTambourine, 46});
    if (fill && style >= 1) {
      p.notes.push_back({b + 3.5, 0.25, kSnare, 64});
      p.notes.push_back({b + 3.75, 0.25, kSnare, 72});
    }
    if (bar == 0 && style == 2) p.notes.push_back({b, 2, kCrash, 70});
  }
  return p;
}

Part arpeggio(const Key& k, const Progression& prog, int program, int velocity, bool sixteenths) {
  Part p{program, false, 127, 90, 60, {}};
  const double step = sixteenths ? 0.25 : 0.5;
  const int perBar = static_cast<int>(4 / step);
  for (size_t bar = 0; bar < prog.size(); ++bar) {
    auto t = triad(k, prog[bar], 79);
    const std::vector<int> shape = {t[0], t[1], t[2], t[0] + 12, t[2], t[1]};
    for (int i = 0; i < perBar; ++i)
      p.notes.push_back(
          {bar * 4.0 + i * step, step * 0.9, shape[static_cast<size_t>(i) % shape.size()], velocity - (i % 2) * 10});
  }
  return p;
}

// The tense layer: pizzicato strings in sixteenths and shakers that push the beat.
std::vector<Part> drive(const Key& k, const Progression& prog) {
  Part pizz{kPizzicato, false, 95, 30, 35, {}};
  Part perc{0, true, 90, 90, 20, {}};
  for (size_t bar = 0; bar < prog.size(); ++bar) {
    const int root = k.note(prog[bar], -1);
    const int fifth = k.note(prog[bar] + 4, -1);
    const int pattern[8] = {root, root + 12, fifth, root + 12, root, fifth + 12, fifth, root + 12};
    for (int i = 0; i < 16; ++i) {
      pizz.notes.push_back({bar * 4.0 + i * 0.25, 0.2, pattern[i % 8], i % 4 == 0 ? 90 : 66});
      perc.notes.push_back({bar * 4.0 + i * 0.25, 0.2, kShaker, i % 2 ? 40 : 60});
    }
    perc.notes.push_back({bar * 4.0 + 3.5, 0.25, bar % 2 ? kHighTom : kMidTom, 70});
    perc.notes.push_back({bar * 4.0 + 3.75, 0.25, bar % 2 ? kMidTom : kLowTom, 76});
  }
  return {pizz, perc};
}

// --- the tune

// Rhythms of one bar in beats; a negative value is a rest.
const std::vector<std::vector<double>> kRhythms = {
    {1, 0.5, 0.5, 1, 1},        {0.5, 0.5, 0.5, 0.5, 1, 1}, {1.5, 0.5, 1, 1},
    {0.5, 0.5, 1, 0.5, 0.5, 1}, {1, 1, 0.5, 0.5, 1},        {0.5, 1, 0.5, 1, 1},
};
const std::vector<std::vector<double>> kCadences = {{1, 1, 2}, {2, 1, 1}, {1.5, 0.5, 2}, {3, -1}};

struct BarTune {
  std::vector<double> rhythm;
  std::vector<int> degrees;
};

BarTune freeBar(int chord, int& last, int& direction, Rng& rng, const std::vector<double>& rhythm) {
  BarTune t{rhythm, {}};
  double beat = 0;
  for (double len : rhythm) {
    const double l = std::fabs(len);
    if (len > 0) {
      int d = last + direction * (rng.uniform() < 0.25f ? 2 : 1);
      if (std::fmod(beat, 2.0) == 0) d = nearestChordTone(d, chord);
      // Keep the tune in a singable range and turn around at its edges.
      if (d > 11) direction = -1, d = nearestChordTone(10, chord);
      if (d < 1) direction = 1, d = nearestChordTone(3, chord);
      if (rng.uniform() < 0.2f) direction = -direction;
      t.degrees.push_back(d);
      last = d;
    } else {
      t.degrees.push_back(0);
    }
    beat += l;
  }
  return t;
}

// The same bar moved onto another chord: the motif keeps its shape, strong beats land on chord tones.
BarTune sequenceBar(const BarTune& src, int chord, int& last) {
  BarTune t = src;
  if (src.degrees.empty()) return t;
  const int shift = nearestChordTone(src.degrees[0], chord) - src.degrees[0];
  double beat = 0;
  for (size_t i = 0; i < t.degrees.size(); ++i) {
    t.degrees[i] += shift;
    if (std::fmod(beat, 2.0) == 0 && t.rhythm[i] > 0) t.degrees[i] = nearestChordTone(t.degrees[i], chord);
    beat += std::fabs(t.rhythm[i]);
    if (t.rhythm[i] > 0) last = t.degrees[i];
  }
  return t;
}

BarTune cadenceBar(int chord, int& last, Rng& rng) {
  BarTune t{kCadences[rng.next() % kCadences.size()], {}};
  for (size_t i = 0; i < t.rhythm.size(); ++i) {
    bool lastNote = i + 1 == t.rhythm.size() || (i + 2 == t.rhythm.size() && t.rhythm.back() < 0);
    int d = last + (rng.uniform() < 0.5f ? -1 : 1);
    if (lastNote)
      d = nearestChordTone(last, chord);
    else if (i == 0)
      d = nearestChordTone(d, chord);
    t.degrees.push_back(d);
    if (t.rhythm[i] > 0) last = d;
  }
  return t;
}

std::vector<BarTune> tune(const Progression& prog, uint32_t seed) {
  Rng rng(seed);
  std::vector<BarTune> bars;
  int last = 4 + static_cast<int>(rng.next() % 3);  // G5 to B5: above the chords, below the glockenspiel
  int direction = rng.uniform() < 0.5f ? 1 : -1;
  const auto& r0 = kRhythms[rng.next() % kRhythms.size()];
  const auto& r1 = kRhythms[rng.next() % kRhythms.size()];
  // Question and answer: bars 1-2 set the motif, 3 repeats it on the new chord, 4 breathes;
  // the second phrase begins like the first and ends differently.
  BarTune a = freeBar(prog[0], last, direction, rng, r0);
  BarTune b = freeBar(prog[1 % prog.size()], last, direction, rng, r1);
  for (size_t bar = 0; bar < prog.size(); ++bar) {
    const int chord = prog[bar];
    const size_t inPhrase = bar % 4;
    if (inPhrase == 0 || inPhrase == 2)
      bars.push_back(sequenceBar(a, chord, last));
    else if (inPhrase == 1)
      bars.push_back(bar % 8 == 1 ? sequenceBar(b, chord, last) : freeBar(chord, last, direction, rng, r1));
    else
      bars.push_back(cadenceBar(chord, last, rng));
  }
  return bars;
}

std::vector<Part> melody(const Key& k, const Progression& prog, uint32_t seed, int lead, int doubleWith) {
  Part main{lead, false, 100, 64, 55, {}};
  Part dbl{doubleWith, false, 78, 70, 50, {}};
  auto bars = tune(prog, seed);
  for (size_t bar = 0; bar < bars.size(); ++bar) {
    double beat = bar * 4.0;
    for (size_t i = 0; i < bars[bar].rhythm.size(); ++i) {
      const double len = bars[bar].rhythm[i];
      if (len > 0) {
        const int key = k.note(bars[bar].degrees[i], 1);
        const int vel = std::fmod(beat, 2.0) == 0 ? 96 : 84;
        main.notes.push_back({beat, len * 0.92, key, vel});
        dbl.notes.push_back({beat, std::min(len, 1.0) * 0.9, key, vel - 30});
      }
      beat += std::fabs(len);
    }
  }
  return {main, dbl};
}

// --- sets and pieces

Score clip(const std::string& name, double beats, std::vector<Part> parts, double bpm = kBpm) {
  Score s;
  s.name = name;
  s.bpm = bpm;
  s.beats = beats;
  s.parts = std::move(parts);
  return s;
}

MusicSet makeSet(const std::string& name, int type, const Progression& prog, std::vector<int> next, int energy,
                 uint32_t seed, int lead, int variants) {
  const Key key{60};
  const std::string base = "Set" + std::to_string(type + 1);
  const double beats = prog.size() * 4.0;
  MusicSet set{name, type, beats * 60.0 / kBpm, std::move(next), false, {}};
  for (int v = 0; v < variants; ++v)
    set.clips.push_back({0, clip(base + "_Ruby_" + std::to_string(v), beats,
                                 melody(key, prog, seed + 17 * v, lead, v % 2 ? kVibraphone : kMarimba))});
  set.clips.push_back(
      {1, clip(base + "_Topaz", beats, {chordComp(key, prog, energy), pad(key, prog, energy ? 44 : 50)})});
  set.clips.push_back({2, clip(base + "_Emerald", beats, {bassLine(key, prog, energy ? 1 : 0)})});
  set.clips.push_back({3, clip(base + "_Sapphire", beats, {drums(static_cast<int>(prog.size()), energy)})});
  set.clips.push_back({4, clip(base + "_Ivory", beats, {arpeggio(key, prog, kGlockenspiel, energy ? 84 : 90, false)})});
  set.clips.push_back({5, clip(base + "_Obsidian", beats, drive(key, prog))});
  return set;
}

// A whole arranged piece that loops: tune, comp, pad, bass, drums and arpeggio together.
Score piece(const std::string& name, const Key& key, double bpm, const Progression& prog, uint32_t seed, int lead) {
  std::vector<Part> parts = melody(key, prog, seed, lead, kMarimba);
  parts[1].volume = 60;
  parts.push_back(chordComp(key, prog, 1));
  parts.push_back(pad(key, prog, 42));
  parts.push_back(bassLine(key, prog, 1));
  parts.push_back(drums(static_cast<int>(prog.size()), 1));
  parts.push_back(arpeggio(key, prog, kMusicBox, 52, false));
  Score s = clip(name, prog.size() * 4.0, std::move(parts), bpm);
  s.loop = true;
  return s;
}

// A slow pad with the odd bird: quiet and endless.
Score ambient(const std::string& name, const Key& key, const Progression& prog, uint32_t seed) {
  Part p{kWarmPad, false, 127, 64, 90, {}};
  Part birds{kBirds, false, 90, 100, 80, {}};
  Rng rng(seed);
  for (size_t bar = 0; bar < prog.size(); ++bar)
    for (int n : triad(key, prog[bar], 60)) p.notes.push_back({bar * 8.0, 7.9, n, 90});
  for (int i = 0; i < 5; ++i)
    birds.notes.push_back({rng.uniform() * (prog.size() * 8.0 - 4), 1.0, 72 + static_cast<int>(rng.next() % 12), 50});
  Score s = clip(name, prog.size() * 8.0, {p, birds}, 60);
  s.loop = true;
  s.tailSeconds = 4;
  return s;
}

}  // namespace

Music composeMusic() {
  Music m{kBpm, {}, {}};
  // C major: I=0 ii=1 iii=2 IV=3 V=4 vi=5. Every set ends on V (4) and begins on I, IV or vi.
  m.sets.push_back(makeSet("Sunny Verse", 0, {0, 4, 5, 3, 0, 4, 3, 4}, {1, 2, 4}, 1, 101, kFlute, 2));
  m.sets.push_back(makeSet("Second Verse", 1, {0, 2, 3, 4, 0, 2, 3, 4}, {2, 3}, 1, 202, kOcarina, 2));
  m.sets.push_back(
      makeSet("Chorus", 2, {3, 4, 2, 5, 3, 4, 0, 0, 3, 4, 2, 5, 1, 4, 0, 4}, {0, 3, 5}, 2, 303, kFlute, 2));
  m.sets.push_back(makeSet("Bridge", 3, {5, 3, 0, 4, 5, 3, 1, 4}, {2, 6}, 1, 404, kPanFlute, 1));
  m.sets.push_back(makeSet("Light Verse", 4, {0, 5, 3, 4, 0, 5, 1, 4}, {1, 5}, 0, 505, kCelesta, 2));
  m.sets.push_back(makeSet("Walking Verse", 5, {3, 0, 4, 5, 3, 0, 1, 4}, {2, 7}, 1, 606, kFlute, 1));
  m.sets.push_back(
      makeSet("Big Chorus", 6, {0, 4, 5, 3, 0, 4, 3, 0, 5, 3, 0, 4, 5, 3, 1, 4}, {0, 4}, 2, 707, kOcarina, 2));
  m.sets.push_back(makeSet("Turnaround", 7, {5, 1, 4, 0, 3, 1, 4, 4}, {0, 2, 4}, 1, 808, kPanFlute, 1));

  m.rendered.push_back(
      piece("Overworld1", Key{65}, 120, {0, 5, 3, 4, 0, 5, 1, 4, 3, 4, 2, 5, 3, 1, 4, 4}, 909, kFlute));
  m.rendered.push_back(
      piece("Overworld2", Key{67}, 132, {0, 3, 4, 3, 0, 3, 4, 4, 5, 3, 0, 4, 5, 1, 4, 4}, 1010, kOcarina));
  m.rendered.push_back(ambient("BG_Z1", Key{60}, {0, 3, 5, 4}, 1111));
  m.rendered.push_back(ambient("BG_Z2", Key{65}, {0, 5, 3, 4}, 1212));
  m.rendered.push_back(ambient("BG_Z3", Key{67}, {0, 2, 3, 4}, 1313));
  return m;
}

}  // namespace audiogen
