#pragma once
// The game keeps some state in statics, as its design asks (the player's profile, a screen's
// flag). That state belongs to one run of the game: each new engine puts it back to its start
// values, so a test, which makes its own engine, starts as a freshly started program does.
namespace tc {

using StaticsReset = void (*)();

// Registers a function that puts one class's statics back to their start values; returns true so
// a source file can register at start-up: `const bool kReset = tc::resetWithEachEngine(&f);`.
bool resetWithEachEngine(StaticsReset fn);
// Calls every registered function (each engine's constructor does).
void resetEngineStatics();

}  // namespace tc
