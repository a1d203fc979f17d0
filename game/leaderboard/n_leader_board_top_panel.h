#pragma once
// A level's top list, on a strip beside the level's start popup and at the end of a level. It
// first counts the level's new best into the total and posts both, and lists the level only
// once the server has confirmed the level's score.
#include <string>
#include <vector>

#include "tc/object.h"
#include "tc/ui.h"

class NLeaderBoardTopPanel : public tc::Component {
 public:
  static tc::Ref<NLeaderBoardTopPanel> Instance;
  static constexpr const char* kObjectName = "NLeaderBoardTopPanel";
  static constexpr float kRowWidth = 300;
  static constexpr const char* kEmptyText = "No one has played this level yet.\nBe the first!";

  tc::Ref<tc::GameObject> mainPanel;
  tc::Ref<tc::GameObject> facebookLogin;
  tc::Ref<tc::GameObject> panelHighScore;
  tc::Ref<tc::GameObject> contentScroll;
  tc::Ref<tc::Text> emptyText;  // shown when the level's list holds nobody
  std::vector<tc::Ref<tc::GameObject>> levelScoreList;
  int level = 0;
  // The popup whose opening shows this panel by itself ("LevelPopup(Clone)" on the map,
  // "WinPopup(Clone)" at the end of a level); empty: only Show does.
  std::string followPopup;

  void awake() override;
  void onDestroy() override;
  void update() override;
  void onMessage(std::string_view message) override;

  void Show(int level);
  void Hide();
  void SetUI();
  void SetTop();
  void SetTopOnLogin();
  void FacebookLogin();
  void SetSaveAndDataBase();
  void GetData();
  void GetLevelTopScore(const std::string& text);
  void CreateListLevelScore(const std::string& text);

 private:
  tc::Ref<tc::Component> followed_;  // the popup instance this panel was shown for
  tc::Vec3 restPosition_{};
  bool restKnown_ = false;
};
