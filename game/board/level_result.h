#pragma once
// Storing the result of a level counted as won: its stars from the score, the record, the
// next level opened and the coins for the stars.

// Stars earned by a score against the three star scores.
int StarsForScore(int score, int star1, int star2, int star3);

// Saves level `stage` won with `score` through the player data; returns the stars. Without
// player data nothing is stored and the stars are still returned.
int SaveLevelResult(int stage, int score);
