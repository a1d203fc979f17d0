#pragma once
// The kit keeps static singletons, as the game's screens expect. They belong to one engine:
// when the live engine changes (each test builds its own), every kit static starts afresh.
namespace Ox {

class KitContext {
 public:
  using ResetFn = void (*)();
  // Starts every registered static afresh if the live engine is not the one they were made for.
  static void check();
  // Registers a function that puts one class's statics back to their start values.
  static void onReset(ResetFn fn);
  // Puts every registered static back now.
  static void resetNow();
};

}  // namespace Ox
