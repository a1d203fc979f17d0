#pragma once
// The leaderboard popup: the world tab (top 100, plus the player's own row when not among
// them) and the friends tab (up to 50), a sign-in prompt until the player has an account, and
// the player's friend code with a field to add a friend by theirs.
#include <string>
#include <vector>

#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/text_field.h"
#include "tc/ui.h"

class NLeaderBoard : public tc::Component {
 public:
  static tc::Ref<NLeaderBoard> Instance;
  static constexpr float kRowHeight = 104;
  static constexpr const char* kPromptText =
      "Sign in to see how you rank\nagainst the whole world\nand to play with friends!";

  bool noFriendLeaderBoard = true;
  tc::Ref<tc::GameObject> friendContent, globalContent;
  tc::Ref<tc::GameObject> viewFriend, viewGlobal, viewFacebook;
  tc::Ref<tc::Image> friendBtn, globalBtn;
  std::vector<tc::Ref<tc::GameObject>> friendList, globalList;
  tc::Ref<tc::Text> statusText;  // "the list could not be loaded", under the rows
  static constexpr const char* kUnreadableText = "The scores could not be read.\nTry again in a moment.";
  tc::Ref<tc::Text> friendCodeText;  // "Your code: XXXX-XXXX"
  tc::Ref<tc::TextField> codeField;
  tc::Ref<tc::Text> addFriendText;  // what adding a friend did
  tc::Ref<tc::Text> promptText;     // the sign-in prompt, or why the player was signed out

  void awake() override;
  void onDestroy() override;

  void OpenLeaderBoard();
  void ViewGlobal();
  void ViewFriend();
  void CheckFacebook();
  void FacebookLogin();
  void CallbackLoginFB();
  void ListDataGlobal(const std::string& text);
  void ListDataFriend(const std::string& text);
  void CreateGlobal(const std::string& text);
  void CreateFriend(const std::string& text);
  void AddFriendClick();

  // Rows made under a content object, in order; tinted when the id is the player's.
  tc::GameObject* makeRow(tc::GameObject& content, std::vector<tc::Ref<tc::GameObject>>& rows, int rank,
                          const std::string& name, int score, const std::string& avatar, bool own);

 private:
  void noteUnreadable(const std::vector<tc::Ref<tc::GameObject>>& rows);
  // Lines "name;avatar;score;id\n"; true when one of them was the player's.
  bool createRows(const std::string& text, tc::GameObject& content, std::vector<tc::Ref<tc::GameObject>>& rows);
  void clearRows(std::vector<tc::Ref<tc::GameObject>>& rows);
  void layoutContent(tc::GameObject& content, size_t rows);
  tc::Task watchLoading(bool global);
  bool listArrived_ = false;
  int generation_ = 0;
  tc::CoroutineId watch_ = 0;
};

class NPopupLeaderBoard : public tc::Component {
 public:
  static constexpr const char* resourcePath = "Prefabs/LeaderBoard/PopupLeaderBoard";
  tc::Ref<tc::GameObject> banker;  // not used by any behaviour
  tc::Ref<tc::GameObject> mainPanel;
  void start() override;
  void Show();
  void Hide();
};
