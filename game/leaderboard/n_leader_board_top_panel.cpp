/*
 * Saves a level's new best, posts the scores and fills a horizontal strip with the level's top
 * players. Show is called directly, or by update when the followed popup opens. For a signed-in
 * player it runs SetTop and SetSaveAndDataBase, and the list then comes through GetData,
 * GetLevelTopScore and CreateListLevelScore. Scores are saved and posted for
 * NProfileManager::currentLevel, while the list is requested for the level given to Show; the two
 * can differ.
 */
#include "n_leader_board_top_panel.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "leaderboard_rows.h"
#include "leaderboard_screens.h"
#include "n_database.h"
#include "n_database_waiting.h"
#include "n_facebook.h"
#include "n_profile_manager.h"
#include "n_waiting.h"
#include "popup.h"
#include "stage_loader.h"
#include "tc/engine.h"
#include "tc/json.h"
#include "tc/log.h"
#include "tc/translations.h"
#include "tc/tween.h"

tc::Ref<NLeaderBoardTopPanel> NLeaderBoardTopPanel::Instance;

namespace {
bool loggedIn() { return NDatabase::Instance && NDatabase::Instance->isLoggedIn(); }
}  // namespace

void NLeaderBoardTopPanel::awake() { Instance = this; }

void NLeaderBoardTopPanel::onDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void NLeaderBoardTopPanel::onMessage(std::string_view message) {
  if (message == "Hide") Hide();
}

void NLeaderBoardTopPanel::update() {
  if (followPopup.empty()) return;
  Popup* open = findOpenPopup(engine(), followPopup);
  // update runs again and again while the popup is open; remembering the instance makes each popup
  // trigger one Show, and a new instance triggers another.
  if (!open || followed_.get() == open) return;
  followed_ = open;
  int shown = NProfileManager::currentLevel;
  // rfind at position 0 is a starts-with test: "LevelPopup(Clone)" takes the stage chosen on the
  // map, while "WinPopup(Clone)" keeps the current level.
  if (followPopup.rfind("LevelPopup", 0) == 0 && StageLoader::instance) shown = StageLoader::instance->Stage;
  Show(shown);
}

void NLeaderBoardTopPanel::Show(int lv) {
  // Must be set before SetTop, because GetData reads it when asking for the list.
  level = lv;
  if (loggedIn()) {
    if (facebookLogin) facebookLogin->setActive(false);
    SetTop();
  }
  if (!mainPanel) return;
  // Measured only once: a second Show during the slide would otherwise take a displaced position
  // as the resting place.
  if (!restKnown_) {
    restPosition_ = mainPanel->transform().localPosition();
    restKnown_ = true;
  }
  mainPanel->setActive(true);
  // An earlier slide still running would pull the panel against the new one.
  engine().tweens().stopAll(mainPanel.get());
  mainPanel->transform().setLocalPosition(restPosition_ + tc::Vec3{0, -1000, 0});
  engine().tweens().moveTo(mainPanel.get(), restPosition_).local().time(0.5f).delay(0.5f).ease(tc::Ease::EaseInOutBack);
}

void NLeaderBoardTopPanel::Hide() {
  if (mainPanel) mainPanel->setActive(false);
}

void NLeaderBoardTopPanel::SetUI() {
  if (!loggedIn()) return;
  if (facebookLogin) facebookLogin->setActive(false);
  SetTop();
}

void NLeaderBoardTopPanel::SetTop() {
  SetSaveAndDataBase();
  if (facebookLogin) facebookLogin->setActive(false);
  if (panelHighScore) panelHighScore->setActive(true);
}

void NLeaderBoardTopPanel::SetTopOnLogin() {
  // The list is asked once the level's post is confirmed (or at once when no level was played):
  // asked earlier it may come back without the score just posted.
  SetTop();
}

void NLeaderBoardTopPanel::FacebookLogin() {
  if (engine().settings().getInt("isFristLogin", 0) != 1) engine().settings().setInt("isFristLogin", 1);
  if (NFacebook* fb = NFacebook::Instance.get())
    fb->Login([self = tc::Ref<NLeaderBoardTopPanel>(this)] {
      if (self) self->SetTopOnLogin();
    });
}

