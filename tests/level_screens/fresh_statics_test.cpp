// State the screens keep in statics belongs to one run: a new engine starts it afresh.
#include <gtest/gtest.h>

#include <memory>

#include "r_ui_settings.h"
#include "tc/engine.h"

TEST(FreshStatics, ANewEngineStartsTheSettingsPopupsFlagAfresh) {
  auto first = std::make_unique<tc::Engine>();
  R_UISettings::isclick = false;  // the settings popup was open when the game ended
  first.reset();
  tc::Engine second;
  EXPECT_TRUE(R_UISettings::isclick) << "the next game's board would stay deaf to taps";
}
