/*
 * Fills the popup's world and friends tabs from NDatabase replies, and opens and closes the popup
 * itself. Choosing a tab clears its rows, shows the waiting indicator, sends the request and
 * starts a timer; the reply returns through a ListData method, which builds the rows and hides the
 * indicator. Both tabs share the status text, listArrived_ and the watch_ coroutine. Reply
 * callbacks hold a tc::Ref to the board and test it first, because an answer can come after the
 * popup is gone.
 */
#include "n_leader_board.h"

#include "account_kit.h"
#include "leaderboard_rows.h"
#include "leaderboard_screens.h"
#include "n_database.h"
#include "n_database_waiting.h"
#include "n_facebook.h"
#include "n_profile_manager.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/tween.h"

tc::Ref<NLeaderBoard> NLeaderBoard::Instance;

namespace {
bool loggedIn() { return NDatabase::Instance && NDatabase::Instance->isLoggedIn(); }

void setTab(tc::Image* img, bool active) {
  if (img) img->color = active ? tc::Color::white() : tc::Color(0.62f, 0.62f, 0.7f, 1);
}
}  // namespace

void NLeaderBoard::awake() {
  Instance = this;
  // The hook is stored outside this component and can be called after it is destroyed, so it holds
  // a Ref to test, not a bare this.
  tc::Ref<NLeaderBoard> self(this);
  NProfileManager::openLeaderboardView = [self] {
    if (!self) return;
    if (self->noFriendLeaderBoard)
      self->ViewGlobal();
    else
      self->ViewFriend();
  };
}

void NLeaderBoard::onDestroy() {
  // A newer board may already have put itself in Instance and set its own hook; clearing without
  // this test would remove the newer one's.
  if (Instance.get() == this) {
    Instance.reset();
    NProfileManager::openLeaderboardView = nullptr;
  }
}

void NLeaderBoard::OpenLeaderBoard() {
  if (loggedIn()) {
    if (noFriendLeaderBoard)
      ViewGlobal();
    else
      ViewFriend();
  }
  // Matters when signed out: no list was requested above, and this puts up the sign-in prompt.
  // When signed in, the View methods have already called it.
  CheckFacebook();
}

void NLeaderBoard::CheckFacebook() {
  if (!loggedIn()) {
    if (promptText)
      promptText->text = NProfileManager::signedOutNotice.empty() ? kPromptText : NProfileManager::signedOutNotice;
    if (viewFacebook) viewFacebook->setActive(true);
    if (viewGlobal) viewGlobal->setActive(false);
    if (viewFriend) viewFriend->setActive(false);
    return;
  }
  // Signing in only takes the prompt away. Which list is visible stays the choice of ViewGlobal
  // and ViewFriend.
  if (viewFacebook) viewFacebook->setActive(false);
}

void NLeaderBoard::clearRows(std::vector<tc::Ref<tc::GameObject>>& rows) {
  for (auto& r : rows)
    if (r) engine().destroy(r.get());
  // makeRow places each row by the vector's size, so leftover entries would push the next list
  // down.
  rows.clear();
}

void NLeaderBoard::ViewGlobal() {
  // Remembers the tab, so OpenLeaderBoard and the profile manager's hook come back to it.
  noFriendLeaderBoard = true;
  // Gives this showing its own number. CreateGlobal captures it, so a rank reply asked for by an
  // earlier showing is dropped instead of adding a stray row.
  ++generation_;
  clearRows(globalList);
  if (viewGlobal) viewGlobal->setActive(true);
  if (viewFriend) viewFriend->setActive(false);
  setTab(globalBtn.get(), true);
  setTab(friendBtn.get(), false);
  NDatabaseWaiting::Instance()->ShowWaiting();
  if (NDatabase* db = NDatabase::Instance.get()) {
    db->callbackGetData = [self = tc::Ref<NLeaderBoard>(this)](const std::string& text) {
      if (self) self->ListDataGlobal(text);
    };
    db->startCoroutine(db->GetScore(100));
  }
  // A timer left from the previous showing would run out early and report a failure while this
  // request is still under way.
  if (watch_) stopCoroutine(watch_);
  watch_ = startCoroutine(watchLoading(true));
  CheckFacebook();
}

