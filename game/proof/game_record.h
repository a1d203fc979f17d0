#pragma once
// A record of one game of one level: which level file (its digest), the generator's state at
// the start, the pre-level boosters and every command the board took, at its frame. Written
// compactly (a tap is two or three bytes) so the game can post it with the result.
//
//   "TCR" 1 | digest (32) | seed (16, two 64-bit words, little end first) | boosters (1)
//   | frame step (4, IEEE float bits) | commands (varint) | per command:
//   frames since the last one (varint) | phase << 4 | kind (1) | its argument
//   | step runs (varint) | per run: frames (varint) | step (4, IEEE float bits)
//
// Arguments: a tap or a cancelled tap its cell (varint, board order), a booster its kind (1),
// keep playing its moves (varint), the tutorial on or off (1); the others none.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_log.h"
#include "rules_random.h"
#include "rules_settings.h"
#include "sha256.h"

namespace proof {

struct GameRecord {
  Digest levelDigest{};
  rules::Random::State seed{};
  rules::PreLevelBoosters boosters;
  float frameSeconds = 1.0f / 60;
  std::vector<rules::LoggedCommand> commands;
  // The steps of the frames after the first; frames past them take the last step (or the first
  // frame's, when there is none).
  std::vector<rules::StepRun> steps;
};

enum class RecordError : uint8_t {
  NONE,
  TRUNCATED,          // the bytes end inside the record
  BAD_HEADER,         // not a record, or one of a later version
  TOO_MANY_COMMANDS,  // more than the reader takes
  BAD_COMMAND,        // a command of no known kind, phase or argument
  TRAILING_BYTES,     // bytes after the last command
};
// One word, as metrics and refusals name it.
const char* name(RecordError e);

std::string encode(const GameRecord& record);
// Reads a record of at most `maxCommands` commands and as many step runs as frames of them;
// nothing is allocated for more.
std::optional<GameRecord> decode(std::string_view bytes, size_t maxCommands, RecordError* error = nullptr);

// The commands a board logged while playing, with what it was started with.
GameRecord recordOf(const Digest& levelDigest, rules::Random::State seed, const rules::PreLevelBoosters& boosters,
                    const rules::CommandLog& log);

}  // namespace proof
