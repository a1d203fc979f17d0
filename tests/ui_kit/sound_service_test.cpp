// Where the screens' sounds go: the scene's sound manager by default, nowhere with the silent
// twin, and a fresh engine starts with the default again.
#include "sound_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tc/engine.h"

namespace {

// Stands in for the audio's sound manager: it hears each operation as a message.
class RecordingSFX : public tc::Component {
 public:
  std::vector<std::string> heard;
  void onMessage(std::string_view message) override { heard.emplace_back(message); }
};

struct Recorder : SoundService {
  std::vector<std::string> played;
  void play(std::string_view operation) override { played.emplace_back(operation); }
};

}  // namespace

TEST(SoundService, TheDefaultDeliversTheOperationToTheSceneSoundManager) {
  tc::Engine e;
  playSound(e, "ButtonClickAudio");  // no sound manager yet: nothing to hear it, nothing breaks
  auto* sfx = e.createObject("SFXManager")->addComponent<RecordingSFX>();
  playSound(e, "ButtonClickAudio");
  playSound(e, "CookieCrushAudio");
  EXPECT_EQ(sfx->heard, (std::vector<std::string>{"ButtonClickAudio", "CookieCrushAudio"}));
}

TEST(SoundService, TheSilentTwinAndAnotherServiceTakeOverForTheirEngineOnly) {
  std::vector<std::string> heardByFirst;
  {
    tc::Engine e;
    auto* sfx = e.createObject("SFXManager")->addComponent<RecordingSFX>();
    useSoundService(e, std::make_shared<SilentSound>());
    playSound(e, "PopupWinAudio");
    EXPECT_TRUE(sfx->heard.empty());
    auto recorder = std::make_shared<Recorder>();
    useSoundService(e, recorder);
    playSound(e, "PopupLoseAudio");
    EXPECT_EQ(recorder->played, std::vector<std::string>{"PopupLoseAudio"});
    EXPECT_TRUE(sfx->heard.empty());
  }
  tc::Engine next;
  auto* sfx = next.createObject("SFXManager")->addComponent<RecordingSFX>();
  playSound(next, "SwapAudio");
  EXPECT_EQ(sfx->heard, std::vector<std::string>{"SwapAudio"}) << "a new engine starts with the scene's manager";
}