// Adds only the improvement to the total. With a stored best of 1200 and a score of 1500, the gain
// is 300 and the best becomes 1500; a score of 1100 changes nothing. Running it again with the
// same score gives no gain, so repeated calls do not count a level twice.
void NLeaderBoardTopPanel::SetSaveAndDataBase() {
  tc::Settings& settings = engine().settings();
  const std::string key = "NStage" + std::to_string(NProfileManager::currentLevel);
  // A best below 0 can not be one (a hand-edited file): counted as none.
  int best = std::max(settings.getInt(key, 0), 0);
  if (best < NProfileManager::currentScoreLevel) {
    const int gain = NProfileManager::currentScoreLevel - best;
    if (NProfileManager::Instance) {
      NProfileManager::Instance->SaveScore(gain);
    } else {
      // With no manager present, the total is read from settings, raised and written back here,
      // and the static score is kept equal to it.
      NProfileManager::score = settings.getInt(NProfileManager::kAllScoreKey, 0) + gain;
      settings.setInt(NProfileManager::kAllScoreKey, NProfileManager::score);
    }
    best = NProfileManager::currentScoreLevel;
  }
  settings.setInt(key, best);
  settings.save();
  NDatabase* db = NDatabase::Instance.get();
  if (!db) return;
  // Level 0 stands for no level played: there is no level score to post or wait for, so the list
  // is requested at once.
  if (NProfileManager::currentLevel != 0) {
    db->PostScoreLevel(NProfileManager::currentLevel, NProfileManager::currentScoreLevel,
                       [self = tc::Ref<NLeaderBoardTopPanel>(this)] {
                         if (self) self->GetData();
                       });
  } else {
    GetData();
  }
  // Nothing here waits for the total's post, so a callback set by an earlier use is removed before
  // it starts.
  db->callbackPostData = nullptr;
  db->startCoroutine(db->PostScore());
}

void NLeaderBoardTopPanel::GetData() {
  if (NDatabase* db = NDatabase::Instance.get())
    db->GetLevelTopScore(level, [self = tc::Ref<NLeaderBoardTopPanel>(this)](const std::string& text) {
      if (self) self->GetLevelTopScore(text);
    });
}

void NLeaderBoardTopPanel::GetLevelTopScore(const std::string& text) {
  for (auto& r : levelScoreList)
    if (r) engine().destroy(r.get());
  // The list's size gives the next row its place and rank, so it has to be empty before the new
  // rows are made.
  levelScoreList.clear();
  CreateListLevelScore(text);
  NDatabaseWaiting::Instance()->HideWaiting();
  NWaiting::Instance()->HideWaiting();
}

void NLeaderBoardTopPanel::CreateListLevelScore(const std::string& text) {
  auto list = tc::parseJson(text);  // the server's text: nesting bounded, a bad one is discarded
  // An empty list is the server's word that nobody has played the level; an unreadable one
  // leaves the strip as it was.
  if (emptyText && list.is_array()) emptyText->gameObject()->setActive(list.empty());
  if (!list.is_array() || list.empty() || !contentScroll) return;
  for (const auto& entry : list) {
    if (!entry.is_object()) continue;
    // Reads a field as text whether it was sent as a string or an integer, so 1500 and "1500" are
    // equal here. A missing field or another type gives an empty string.
    auto str = [&](const char* k) {
      if (!entry.contains(k)) return std::string();
      const auto& v = entry[k];
      return v.is_string() ? v.get<std::string>() : v.is_number_integer() ? v.dump() : std::string();
    };
    tc::GameObject* row = engine().instantiate(leaderboard::kTopRowPrefab, contentScroll.get());
    if (!row) continue;
    row->transform().setLocalScale({1, 1, 1});
    // Rows run to the right, centred in slots of 300: the first stands at 150, the second at 450.
    row->transform().setLocalPosition({kRowWidth * (static_cast<float>(levelScoreList.size()) + 0.5f), 0, 0});
    levelScoreList.emplace_back(row);
    if (auto* r = contentScroll->getComponent<tc::UIRect>())
      r->size.x = std::max(kRowWidth * static_cast<float>(levelScoreList.size()), 10.f);
    auto* panel = row->getComponent<NFriendPanelTop>();
    if (!panel) continue;
    panel->SetData(str("name"), leaderboard::parseInt(str("score")), str("avatar"));
    panel->SetProved(str("proved") == "1");
    // Best first, as the server sends them.
    if (panel->rank) panel->rank->text = tc::formatCount(static_cast<int64_t>(levelScoreList.size()));
    if (!NProfileManager::id.empty() && str("facebookID") == NProfileManager::id && panel->outline)
      panel->outline->color = leaderboard::kOwnRow;
  }
}
