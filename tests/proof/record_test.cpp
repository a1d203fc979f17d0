// A game played on the rules, recorded as it goes, and played again from its record alone.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game_record.h"
#include "greedy_player.h"
#include "replay.h"
#include "sha256.h"

namespace {

// A 7 by 7 level of random pieces in which only the number of moves varies between cases. Each
// layer needs one entry per cell, 49 here, and the goal is 12 pieces of colour 2.
StageLevel levelOf(int moves) {
  StageLevel l;
  l.Stage = 1;
  l.row = 7;
  l.column = 7;
  l.moves = moves;
  for (int k = 0; k < l.row * l.column; ++k) {
    l.tileLayerData.push_back(TILE_TYPE::LIGHT_TILE);
    l.breakableLayerData.push_back(WAFFLE_TYPE::NONE);
    l.lockLayerData.push_back(LOCK_TYPE::NONE);
    l.itemLayerData.push_back(ITEM_TYPE::ITEM_RAMDOM);
  }
  // The three lists go together by index; equal weights give each of the four colours the same
  // chance.
  for (int c = 1; c <= 4; ++c) {
    l.usingItems.push_back(rules::CookieOf(c));
    l.usingColors.push_back(c);
    l.itemWeight.push_back(1);
  }
  l.target1Type = TARGET_TYPE::ITEM;
  l.target1Amount = 12;
  l.target1Color = 2;
  l.score_Star_1 = 100;
  l.score_Star_2 = 400;
  l.score_Star_3 = 900;
  return l;
}

TEST(GameRecord, PlayedGamesReplayToTheirResult) {
  // These games must include at least one win and one loss, or the checks after the loop fail. A
  // change to the rules or to the player can shift the outcomes, and then other seeds or move
  // counts are needed.
  const struct {
    int moves;
    uint64_t seed;
    rules::PreLevelBoosters boosters;
    bool unevenFrames;
  } cases[] = {{25, 11, {}, false},
               {25, 12, {true, true, false}, false},
               {4, 13, {false, false, true}, false},
               {30, 14, {}, true},
               {25, 15, {true, false, false}, true}};
  bool sawWin = false, sawLoss = false;
  for (const auto& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    const StageLevel level = levelOf(c.moves);
    const proof::test::PlayedGame game =
        proof::test::playGreedy(level, c.seed, c.boosters, proof::sha256("level"), c.unevenFrames);
    ASSERT_TRUE(game.ok);
    // The player gives one command in each of its first two turns, so a third comes from the turn
    // that arms the booster.
    ASSERT_GT(game.record.commands.size(), 2u);
    (game.won ? sawWin : sawLoss) = true;

    const std::string bytes = proof::encode(game.record);
    // A few bytes a command beside a fixed header, and the frames' steps.
    EXPECT_LT(bytes.size(), 64 + 4 * game.record.commands.size() + 6 * game.record.steps.size());
    // Even frames all have the same length, so their steps collapse into a single run.
    if (!c.unevenFrames) {
      EXPECT_EQ(game.record.steps.size(), 1u);
    }
    proof::RecordError error = proof::RecordError::NONE;
    // The 1000 is the most commands the decoder may accept. A refused record gives no value, so
    // the assertion has to stand before `back` is dereferenced.
    const auto back = proof::decode(bytes, 1000, &error);
    ASSERT_TRUE(back) << proof::name(error);
    EXPECT_EQ(back->commands, game.record.commands);
    EXPECT_EQ(back->steps, game.record.steps);
    EXPECT_EQ(back->levelDigest, game.record.levelDigest);
    EXPECT_EQ(back->seed.s[0], game.record.seed.s[0]);
    EXPECT_EQ(back->seed.s[1], game.record.seed.s[1]);

    // The replay gets the decoded record and not the one in memory, so anything lost in the bytes
    // would show up as a different result.
    const proof::ReplayResult r = proof::replay(level, *back);
    EXPECT_EQ(r.error, proof::ReplayError::NONE) << r.detail;
    EXPECT_EQ(r.score, game.score);
    EXPECT_EQ(r.stars, game.stars);
    EXPECT_EQ(r.won, game.won);
  }
  EXPECT_TRUE(sawWin);
  EXPECT_TRUE(sawLoss);
}

TEST(GameRecord, BrokenBytesAreRefusedWithTheirReason) {
  proof::GameRecord r;
  r.levelDigest = proof::sha256("x");
  // Five commands at frames 100 to 500. No steps are set, so the count of step runs is the last
  // byte and the edits below can count back from the end.
  for (int k = 0; k < 5; ++k) {
    rules::LoggedCommand c;
    c.frame = 100 * (k + 1);
    c.cell = 300 + k;  // two bytes of cell
    r.commands.push_back(c);
  }
  const std::string bytes = proof::encode(r);
  struct Case {
    const char* what;
    std::string bytes;
    size_t maxCommands;
    proof::RecordError error;
  };
  std::string badKind = bytes, badPhase = bytes, notARecord = bytes;
  // The last command's head: before its two bytes of cell and the one of the step runs' count.
  badKind[bytes.size() - 4] = 0x0f;
  // 0x30 touches only the high four bits of the head, where 0x0f above sets only the low four;
  // both must end in the same error.
  badPhase[bytes.size() - 4] = 0x30;
  notARecord[0] = 'X';
  // A limit equal to the number of commands is accepted, so 5 passes and 4 is refused. Dropping
  // two bytes removes the run count and the second byte of the last cell, which leaves that
  // command incomplete.
  const Case cases[] = {
      {"whole", bytes, 5, proof::RecordError::NONE},
      {"more commands than taken", bytes, 4, proof::RecordError::TOO_MANY_COMMANDS},
      {"cut in the last command", bytes.substr(0, bytes.size() - 2), 5, proof::RecordError::TRUNCATED},
      {"cut in the header", bytes.substr(0, 20), 5, proof::RecordError::TRUNCATED},
      {"empty", "", 5, proof::RecordError::TRUNCATED},
      {"a byte too many", bytes + "x", 5, proof::RecordError::TRAILING_BYTES},
      {"unknown kind", badKind, 5, proof::RecordError::BAD_COMMAND},
      {"unknown phase", badPhase, 5, proof::RecordError::BAD_COMMAND},
      {"not a record", notARecord, 5, proof::RecordError::BAD_HEADER},
  };
  for (const Case& c : cases) {
    proof::RecordError error = proof::RecordError::NONE;
    const auto got = proof::decode(c.bytes, c.maxCommands, &error);
    EXPECT_EQ(error, c.error) << c.what;
    // A value must come back exactly when the error is NONE, so a refusal never hands over a
    // half-read record.
    EXPECT_EQ(got.has_value(), c.error == proof::RecordError::NONE) << c.what;
  }
}

// The thousand-byte input covers hashing over many blocks: 15 full ones of 64 bytes, then 40 bytes
// that share the last block with the padding.
TEST(GameRecord, DigestIsSha256) {
  EXPECT_EQ(proof::hex(proof::sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(proof::hex(proof::sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(proof::hex(proof::sha256(std::string(1000, 'a'))),
            "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

}  // namespace