void NLeaderBoard::ViewFriend() {
  noFriendLeaderBoard = false;
  clearRows(friendList);
  if (viewFriend) viewFriend->setActive(true);
  if (viewGlobal) viewGlobal->setActive(false);
  setTab(friendBtn.get(), true);
  setTab(globalBtn.get(), false);
  if (friendCodeText) {
    // Only an AccountKit with an account has a friend code; with another kit, or none, the text is
    // blanked.
    auto* kit = NDatabase::Instance ? dynamic_cast<AccountKit*>(NDatabase::Instance->socialKit.get()) : nullptr;
    friendCodeText->text = kit && kit->account() ? "Your friend code: " + kit->account()->friendCode : "";
  }
  NDatabaseWaiting::Instance()->ShowWaiting();
  if (NDatabase* db = NDatabase::Instance.get()) {
    db->GetDataFriend([self = tc::Ref<NLeaderBoard>(this)](const std::string& text) {
      if (self) self->ListDataFriend(text);
    });
  }
  if (watch_) stopCoroutine(watch_);
  watch_ = startCoroutine(watchLoading(false));
  CheckFacebook();
}

tc::Task NLeaderBoard::watchLoading(bool) {
  listArrived_ = false;
  if (statusText) statusText->text = "";
  co_await tc::wait::seconds(NDatabaseWaiting::kHideAfterSeconds);
  // The coroutine is about to end, so its id is forgotten and a later View call does not try to
  // stop it.
  watch_ = 0;
  // No list came (no server, or nothing to list): say so in our words, never the server's.
  if (!listArrived_ && statusText) statusText->text = "The scores could not be loaded.\nCheck your connection.";
}

void NLeaderBoard::ListDataGlobal(const std::string& text) {
  // Set for any reply, even an unreadable one, so that the timer does not later replace
  // noteUnreadable's text with the connection message.
  listArrived_ = true;
  CreateGlobal(text);
  noteUnreadable(globalList);
  NDatabaseWaiting::Instance()->HideWaiting();
}

void NLeaderBoard::ListDataFriend(const std::string& text) {
  listArrived_ = true;
  CreateFriend(text);
  noteUnreadable(friendList);
  NDatabaseWaiting::Instance()->HideWaiting();
}

void NLeaderBoard::noteUnreadable(const std::vector<tc::Ref<tc::GameObject>>& rows) {
  // A reply came but held no row we could read (a list always holds the player, who has posted):
  // say so rather than leave an empty tab.
  if (rows.empty() && statusText) statusText->text = kUnreadableText;
}

tc::GameObject* NLeaderBoard::makeRow(tc::GameObject& content, std::vector<tc::Ref<tc::GameObject>>& rows, int rank,
                                      const std::string& name, int score, const std::string& avatar, bool own) {
  tc::GameObject* row = engine().instantiate(leaderboard::kRowPrefab, &content);
  if (!row) return nullptr;
  row->transform().setLocalScale({1, 1, 1});
  // Uses the row count before this row is added, and the half centres the row in its slot: the
  // third row has size 2, so y = -104 * 2.5 = -260.
  row->transform().setLocalPosition({0, -kRowHeight * (static_cast<float>(rows.size()) + 0.5f), 0});
  rows.emplace_back(row);
  // Called after the row is added, so the content's height includes it: three rows give 3 * 104 =
  // 312.
  layoutContent(content, rows.size());
  if (auto* panel = row->getComponent<NFriendPanel>()) {
    panel->SetData(rank, name, score, avatar);
    if (own) panel->Tint();
  }
  return row;
}

void NLeaderBoard::layoutContent(tc::GameObject& content, size_t rows) {
  if (auto* r = content.getComponent<tc::UIRect>()) r->size.y = std::max(kRowHeight * static_cast<float>(rows), 10.f);
}

bool NLeaderBoard::createRows(const std::string& text, tc::GameObject& content,
                              std::vector<tc::Ref<tc::GameObject>>& rows) {
  bool mine = false;
  for (const leaderboard::ListedPlayer& p : leaderboard::parseListReply(text)) {
    // Without the empty test, a player who has no id yet would match any entry whose id is empty
    // too.
    bool own = !NProfileManager::id.empty() && p.id == NProfileManager::id;
    // Accumulates, so a match on an early row survives the later rows that are not the player's.
    mine |= own;
    makeRow(content, rows, p.rank, p.name, p.score, p.avatar, own);
  }
  return mine;
}

