/*
 * Turns a GameRecord into a compact byte string and reads it back. encode and decode walk the same
 * fields in the same order, and both ask argumentOf what follows a command's head byte, so a
 * change to one side needs the same change to the other. decode takes its bytes through a Reader
 * that keeps the position, checks each value against its range before the game's types hold it,
 * and stops at the first error. recordOf fills a record from the log a board kept while it was
 * played.
 */
#include "game_record.h"

#include <cstring>

namespace proof {

namespace {
constexpr char kMagic[4] = {'T', 'C', 'R', 1};
// Magic, digest, seed, booster flags and frame step: 57 bytes that come before the first field of
// varying length.
constexpr size_t kHeaderBytes = 4 + 32 + 16 + 1 + 4;

using Kind = rules::LoggedCommand::Kind;

// A float's bits and back (the web build's standard library has no std::bit_cast yet).
uint32_t floatBits(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
float bitsFloat(uint32_t u) {
  float f = 0;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// Seven bits to a byte, lowest group first, with the high bit set while more follow: 300 goes out
// as 0xAC 0x02, and a value under 128 takes one byte.
void putVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

// Lowest byte first whatever the machine's own byte order, so records move between platforms.
void putWord(std::string& out, uint64_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) out += static_cast<char>((v >> (8 * k)) & 0xff);
}

enum class Argument { NONE, CELL, BOOSTER, COUNT, FLAG };

// The one place that says which commands carry an argument. A new kind that needs one must be
// listed here, or the default leaves its argument out of the record.
Argument argumentOf(Kind kind) {
  switch (kind) {
    case Kind::TAP:
    case Kind::CANCEL_TAP:
      return Argument::CELL;
    case Kind::PRE_LEVEL_BOOSTER:
    case Kind::PRESS_BOOSTER:
    case Kind::ARM_BOOSTER:
      return Argument::BOOSTER;
    case Kind::KEEP_PLAYING:
      return Argument::COUNT;
    case Kind::TUTORIAL:
      return Argument::FLAG;
    default:
      return Argument::NONE;
  }
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : b_(bytes) {}
  bool byte(uint8_t& out) {
    if (at_ >= b_.size()) return false;
    out = static_cast<uint8_t>(b_[at_++]);
    return true;
  }
  bool word(uint64_t& out, int bytes) {
    // The length is checked for the whole word first, so a failed read moves nothing and leaves
    // out as it was.
    if (b_.size() - at_ < static_cast<size_t>(bytes)) return false;
    out = 0;
    for (int k = 0; k < bytes; ++k) out |= static_cast<uint64_t>(static_cast<uint8_t>(b_[at_++])) << (8 * k);
    return true;
  }
  // False when the bytes end first; *overlong when it runs past 63 bits.
  bool varint(uint64_t& out, bool* overlong) {
    out = 0;
    for (int shift = 0;; shift += 7) {
      uint8_t c = 0;
      if (!byte(c)) return false;
      // Nine bytes, at shifts 0 to 56, carry 63 bits; a tenth byte is too many. The answer is
      // still true, so that callers can tell an overlong number from a cut one, and they must look
      // at the flag before using the value.
      if (shift > 56) {
        *overlong = true;
        return true;
      }
      out |= static_cast<uint64_t>(c & 0x7f) << shift;
      if (!(c & 0x80)) return true;
    }
  }
  bool done() const { return at_ == b_.size(); }

 private:
  std::string_view b_;
  size_t at_ = 0;
};
}  // namespace

const char* name(RecordError e) {
  // The header, command and trailing byte errors share the default's word; only the enum tells
  // them apart.
  switch (e) {
    case RecordError::NONE:
      return "none";
    case RecordError::TRUNCATED:
      return "truncated_record";
    case RecordError::TOO_MANY_COMMANDS:
      return "too_many_commands";
    default:
      return "bad_record";
  }
}

std::string encode(const GameRecord& r) {
  std::string out(kMagic, sizeof kMagic);
  out.append(reinterpret_cast<const char*>(r.levelDigest.data()), r.levelDigest.size());
  putWord(out, r.seed.s[0], 8);
  putWord(out, r.seed.s[1], 8);
  // One bit per booster: five moves and the bomb breaker together give 1 + 4 = 5.
  out += static_cast<char>((r.boosters.fiveMoves ? 1 : 0) | (r.boosters.rainbow ? 2 : 0) |
                           (r.boosters.bombBreaker ? 4 : 0));
  putWord(out, floatBits(r.frameSeconds), 4);
  putVarint(out, r.commands.size());
  int64_t frame = 0;
  for (const rules::LoggedCommand& c : r.commands) {
    // Frames are stored as gaps: commands at frames 10, 10 and 75 write 10, 0 and 65. A command
    // that steps back in time writes 0, and the running maximum below keeps the gaps after it
    // right.
    putVarint(out, static_cast<uint64_t>(c.frame > frame ? c.frame - frame : 0));
    frame = std::max(frame, c.frame);
    // Phase in the high four bits and kind in the low four: phase 1 with kind 3 is 0x13. A kind
    // above 15 would spill into the phase.
    out += static_cast<char>(static_cast<int>(c.phase) << 4 | static_cast<int>(c.kind));
    switch (argumentOf(c.kind)) {
      case Argument::CELL:
        // A negative number cast to 64 bits would take ten bytes, which the reader refuses as
        // overlong, so it goes out as 0.
        putVarint(out, static_cast<uint64_t>(std::max(c.cell, 0)));
        break;
      case Argument::BOOSTER:
        out += static_cast<char>(static_cast<int>(c.booster));
        break;
      case Argument::COUNT:
        putVarint(out, static_cast<uint64_t>(std::max(c.value, 0)));
        break;
      case Argument::FLAG:
        out += static_cast<char>(c.value ? 1 : 0);
        break;
      case Argument::NONE:
        break;
    }
  }
  putVarint(out, r.steps.size());
  for (const rules::StepRun& run : r.steps) {
    putVarint(out, run.frames);
    putWord(out, floatBits(run.seconds), 4);
  }
  return out;
}

std::optional<GameRecord> decode(std::string_view bytes, size_t maxCommands, RecordError* error) {
  auto fail = [error](RecordError e) -> std::optional<GameRecord> {
    if (error) *error = e;
    return std::nullopt;
  };
  if (error) *error = RecordError::NONE;
  if (bytes.size() < sizeof kMagic) return fail(RecordError::TRUNCATED);
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return fail(RecordError::BAD_HEADER);
  // The magic is compared before this length, so a short string of some other kind is a bad header
  // and not a cut record. Past this line the fixed fields are known to be there, which is why
  // their reads below go unchecked.
  if (bytes.size() < kHeaderBytes) return fail(RecordError::TRUNCATED);
  Reader in(bytes.substr(sizeof kMagic));
  GameRecord r;
  for (uint8_t& b : r.levelDigest) in.byte(b);
  uint64_t word = 0;
  in.word(r.seed.s[0], 8);
  in.word(r.seed.s[1], 8);
  uint8_t flags = 0;
  in.byte(flags);
  // Just the low three bits have a meaning; a set bit above them is refused, not ignored.
  if (flags & ~7u) return fail(RecordError::BAD_HEADER);
  r.boosters = {(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
  in.word(word, 4);
  r.frameSeconds = bitsFloat(static_cast<uint32_t>(word));
  // A step the game never runs at (nor zero, negative or not a number) proves nothing.
  if (!(r.frameSeconds >= 1.0f / 1000 && r.frameSeconds <= 1.0f / 3)) return fail(RecordError::BAD_HEADER);
  bool overlong = false;
  uint64_t count = 0;
  if (!in.varint(count, &overlong)) return fail(RecordError::TRUNCATED);
  if (overlong) return fail(RecordError::BAD_HEADER);
  // Must come before the reserve, which would otherwise allocate whatever count the bytes claim.
  if (count > maxCommands) return fail(RecordError::TOO_MANY_COMMANDS);
  r.commands.reserve(count);
  int64_t frame = 0;
  constexpr uint64_t kMaxFrames = uint64_t{1} << 40;
  for (uint64_t k = 0; k < count; ++k) {
    rules::LoggedCommand c;
    uint64_t delta = 0;
    uint8_t head = 0;
    if (!in.varint(delta, &overlong) || !in.byte(head)) return fail(RecordError::TRUNCATED);
    // The gap is bounded before it is added, so the sum is at most 2^41 and can't overflow.
    if (overlong || delta > kMaxFrames || static_cast<uint64_t>(frame) + delta > kMaxFrames)
      return fail(RecordError::BAD_COMMAND);
    frame += static_cast<int64_t>(delta);
    c.frame = frame;
    const int phase = head >> 4, kind = head & 15;
    if (phase > 2 || kind >= rules::LoggedCommand::kKinds) return fail(RecordError::BAD_COMMAND);
    c.phase = static_cast<rules::FramePhase>(phase);
    c.kind = static_cast<Kind>(kind);
    uint64_t v = 0;
    uint8_t b = 0;
    switch (argumentOf(c.kind)) {
      case Argument::CELL:
        if (!in.varint(v, &overlong)) return fail(RecordError::TRUNCATED);
        // A coarse bound that makes the cast to int fit. The board's size isn't known here, so
        // replay checks the cell against the real rows and columns.
        if (overlong || v > 1u << 20) return fail(RecordError::BAD_COMMAND);
        c.cell = static_cast<int>(v);
        break;
      case Argument::BOOSTER:
        if (!in.byte(b)) return fail(RecordError::TRUNCATED);
        if (b < 1 || b > 8) return fail(RecordError::BAD_COMMAND);
        c.booster = static_cast<BOOSTER_TYPE>(b);
        break;
      case Argument::COUNT:
        if (!in.varint(v, &overlong)) return fail(RecordError::TRUNCATED);
        if (overlong || v > 1000) return fail(RecordError::BAD_COMMAND);
        c.value = static_cast<int>(v);
        break;
      case Argument::FLAG:
        if (!in.byte(b)) return fail(RecordError::TRUNCATED);
        if (b > 1) return fail(RecordError::BAD_COMMAND);
        c.value = b;
        break;
      case Argument::NONE:
        break;
    }
    r.commands.push_back(c);
  }
  uint64_t runs = 0;
  if (!in.varint(runs, &overlong)) return fail(RecordError::TRUNCATED);
  // Each run takes at least five bytes: a count past what is left is a cut record.
  if (overlong || runs > bytes.size() / 5) return fail(RecordError::TRUNCATED);
  r.steps.reserve(runs);
  for (uint64_t k = 0; k < runs; ++k) {
    uint64_t frames = 0;
    if (!in.varint(frames, &overlong) || !in.word(word, 4)) return fail(RecordError::TRUNCATED);
    const float seconds = bitsFloat(static_cast<uint32_t>(word));
    // Zero is a paused frame (an advertisement over the game); the game never takes longer ones.
    if (overlong || frames == 0 || frames > kMaxFrames || !(seconds >= 0 && seconds <= 1.0f / 3))
      return fail(RecordError::BAD_COMMAND);
    r.steps.push_back({static_cast<uint32_t>(frames), seconds});
  }
  // The record must fill its bytes exactly.
  if (!in.done()) return fail(RecordError::TRAILING_BYTES);
  return r;
}

GameRecord recordOf(const Digest& levelDigest, rules::Random::State seed, const rules::PreLevelBoosters& boosters,
                    const rules::CommandLog& log) {
  GameRecord r;
  r.levelDigest = levelDigest;
  r.seed = seed;
  r.boosters = boosters;
  // The first frame's step as Board::start logged it; the steps of later frames come from the
  // runs.
  r.frameSeconds = log.frameSeconds;
  r.commands = log.commands;
  r.steps = log.steps;
  return r;
}

}  // namespace proof
