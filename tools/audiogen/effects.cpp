/*
 * Synthesises the game's sound effects by layering tones, bells and noise bursts into stereo
 * buffers. An effect function mixes its layers at offsets in seconds, then passes the result
 * through finish for the room and the clean ends. effectRecipes pairs these functions with a clip
 * name and a peak; the main program calls make, normalises the buffer to that peak and writes the
 * clip. Gains inside an effect therefore set the balance between its layers, not the final
 * loudness. The builders keep no state between calls, and their random numbers come from seeds
 * fixed in the code.
 */
#include "effects.h"

namespace audiogen {
namespace {

// --- building blocks, all in C major so effects sit well on the music

// A glassy toy-bell note.
Stereo chime(double note, double length = 0.6, float gain = 0.5f, double decay = 0.25) {
  return bell(midiHz(note), length, 3.5, 1.6, decay, gain);
}
// A softer, rounder bell (glockenspiel-like).
Stereo glock(double note, double length = 0.5, float gain = 0.5f, double decay = 0.2) {
  Stereo s = bell(midiHz(note), length, 4.0, 0.7, decay, gain);
  // The second bell sits an octave up (12 semitones) at a quarter of the gain and with 0.4 of the
  // decay, so it colours the strike and is gone before the main note.
  s.mix(bell(midiHz(note + 12), length * 0.6, 2.0, 0.3, decay * 0.4, gain * 0.25f), 0);
  return s;
}
// A bubble pop: a sine whose pitch jumps and falls.
Stereo pop(double fromHz, double toHz, double length, float gain = 0.6f) {
  // The glide takes 60 % of the length. With toHz above fromHz the pitch rises instead, as in
  // crunch, which goes from 900 to 1700.
  return tone(Wave::Sine, {fromHz, toHz, length * 0.6}, length, {0.001, length * 0.5, 0, 0.01}, gain);
}
// A wood block tock.
Stereo wood(double hz, double length = 0.08, float gain = 0.6f) {
  Stereo s = bell(hz, length, 1.41, 2.0, length * 0.35, gain);
  // A 6 ms noise burst at three times the pitch supplies the knock of the strike. Its seed is
  // fixed, so equal arguments give the same tock.
  s.mix(noise({hz * 3, hz * 3, 0}, 3, 0.006, {0.0005, 0.004, 0, 0.002}, gain * 1.5f, 7), 0);
  return s;
}
// Short noise grains scattered over `length`: crunches, crackles and crumbles.
Stereo grains(int count, double length, double centreHz, double spread, double grainSeconds, float gain,
              uint32_t seed) {
  // One extra grain of length leaves room for a grain that starts at the very end of the scatter.
  Stereo s(length + grainSeconds);
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    // The exponent pulls starts forward: a draw of 0.5 gives about 0.33, so with a length of 0.12
    // the grain starts near 0.04 s rather than 0.06 s.
    const double at = length * std::pow(rng.uniform(), 1.6);  // bunched toward the start
    const double c = centreHz * (1 + spread * rng.bipolar());
    // Later grains are quieter. With length 0.12 and grains of 0.018 s, one starting at 0.12 keeps
    // 1 - 0.87 * 0.7, about 0.39 of the gain.
    const float g = gain * (1 - static_cast<float>(at / (length + grainSeconds)) * 0.7f);
    // Each grain gets a noise seed of its own from the generator; one shared seed would repeat the
    // same burst. The draws run in a fixed order (time, pitch, seed, pan), so adding or moving one
    // changes every later grain.
    Stereo grain =
        noise({c, c * 0.7, grainSeconds}, 2.5, grainSeconds, {0.0005, grainSeconds * 0.4, 0, 0.003}, g, rng.next());
    s.mix(grain, at, 1, rng.bipolar() * 0.5f);
  }
  return s;
}
// A whoosh: noise whose band sweeps from `fromHz` to `toHz`, swelling then fading.
Stereo whoosh(double fromHz, double toHz, double length, float gain, uint32_t seed) {
  // The sounding part (0.55) and the release (0.45) add up to the full length, so changing one
  // share without the other also changes how long the whoosh lasts.
  Stereo s =
      noise({fromHz, toHz, length}, 1.6, length * 0.55, {length * 0.4, length * 0.3, 0.2, length * 0.45}, gain, seed);
  return s;
}
// Notes one after another, each a chime, `step` seconds apart.
Stereo arpeggio(const std::vector<double>& notes, double step, double noteLength, float gain, bool useGlock = false) {
  Stereo s;
  // Notes move across the stereo field from -0.4 to 0.4 in playing order, so two notes land at the
  // two ends. A single note stays in the centre, which also avoids dividing by zero. Notes longer
  // than step overlap and ring together.
  for (size_t i = 0; i < notes.size(); ++i)
    s.mix(useGlock ? glock(notes[i], noteLength, gain) : chime(notes[i], noteLength, gain), i * step, 1,
          notes.size() > 1 ? -0.4f + 0.8f * static_cast<float>(i) / (notes.size() - 1) : 0);
  return s;
}
// A square-wave note: the chiptune colour of coins and jingles.
Stereo blip(double note, double length, float gain = 0.35f, double decay = 0.08) {
  return tone(Wave::Square, {midiHz(note), midiHz(note), 0}, length, {0.002, decay, 0.35, 0.04}, gain);
}
// Scatters quiet little bells over the length, at random times, loudness and pan. The buffer runs
// 0.3 s longer because a bell of 0.25 s may start right at the end.
Stereo sparkle(double length, float gain, uint32_t seed) {
  Stereo s(length + 0.3);
  Rng rng(seed);
  // MIDI keys of the C major pentatonic scale, so random picks that overlap still sound in tune
  // with each other and with the C major effects. The modulo below must match the number of
  // entries.
  const double pent[] = {84, 86, 88, 91, 93, 96, 98, 100};
  // About 18 bells per second, rounded down: a length of 0.3 gives 5 bells and 1.0 gives 18.
  const int n = static_cast<int>(length * 18);
  for (int i = 0; i < n; ++i) {
    double note = pent[rng.next() % 8];
    s.mix(bell(midiHz(note), 0.25, 5.0, 0.6, 0.06, gain * (0.5f + 0.5f * rng.uniform())), length * rng.uniform(), 1,
          rng.bipolar() * 0.8f);
  }
  return s;
}
// A falling sine carries the weight of the blast, while noise sweeping from 1200 down to 200 adds
// the rumble on top.
Stereo boom(double fromHz, double toHz, double length, float gain) {
  Stereo s = tone(Wave::Sine, {fromHz, toHz, length * 0.5}, length, {0.002, length * 0.45, 0, 0.05}, gain);
  Stereo n = noise({1200, 200, length * 0.6}, 0.8, length * 0.7, {0.001, length * 0.3, 0, 0.1}, gain * 1.4f, 99);
  s.mix(n, 0);
  return s;
}

// Closing step shared by all the effects. The room comes before declick so that the ends being
// smoothed are those of the sound with its reverberation; layers mixed in after this call would
// get neither.
Stereo finish(Stereo s, float roomWet = 0.25f) {
  room(s, roomWet);
  s.declick();
  return s;
}

// --- the effects

Stereo tap() { return finish(wood(1400, 0.07, 0.6f)); }
Stereo tapBack() {
  Stereo s = wood(1100, 0.06, 0.5f);
  s.mix(wood(800, 0.07, 0.5f), 0.07);
  return finish(s);
}
Stereo crunch() {
  // A cleared piece: a crisp crunch with a bright pop on top, short enough to stack in a cascade.
  Stereo s = grains(14, 0.12, 3200, 0.5, 0.018, 0.7f, 11);
  s.mix(pop(900, 1700, 0.07, 0.45f), 0);
  // This brighter layer uses another seed than the first. With the same seed its grains would
  // follow the same timing pattern, squeezed into the shorter length, and the two layers would
  // sound less dense.
  s.mix(grains(6, 0.06, 7000, 0.3, 0.01, 0.35f, 12), 0.01);
  return finish(s, 0.15f);
}
Stereo bombMade() {
  Stereo s = tone(Wave::Triangle, {midiHz(60), midiHz(84), 0.35}, 0.35, {0.01, 0.3, 0.6, 0.1}, 0.4f, 14, 0.02);
  // The chime plays the key the glide ends on, 84, and enters at 0.33 s, just before the glide
  // finishes at 0.35 s, so the rise seems to land on it.
  s.mix(chime(84, 0.5, 0.35f), 0.33);
  s.mix(sparkle(0.3, 0.2f, 21), 0.3);
  return finish(s);
}
Stereo bombExplode() {
  Stereo s = boom(180, 45, 0.6, 0.7f);
  s.mix(grains(20, 0.35, 2500, 0.6, 0.03, 0.35f, 31), 0.02);
  s.mix(pop(600, 200, 0.12, 0.4f), 0);
  return finish(s, 0.35f);
}
Stereo stripeMade() {
  Stereo s = tone(Wave::Sine, {midiHz(67), midiHz(91), 0.22}, 0.22, {0.005, 0.2, 0.5, 0.08}, 0.35f);
  s.mix(chime(91, 0.45, 0.3f), 0.2);
  return finish(s);
}
Stereo stripeExplode() {
  // A breaker firing: a fast whoosh that zips upward, with a laser-ish zap.
  Stereo s = whoosh(600, 6000, 0.45, 0.9f, 41);
  s.mix(tone(Wave::Saw, {midiHz(88), midiHz(64), 0.25}, 0.25, {0.002, 0.2, 0, 0.05}, 0.18f), 0);
  // The sweep comes after the mix, so whoosh and zap travel together, and before finish, so it
  // does not move the room sound.
  panSweep(s, -0.6f, 0.6f);
  return finish(s, 0.3f);
}
Stereo rainbowMade() { return finish(arpeggio({72, 76, 79, 84, 88, 91, 96}, 0.06, 0.5, 0.35f, true), 0.35f); }
Stereo rainbowExplode() {
  // Runs down two octaves and back up. The 13 notes are 0.05 s apart, so the last starts at 0.6 s
  // and, lasting 0.6 s, outlives the 0.9 s whoosh.
  Stereo s = arpeggio({96, 91, 88, 84, 79, 76, 72, 76, 79, 84, 88, 91, 96}, 0.05, 0.6, 0.3f);
  s.mix(whoosh(300, 5000, 0.9, 0.6f, 51), 0);
  s.mix(sparkle(1.0, 0.2f, 52), 0.1);
  return finish(s, 0.4f);
}
Stereo drop() { return finish(wood(520, 0.06, 0.45f), 0.1f); }
Stereo waffle() {
  Stereo s = grains(18, 0.14, 5200, 0.4, 0.012, 0.6f, 61);
  s.mix(wood(1800, 0.05, 0.3f), 0);
  return finish(s, 0.15f);
}
Stereo collectTarget() {
  Stereo s = glock(88, 0.4, 0.5f);
  s.mix(glock(95, 0.5, 0.4f), 0.07);
  return finish(s, 0.3f);
}
Stereo cage() {
  Stereo s = bell(310, 0.45, 2.76, 4.0, 0.12, 0.5f);
  s.mix(bell(470, 0.4, 3.17, 3.0, 0.1, 0.35f), 0.04);
  s.mix(grains(6, 0.08, 4000, 0.3, 0.02, 0.3f, 71), 0);
  return finish(s, 0.3f);
}
Stereo gingerbreadExplode() {
  Stereo s = grains(16, 0.2, 1400, 0.5, 0.025, 0.7f, 81);
  s.mix(wood(300, 0.08, 0.4f), 0);
  return finish(s, 0.2f);
}
Stereo gingerbreadMade() {
  // A springy boing.
  Stereo s = tone(Wave::Triangle, {midiHz(55), midiHz(67), 0.15}, 0.35, {0.003, 0.3, 0.2, 0.1}, 0.5f, 18, 0.04);
  return finish(s);
}
Stereo marshmallow() {
  Stereo s = noise({900, 400, 0.2}, 0.9, 0.15, {0.01, 0.1, 0, 0.08}, 0.9f, 91);
  s.mix(pop(300, 500, 0.1, 0.35f), 0);
  // Filtering before finish dulls both layers first, so the room also receives the soft version.
  lowPass(s, 3000);
  return finish(s, 0.2f);
}
Stereo chocolate() {
  Stereo s = noise({2500, 1500, 0.05}, 2.0, 0.03, {0.0005, 0.02, 0, 0.02}, 1.0f, 101);
  s.mix(wood(650, 0.06, 0.45f), 0.005);
  s.mix(grains(5, 0.08, 2000, 0.3, 0.015, 0.3f, 102), 0.02);
  return finish(s, 0.2f);
}
Stereo rockCandy() {
  Stereo s = grains(16, 0.18, 8000, 0.3, 0.012, 0.55f, 111);
  s.mix(bell(midiHz(100), 0.4, 3.9, 1.2, 0.08, 0.25f), 0);
  s.mix(bell(midiHz(103), 0.35, 4.3, 1.0, 0.07, 0.2f), 0.04);
  return finish(s, 0.3f);
}
Stereo collectible() {
  Stereo s = tone(Wave::Sine, {midiHz(76), midiHz(88), 0.12}, 0.15, {0.003, 0.1, 0.3, 0.05}, 0.4f, 20, 0.03);
  s.mix(sparkle(0.3, 0.2f, 121), 0.1);
  return finish(s);
}
Stereo targetPopup() { return finish(arpeggio({79, 84}, 0.12, 0.7, 0.45f, true), 0.35f); }
Stereo completed() {
  Stereo s = arpeggio({72, 76, 79, 84}, 0.1, 0.5, 0.35f);
  // The fourth arpeggio note starts at 3 * 0.1 = 0.3 s, and both blips join it there: one doubles
  // key 84, the other adds 88 above it. A new step means moving these offsets too.
  s.mix(blip(84, 0.3, 0.2f), 0.3);
  s.mix(blip(88, 0.3, 0.15f), 0.3);
  return finish(s, 0.35f);
}
Stereo win() {
  Stereo s;
  const double mel[] = {72, 76, 79, 84, 79, 84};
  // Start times in seconds for the keys above; the two arrays and the loop count must stay the
  // same size. Steps are 0.12 s apart with a pause of 0.24 s before the fifth note.
  const double at[] = {0, 0.12, 0.24, 0.36, 0.6, 0.72};
  for (int i = 0; i < 6; ++i) s.mix(blip(mel[i], 0.1, 0.3f), at[i]);
  // The closing C major chord falls one step after the last melody note, 0.72 + 0.12 = 0.84, and
  // the held blip and the sparkle start with it.
  for (double n : {72.0, 76.0, 79.0, 84.0, 88.0}) s.mix(glock(n, 1.2, 0.2f, 0.5), 0.84);
  s.mix(blip(84, 0.5, 0.25f, 0.3), 0.84);
  s.mix(sparkle(0.8, 0.15f, 131), 0.84);
  return finish(s, 0.4f);
}
Stereo lose() {
  // The sad trombone of a toy box: three falling notes and a wobbling last one.
  Stereo s;
  const double mel[] = {67, 66, 65};
  for (int i = 0; i < 3; ++i)
    s.mix(tone(Wave::Triangle, {midiHz(mel[i]), midiHz(mel[i]), 0}, 0.24, {0.01, 0.2, 0.6, 0.06}, 0.4f), i * 0.3);
  // Starts at 0.9 s, the next place on the 0.3 s grid of the three notes before it, and slides
  // from key 64 to 62, continuing their fall by semitones.
  s.mix(tone(Wave::Triangle, {midiHz(64), midiHz(62), 0.7}, 0.7, {0.01, 0.5, 0.5, 0.2}, 0.45f, 6, 0.02), 0.9);
  lowPass(s, 3500);
  return finish(s, 0.3f);
}
Stereo noMatch() {
  Stereo s = tone(Wave::Sine, {midiHz(76), midiHz(76), 0}, 0.14, {0.005, 0.1, 0.4, 0.05}, 0.4f);
  // The first note lasts 0.14 s, so the lower answer at 0.18 s is heard apart from it. It sags a
  // semitone, from 72 to 71.
  s.mix(tone(Wave::Sine, {midiHz(72), midiHz(71), 0.2}, 0.25, {0.005, 0.2, 0.4, 0.08}, 0.4f), 0.18);
  return finish(s, 0.3f);
}
Stereo coinAdd() {
  Stereo s = blip(83, 0.07, 0.35f, 0.05);
  // The second note starts exactly where the 0.07 s first note ends, so the pair reads as one
  // quick upward jump of five semitones.
  s.mix(blip(88, 0.3, 0.35f, 0.15), 0.07);
  return finish(s, 0.2f);
}
Stereo levelSkipped() {
  Stereo s = whoosh(400, 3000, 0.4, 0.6f, 141);
  s.mix(arpeggio({79, 84, 88}, 0.08, 0.4, 0.3f), 0.25);
  return finish(s, 0.3f);
}
Stereo singleBooster() {
  // A toy hammer: a woody bonk with a little metallic ring.
  Stereo s = wood(420, 0.12, 0.6f);
  s.mix(bell(900, 0.3, 2.2, 2.0, 0.07, 0.25f), 0.005);
  s.mix(grains(8, 0.1, 2500, 0.4, 0.02, 0.3f, 151), 0.01);
  return finish(s, 0.25f);
}
Stereo rowBooster() {
  Stereo s = whoosh(1200, 2400, 0.5, 0.9f, 161);
  s.mix(tone(Wave::Triangle, {midiHz(79), midiHz(79), 0}, 0.3, {0.005, 0.25, 0.2, 0.08}, 0.2f), 0.05);
  panSweep(s, -1, 1);
  return finish(s, 0.3f);
}
Stereo columnBooster() {
  Stereo s = whoosh(500, 7000, 0.5, 0.9f, 171);
  s.mix(tone(Wave::Triangle, {midiHz(67), midiHz(91), 0.4}, 0.4, {0.005, 0.35, 0.2, 0.08}, 0.2f), 0.02);
  return finish(s, 0.3f);
}
Stereo rainbowBooster() {
  Stereo s = arpeggio({72, 74, 76, 79, 81, 84, 86, 88, 91, 93, 96}, 0.04, 0.5, 0.25f, true);
  s.mix(sparkle(0.7, 0.2f, 181), 0.1);
  return finish(s, 0.4f);
}
Stereo ovenBooster() {
  // The oven's timer ding, then a warm puff.
  Stereo s = bell(midiHz(93), 1.0, 3.0, 1.0, 0.35, 0.45f);
  s.mix(noise({500, 900, 0.5}, 0.7, 0.4, {0.1, 0.2, 0.3, 0.2}, 0.5f, 191), 0.25);
  return finish(s, 0.3f);
}
// Plays the notes as an arpeggio, then all of them at once as a glock chord with sparkle. The
// chord comes one step after the last note: four notes at 0.07 s put it at 0.28 s.
Stereo praise(const std::vector<double>& notes, double step, uint32_t seed) {
  Stereo s = arpeggio(notes, step, 0.7, 0.35f);
  Stereo chord;
  for (double n : notes) chord.mix(glock(n, 0.9, 0.15f, 0.4), 0);
  s.mix(chord, step * notes.size());
  s.mix(sparkle(0.5, 0.15f, seed), step * notes.size());
  return finish(s, 0.4f);
}
// A slide from an octave below runs into the note, then a chime a fifth above (7 semitones)
// answers softly. The first chime enters at 0.1 s, before the 0.12 s slide ends, so no gap opens.
// The recipes use 84, 88 and 91, a rising C major chord.
Stereo star(double note, uint32_t seed) {
  Stereo s = tone(Wave::Sine, {midiHz(note - 12), midiHz(note), 0.12}, 0.12, {0.004, 0.1, 0.5, 0.05}, 0.3f);
  s.mix(chime(note, 0.9, 0.45f, 0.35), 0.1);
  s.mix(chime(note + 7, 0.7, 0.25f, 0.3), 0.16);
  s.mix(sparkle(0.4, 0.18f, seed), 0.12);
  return finish(s, 0.35f);
}
Stereo coinPay() {
  Stereo s = grains(10, 0.08, 6000, 0.3, 0.015, 0.45f, 201);
  s.mix(bell(midiHz(96), 0.5, 3.0, 1.5, 0.15, 0.35f), 0.06);
  s.mix(bell(midiHz(100), 0.6, 3.0, 1.5, 0.18, 0.35f), 0.14);
  return finish(s, 0.3f);
}
Stereo click() {
  Stereo s = pop(1800, 1200, 0.035, 0.5f);
  s.mix(wood(2400, 0.03, 0.3f), 0);
  return finish(s, 0.1f);
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. Names become file names and entries in music.json, so they must be unique, and
// renaming one renames its clip.
const std::vector<EffectRecipe>& effectRecipes() {
  // Peaks: board sounds that repeat sit lower than the one-off stingers they accompany.
  static const std::vector<EffectRecipe> list = {
      {"tap", 0.45f, tap},
      {"tapBck", 0.45f, tapBack},
      {"itemCrush", 0.6f, crunch},
      {"bomb", 0.55f, bombMade},
      {"bombExplode", 0.75f, bombExplode},
      {"colRowBreaker", 0.55f, stripeMade},
      {"colRowBreakerExplode", 0.7f, stripeExplode},
      {"rainbow", 0.6f, rainbowMade},
      {"rainbowExplode", 0.75f, rainbowExplode},
      {"drop", 0.3f, drop},
      {"waffleExplode", 0.5f, waffle},
      {"collectTarget", 0.45f, collectTarget},
      {"cageExplode", 0.55f, cage},
      {"gingerbreadExplode", 0.55f, gingerbreadExplode},
      {"gingerbread", 0.5f, gingerbreadMade},
      {"marshmallowExplode", 0.5f, marshmallow},
      {"chocolateExplode", 0.55f, chocolate},
      {"rockCandyExplode", 0.55f, rockCandy},
      {"collectibleExplode", 0.5f, collectible},
      {"Target", 0.55f, targetPopup},
      {"completed", 0.65f, completed},
      {"Win", 0.7f, win},
      {"Lose", 0.5f, lose},
      {"NoMatch", 0.45f, noMatch},
      {"coinAdd", 0.5f, coinAdd},
      {"UIPopupLevelSkipped", 0.55f, levelSkipped},
      {"singleBooster", 0.6f, singleBooster},
      {"rowBooster", 0.6f, rowBooster},
      {"columnBooster", 0.6f, columnBooster},
      {"rainbowBooster", 0.65f, rainbowBooster},
      {"ovenBooster", 0.6f, ovenBooster},
      {"amazing", 0.65f,
       [] {
         return praise({72, 76, 79, 84}, 0.07, 211);
       }},
      {"exellent", 0.62f,
       [] {
         return praise({74, 79, 83}, 0.08, 212);
       }},
      {"great", 0.6f,
       [] {
         return praise({76, 81}, 0.09, 213);
       }},
      {"star1", 0.6f, [] { return star(84, 221); }},
      {"star2", 0.62f, [] { return star(88, 222); }},
      {"star3", 0.65f, [] { return star(91, 223); }},
      {"coinPay", 0.55f, coinPay},
      {"Click", 0.4f, click},
  };
  return list;
}

}  // namespace audiogen