// Builds the listed rows first. Only when none is the player's does it ask for their rank and
// append one tinted row at the end, showing the rank from the reply and not the row's position.
void NLeaderBoard::CreateGlobal(const std::string& text) {
  if (!globalContent) return;
  if (createRows(text, *globalContent, globalList)) return;
  NDatabase* db = NDatabase::Instance.get();
  if (!db) return;
  // A rank that comes after the list was shown again belongs to the old showing.
  db->GetDataMyRank([self = tc::Ref<NLeaderBoard>(this), gen = generation_](const std::string& reply) {
    if (!self || !self->globalContent || gen != self->generation_) return;
    if (auto p = leaderboard::parseRankReply(reply))
      self->makeRow(*self->globalContent, self->globalList, p->rank, p->name, p->score, p->avatar, true);
  });
}

void NLeaderBoard::CreateFriend(const std::string& text) {
  tc::logDebug("CreateFriend");
  tc::logDebug(text);
  // The result is ignored: unlike the world tab, no separate rank is requested when the player is
  // not in the list.
  if (friendContent) createRows(text, *friendContent, friendList);
}

void NLeaderBoard::FacebookLogin() {
  // The key is used with this exact spelling by the level top panel too; changing it in one place
  // would split the stored flag.
  if (engine().settings().getInt("isFristLogin", 0) != 1) engine().settings().setInt("isFristLogin", 1);
  if (NFacebook* fb = NFacebook::Instance.get())
    fb->Login([self = tc::Ref<NLeaderBoard>(this)] {
      if (self) self->CallbackLoginFB();
    });
}

void NLeaderBoard::CallbackLoginFB() {
  tc::logDebug("CallbackLoginFB");
  // Runs before LoginFacebook and goes by the login state at this moment, so the prompt stays if
  // the database does not yet count the player as signed in.
  CheckFacebook();
  if (NDatabase* db = NDatabase::Instance.get()) db->LoginFacebook();
}

void NLeaderBoard::AddFriendClick() {
  auto* kit = NDatabase::Instance ? dynamic_cast<AccountKit*>(NDatabase::Instance->socialKit.get()) : nullptr;
  if (!kit || !codeField) return;
  std::string code = codeField->value();
  if (code.empty()) return;
  if (addFriendText) addFriendText->text = "Adding...";
  kit->addFriendOnce(code, [self = tc::Ref<NLeaderBoard>(this)](const AccountKit::FriendAdded& added) {
    if (!self) return;
    const std::string name = leaderboard::fitText(added.name, 300, 28);
    // An error wins over both other texts; the name is used only when the reply carries none.
    if (self->addFriendText)
      self->addFriendText->text = !added.error.empty() ? added.error
                                  : added.already      ? name + " is already your friend."
                                                       : name + " is now your friend!";
    // After an error the typed code stays in the field to be corrected. On success the field is
    // cleared, and the list is fetched again only if the friend is new.
    if (added.error.empty()) {
      if (self->codeField) self->codeField->setValue("");
      if (!added.already) self->ViewFriend();
    }
  });
}

void NPopupLeaderBoard::start() { Show(); }

void NPopupLeaderBoard::Show() {
  tc::logDebug("Show");
  // Comes before the mainPanel test, so the list is requested even when there is no panel to
  // animate.
  if (NLeaderBoard* board = gameObject()->getComponentInChildren<NLeaderBoard>()) board->OpenLeaderBoard();
  if (!mainPanel) return;
  mainPanel->setActive(true);
  mainPanel->transform().setLocalScale({0, 0, 0});
  engine().tweens().scaleTo(mainPanel.get(), {1, 1, 1}).time(0.3f).ease(tc::Ease::EaseOutBack);
}

void NPopupLeaderBoard::Hide() {
  if (!mainPanel) return;
  // The tween ends 0.4 seconds later, when either object may be gone, so the callback holds Refs
  // and reaches the engine through root, not through this.
  tc::Ref<tc::GameObject> root(gameObject());
  tc::Ref<tc::GameObject> panel = mainPanel;
  engine().tweens().scaleTo(mainPanel.get(), {0, 0, 0}).time(0.4f).ease(tc::Ease::EaseInBack).onComplete([root, panel] {
    if (panel) panel->setActive(false);
    // The popup and its canvas were made for this showing; the next one is made afresh.
    if (!root) return;
    tc::GameObject* parent = root->transform().parentObject();
    // Takes the canvas along when it is the direct parent; under any other parent only the popup
    // is destroyed.
    root->engine().destroy(parent && parent->getComponent<tc::Canvas>() ? parent : root.get());
  });
}
