// A level file as the loader reads it: a refusal is fine, a crash or a half-loaded level is not.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "board_prefabs.h"
#include "board_scene.h"
#include "rules_random.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/files.h"
#include "tc/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<tc::Engine> engine = [] {
    tc::EngineConfig cfg;
    cfg.resourceRoots = {TC_SOURCE_DIR "/resources"};
    auto e = std::make_unique<tc::Engine>(std::move(cfg));
    ensureBoardManagers(*e);
    return e;
  }();
  static tc::LogCapture quiet;  // the refusals would flood the output
  quiet.clear();
  StageLoader& loader = *StageLoader::instance;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Every tileset a level names is the shipped one, so shipped levels load as in the game.
  static const std::optional<std::string> tileset = tc::readFile(TC_SOURCE_DIR "/resources/Levels/tileset.json");
  auto readTileset = [](const std::string&) { return tileset; };
  if (loader.LoadLevelText(text, "fuzz", readTileset)) {
    // A level that loads is whole: every layer covers the board.
    const size_t cells = static_cast<size_t>(loader.column) * static_cast<size_t>(loader.row);
    if (loader.column <= 0 || loader.row <= 0 || loader.tileLayerData.size() != cells ||
        loader.itemLayerData.size() != cells || loader.breakableLayerData.size() != cells ||
        loader.lockLayerData.size() != cells)
      std::abort();
    rules::Random random(size);
    for (int k = 0; k < 8; ++k) rules::RandomItems(loader, random);
  }
  return 0;
}
