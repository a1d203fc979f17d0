/*
 * Builds the leaderboard popup, the sign-in and account screen, the two kinds of list row and the
 * strip of a level's best players, and wires their buttons. registerPrefabs stores the builders
 * under resource paths and has to run before openLeaderboard or openSignIn instantiates them.
 * ensureOnlineManagers creates the objects the screens reach through static instances, so addToMap
 * and addToPlay call it first. Buttons that call a popup, board or sign-in screen hold it through
 * a tc::Ref and test it. SignInScreen passes the player's entries to the AccountKit and closes
 * itself when that succeeds.
 */
#include "leaderboard_screens.h"

#include "account_kit.h"
#include "core_data.h"
#include "leaderboard_rows.h"
#include "level_popups.h"
#include "n_database.h"
#include "n_database_waiting.h"
#include "n_facebook.h"
#include "n_leader_board.h"
#include "n_leader_board_top_panel.h"
#include "n_profile_manager.h"
#include "save_notice.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/text_field.h"
#include "tc/translations.h"
#include "ui_build.h"

using ui_build::kInk;
using ui_build::kLight;
using ui_build::kOutline;

namespace leaderboard {

namespace {
constexpr const char* kPopupPath = NPopupLeaderBoard::resourcePath;
constexpr const char* kSignInPath = "Prefabs/LeaderBoard/SignIn";
const tc::Color kRowColour = tc::Color::rgba8(255, 250, 238);

AccountKit* accountKit() {
  // Null when there is no database yet, or when its kit is missing or of another kind, so callers
  // test the result before using it.
  return NDatabase::Instance ? dynamic_cast<AccountKit*>(NDatabase::Instance->socialKit.get()) : nullptr;
}

// Hands the back key to whatever lies on an overlay.
class BackKey : public tc::Component {
 public:
  // Empty until the onBack function below sets it; a back message before that does nothing.
  std::function<void()> onBack;
  void onMessage(std::string_view message) override {
    if (message == "Back" && onBack) onBack();
  }
};

// The order decides which overlay covers which: the strip uses 20, the leaderboard popup 30 and
// the sign-in 1100.
tc::GameObject* overlayCanvas(tc::Engine& e, const std::string& name, int order) {
  tc::GameObject* go = e.createObject(name);
  go->addComponent<tc::Canvas>()->sortingOrder = order;
  return go;
}

void onBack(tc::GameObject& canvas, std::function<void()> action) {
  canvas.addComponent<BackKey>()->onBack = std::move(action);
}

tc::Image* dim(tc::GameObject& parent) {
  // Far larger than the 720 x 1280 layout, so the shade still reaches the edges on screens of
  // other proportions.
  tc::Image* d = ui_build::picture(parent, "Dim", "", {0, 0}, {2400, 2400});
  d->color = tc::Color(0.04f, 0.04f, 0.08f, 0.62f);
  return d;
}

tc::Text* leftLabel(tc::GameObject& parent, const std::string& name, const std::string& text, tc::Vec2 at,
                    tc::Vec2 size, int fontSize, tc::Color colour = kInk, bool bold = false) {
  tc::Text* t = ui_build::label(parent, name, text, at, size, fontSize, colour, bold);
  t->alignment = tc::TextAnchor::MiddleLeft;
  // The label lets taps through to what lies under it; in textBox that is the box whose button
  // focuses the field.
  t->raycastTarget = false;
  return t;
}

tc::Image* avatarPicture(tc::GameObject& parent, int index, tc::Vec2 at, float size) {
  return ui_build::picture(parent, "Avatar", "avatars/" + std::to_string(index), at, {size, size});
}

// A text entry box: a white rounded field with a left-aligned text that a tap focuses.
tc::TextField* textBox(tc::GameObject& parent, const std::string& name, tc::Vec2 at, tc::Vec2 size,
                       const std::string& placeholder, int fontSize) {
  // The image, the field and the button share one object, and the shown text is its child. In a
  // box 400 wide the text is 352 wide and shifted by 12, which leaves 36 free on the left and 12
  // on the right.
  tc::Image* box = ui_build::sliced(parent, name, "UI/panel", at, size, 30);
  box->color = tc::Color::white();
  tc::GameObject* go = box->gameObject();
  tc::Text* shown = leftLabel(*go, "Text", "", {12, 0}, {size.x - 48, size.y}, fontSize);
  auto* field = go->addComponent<tc::TextField>();
  field->display = shown;
  field->placeholder = placeholder;
  field->textColor = kInk;
  field->placeholderColor = tc::Color::rgba8(160, 140, 120);
  // A plain pointer is enough here, because the button sits on the same object as the field.
  go->addComponent<tc::Button>()->addListener([field] { field->focus(); });
  // Comes last, once the label, placeholder and colours it works with are in place.
  field->setValue("");
  return field;
}

// Rank, name and score start empty, and NFriendPanel::SetData fills them later through the
// references stored here. A reference left out would make SetData skip that label without a word.
void buildRow(tc::GameObject& root) {
  root.addComponent<tc::UIRect>()->size = {580, 96};
  auto* row = root.addComponent<NFriendPanel>();
  tc::Image* bg = ui_build::sliced(root, "Background", "UI/panel", {0, 0}, {580, 96}, 30);
  bg->color = kRowColour;
  bg->raycastTarget = false;
  row->background = bg;
  tc::Text* rank = ui_build::label(root, "Rank", "", {-246, 0}, {76, 80}, 28, kInk, true);
  rank->raycastTarget = false;
  row->rank = rank;
  tc::Image* avatar = avatarPicture(root, 0, {-170, 0}, 78);
  avatar->color = tc::Color(1, 1, 1, 0.35f);  // the default picture, dimmed until the real one comes
  avatar->raycastTarget = false;
  row->avatar = avatar;
  row->name = leftLabel(root, "Name", "", {20, 0}, {280, 80}, 30);
  // Ten less than the label's width, as a margin for fitText, which only estimates how wide the
  // letters are.
  row->nameWidth = 270;
  tc::Text* score = ui_build::label(root, "Score", "", {206, 0}, {130, 80}, 30, tc::Color::rgba8(200, 90, 20), true);
  score->alignment = tc::TextAnchor::MiddleRight;
  score->raycastTarget = false;
  row->score = score;
}

// A level's top list entry, read at a glance on a small phone: the picture with its place on a
// badge, and beside it the name and the score in letters half as tall as the picture.
void buildTopRow(tc::GameObject& root) {
  constexpr float w = NLeaderBoardTopPanel::kRowWidth;
  root.addComponent<tc::UIRect>()->size = {w, 170};
  auto* row = root.addComponent<NFriendPanelTop>();
  tc::Image* outline = ui_build::sliced(root, "Outline", "UI/panel", {-w / 2 + 62, 0}, {112, 112}, 30);
  outline->color = tc::Color::rgba8(255, 236, 200);
  outline->raycastTarget = false;
  row->outline = outline;
  tc::Image* avatar = avatarPicture(root, 0, {-w / 2 + 62, 0}, 96);
  // showPicture sets the colour back to opaque white when a texture arrives, which ends the
  // dimming.
  avatar->color = tc::Color(1, 1, 1, 0.35f);
  avatar->raycastTarget = false;
  row->avatar = avatar;
  tc::Image* badge = ui_build::sliced(root, "RankBadge", "UI/button_red", {-w / 2 + 26, 36}, {56, 46}, 20);
  badge->raycastTarget = false;
  // A child of the badge, so the number keeps its place on it when the badge is moved.
  tc::Text* rank = ui_build::label(*badge->gameObject(), "Rank", "", {0, 2}, {54, 44}, 30, kLight, true);
  rank->outlineColor = kOutline;
  rank->raycastTarget = false;
  row->rank = rank;
  // The 136 is 130 on the left for the picture and 6 on the right. The text's left edge is w/2 - 6
  // - (w - 136) = -w/2 + 130, clear of the outline, which ends at -w/2 + 118.
  const float textW = w - 136;
  tc::Text* name = ui_build::label(root, "Name", "", {w / 2 - 6 - textW / 2, 24}, {textW, 46}, 34, kLight, true);
  name->alignment = tc::TextAnchor::MiddleLeft;
  name->outlineColor = kOutline;
  name->raycastTarget = false;
  row->name = name;
  row->nameWidth = textW - 4;
  tc::Text* score = ui_build::label(root, "Score", "", {w / 2 - 6 - textW / 2, -24}, {textW, 46}, 34,
                                    tc::Color::rgba8(255, 220, 80), true);
  score->alignment = tc::TextAnchor::MiddleLeft;
  score->outlineColor = kOutline;
  score->raycastTarget = false;
  row->score = score;
  // A small green tick on the picture's lower corner: the server played this game again.
  tc::Text* tick = ui_build::label(root, "ProvedTick", "\u2713", {-w / 2 + 104, -38}, {34, 34}, 30,
                                   tc::Color::rgba8(90, 200, 90), true);
  tick->outlineColor = kOutline;
  tick->raycastTarget = false;
  // Off from the start; NFriendPanelTop::SetProved switches it on for a proved score.
  tick->gameObject()->setActive(false);
  row->provedTick = tick;
}

tc::GameObject* listView(tc::GameObject& parent, const std::string& name, tc::Vec2 at, tc::Vec2 size,
                         tc::GameObject*& content) {
  tc::GameObject* view = ui_build::node(parent, name, at, size);
  tc::Image* back = view->addComponent<tc::Image>();
  back->color = tc::Color::rgba8(236, 214, 180, 160);
  auto* scroll = view->addComponent<tc::ScrollRect>();
  scroll->vertical = true;
  scroll->horizontal = false;
  // The content starts at the view's upper edge, and its pivot in the middle of its own top makes
  // it grow downwards as its height increases. The 10 is just a starting height.
  content = ui_build::node(*view, "Content", {0, size.y / 2}, {size.x, 10});
  content->getComponent<tc::UIRect>()->pivot = {0.5f, 1};
  scroll->content = content;
  return view;
}

void buildPopup(tc::GameObject& root) {
  root.addComponent<tc::UIRect>()->size = {720, 1280};
  auto* popup = root.addComponent<NPopupLeaderBoard>();
  dim(root);
  tc::GameObject* panel = ui_build::node(root, "MainPanel", {0, 0}, {660, 1060});
  ui_build::panelRoot(*panel, {660, 1060}, tc::tr("Leaderboard"));
  popup->mainPanel = panel;
  tc::GameObject* boardGo = ui_build::node(*panel, "LeaderBoard", {0, 0}, {660, 1060});
  auto* board = boardGo->addComponent<NLeaderBoard>();
  // The close button and the board's buttons below capture references instead of plain pointers,
  // and do nothing once the object is gone.
  tc::Ref<NPopupLeaderBoard> self(popup);
  ui_build::closeButton(*panel, {300, 500})->addListener([self] {
    if (self) self->Hide();
  });

  tc::Button* world =
      ui_build::button(*boardGo, "GlobalButton", tc::tr("World"), {-150, 400}, {270, 88}, "UI/button_blue", 38);
  tc::Button* friends =
      ui_build::button(*boardGo, "FriendButton", tc::tr("Friends"), {150, 400}, {270, 88}, "UI/button_green", 38);
  board->globalBtn = world->gameObject()->getComponent<tc::Image>();
  board->friendBtn = friends->gameObject()->getComponent<tc::Image>();
  tc::Ref<NLeaderBoard> b(board);
  world->addListener([b] {
    if (b) b->ViewGlobal();
  });
  friends->addListener([b] {
    if (b) b->ViewFriend();
  });

  // listView overwrites this variable on each call, so the board has to take the global list's
  // content before the friends list is built.
  tc::GameObject* content = nullptr;
  board->viewGlobal = listView(*boardGo, "ViewGlobal", {0, -60}, {600, 800}, content);
  board->globalContent = content;

  // The global list, the friends view and the sign-in prompt take the same 600 x 800 area at the
  // same place, so two of them active at once would overlap.
  tc::GameObject* friendView = ui_build::node(*boardGo, "ViewFriend", {0, -60}, {600, 800});
  board->viewFriend = friendView;
  board->friendCodeText = leftLabel(*friendView, "FriendCode", "", {0, 370}, {580, 44}, 28, kInk, true);
  board->codeField = textBox(*friendView, "CodeField", {-90, 312}, {400, 70}, tc::tr("A friend's code"), 30);
  board->codeField->maxChars = 10;
  tc::Button* add =
      ui_build::button(*friendView, "AddFriendButton", tc::tr("Add"), {210, 312}, {170, 76}, "UI/button_green", 34);
  add->addListener([b] {
    if (b) b->AddFriendClick();
  });
  board->addFriendText = ui_build::label(*friendView, "AddFriendText", "", {0, 254}, {580, 50}, 22, kInk);
  board->addFriendText->raycastTarget = false;
  board->viewFriend->setActive(true);
  // With a height of 580 around -60 the list runs from -350 to 230, which leaves the upper part of
  // the view to the code, the entry box and the message line.
  listView(*friendView, "List", {0, -60}, {600, 580}, content);
  board->friendContent = content;

  // Belongs to the board and not to one of the views, so it can show whichever view is active.
  board->statusText = ui_build::label(*boardGo, "Status", "", {0, -60}, {560, 90}, 28, kInk);
  board->statusText->raycastTarget = false;

  tc::GameObject* prompt = ui_build::node(*boardGo, "ViewFacebook", {0, -60}, {600, 800});
  board->viewFacebook = prompt;
  board->promptText =
      ui_build::label(*prompt, "PromptText", tc::tr(NLeaderBoard::kPromptText), {0, 180}, {580, 220}, 34, kInk, true);
  board->promptText->raycastTarget = false;
  // Shows avatars 1, 4, 7 and 10 at x -195, -65, 65 and 195, a row centred under the prompt.
  for (int k = 0; k < 4; ++k) avatarPicture(*prompt, k * 3 + 1, {-195.f + 130.f * static_cast<float>(k), -10}, 110);
  ui_build::button(*prompt, "LoginButton", tc::tr("Sign in"), {0, -200}, {340, 110}, "UI/button_green", 46)
      ->addListener([b] {
        if (b) b->FacebookLogin();
      });
}

// Everything is built with the sign-in wording. SignInScreen::start changes it for an account,
// which is why the title and the texts of both buttons are stored on the screen.
void buildSignIn(tc::GameObject& root) {
  root.addComponent<tc::UIRect>()->size = {720, 1280};
  auto* screen = root.addComponent<SignInScreen>();
  dim(root);
  tc::GameObject* panel = ui_build::node(root, "MainPanel", {0, 0}, {640, 1000});
  ui_build::panelRoot(*panel, {640, 1000}, tc::tr("Play online"));
  // Taken before other labels are added to the panel, so that the first text found is the title.
  screen->titleText = panel->getComponentInChildren<tc::Text>();
  tc::Ref<SignInScreen> self(screen);
  ui_build::label(*panel, "NameTitle", tc::tr("Your name"), {0, 370}, {560, 50}, 34, kInk, true)->raycastTarget = false;
  tc::TextField* field = textBox(*panel, "NameField", {0, 300}, {540, 84}, tc::tr("Type your name"), 36);
  field->maxChars = AccountKit::kNameChars;
  // Submitting from the keyboard takes the same way as the OK button.
  field->onSubmit = [self](const std::string&) {
    if (self) self->Submit();
  };
  screen->field = field->gameObject();
  ui_build::label(*panel, "NameHint", tc::tr("1 to 20 letters, shown to other players"), {0, 240}, {560, 36}, 24,
                  tc::Color::rgba8(140, 100, 70))
      ->raycastTarget = false;
  ui_build::label(*panel, "PictureTitle", tc::tr("Your picture"), {0, 185}, {560, 50}, 34, kInk, true)->raycastTarget =
      false;
  for (int i = 0; i < AccountKit::kAvatarCount; ++i) {
    // Four pictures to a row: number 5 falls in column 1 of row 1, at x -201 + 134 = -67 and y 90
    // - 124 = -34.
    const int column = i % 4, row = i / 4;
    const float x = -201.f + 134.f * static_cast<float>(column), y = 90.f - 124.f * static_cast<float>(row);
    tc::Image* ring = ui_build::sliced(*panel, "Ring" + std::to_string(i), "UI/button_green", {x, y}, {130, 130}, 46);
    // SelectAvatar finds a ring by its position in this list, so rings must be added in the order
    // of the picture numbers.
    screen->rings.emplace_back(ring->gameObject());
    // The ring is 130 wide and the picture 108, so 11 of the ring shows on each side as a frame.
    // It is made before the picture so that it lies beneath.
    tc::Image* pic = avatarPicture(*panel, i, {x, y}, 108);
    // avatarPicture calls them all "Avatar"; the number lets a picture be found by name.
    pic->gameObject()->name = "Avatar" + std::to_string(i);
    pic->gameObject()->addComponent<tc::Button>()->addListener([self, i] {
      if (self) self->SelectAvatar(i);
    });
  }
  screen->codeText = ui_build::label(*panel, "CodeText", "", {0, -230}, {560, 40}, 26, kInk, true);
  screen->errorText =
      ui_build::label(*panel, "ErrorText", "", {0, -292}, {560, 80}, 24, tc::Color::rgba8(200, 40, 40), true);
  screen->errorText->raycastTarget = false;
  tc::Button* cancel =
      ui_build::button(*panel, "CancelButton", tc::tr("Not now"), {-150, -390}, {260, 100}, "UI/button_red", 38);
  cancel->addListener([self] {
    if (self) self->Cancel();
  });
  screen->cancelText = cancel->gameObject()->getComponentInChildren<tc::Text>();
  tc::Button* ok =
      ui_build::button(*panel, "OkButton", tc::tr("Sign in"), {150, -390}, {260, 100}, "UI/button_green", 38);
  ok->addListener([self] {
    if (self) self->Submit();
  });
  screen->okText = ok->gameObject()->getComponentInChildren<tc::Text>();
  // Goes to Close and not to Cancel, which would sign the player out in account mode.
  ui_build::closeButton(*panel, {290, 470})->addListener([self] {
    if (self) self->Close();
  });
}

void buildTopPanel(tc::Engine& e, const std::string& follow) {
  tc::GameObject* canvas = overlayCanvas(e, "LeaderboardCanvas", 20);
  tc::GameObject* holder = ui_build::node(*canvas, NLeaderBoardTopPanel::kObjectName, {0, 0}, {720, 1280});
  // The component sits on the holder, which stays active, while the strip below it is switched off
  // at the end. It can therefore still show the strip later.
  auto* panel = holder->addComponent<NLeaderBoardTopPanel>();
  panel->followPopup = follow;
  tc::GameObject* strip = ui_build::node(*holder, "MainPanel", {0, -548}, {700, 190});
  auto* rect = strip->getComponent<tc::UIRect>();
  // Pinned to the middle of the screen's lower edge. With its centre 98 up and a height of 190,
  // the strip covers 3 to 193 above that edge, whatever the screen's height.
  rect->anchored = true;
  rect->anchor = {0.5f, 0};
  rect->anchoredPosition = {0, 98};
  tc::Image* back = ui_build::sliced(*strip, "Back", "UI/button_blue", {0, 0}, {700, 190}, 46);
  back->color = tc::Color::rgba8(120, 150, 255);
  panel->mainPanel = strip;

  tc::GameObject* login = ui_build::node(*strip, "FacebookLogin", {0, 0}, {700, 190});
  panel->facebookLogin = login;
  tc::Text* say = ui_build::label(*login, "Text", tc::tr("Sign in to see the best\nplayers of this level"), {-110, 0},
                                  {420, 120}, 28, kLight, true);
  say->outlineColor = kOutline;
  say->raycastTarget = false;
  tc::Ref<NLeaderBoardTopPanel> p(panel);
  ui_build::button(*login, "LoginButton", tc::tr("Sign in"), {225, 0}, {210, 96}, "UI/button_green", 34)
      ->addListener([p] {
        if (p) p->FacebookLogin();
      });

  tc::GameObject* list = ui_build::node(*strip, "PanelHighScore", {0, 0}, {670, 180});
  panel->panelHighScore = list;
  auto* scroll = list->addComponent<tc::ScrollRect>();
  scroll->horizontal = true;
  scroll->vertical = false;
  list->addComponent<tc::Image>()->color = tc::Color(0, 0, 0, 0.01f);  // takes drags across the whole strip
  tc::GameObject* content = ui_build::node(*list, "Content", {-335, 0}, {10, 180});
  // The pivot on the left edge makes the content grow to the right from the strip's left end as
  // entries are added.
  content->getComponent<tc::UIRect>()->pivot = {0, 0.5f};
  scroll->content = content;
  panel->contentScroll = content;
  // Nobody has played the level yet: said in words, not an empty strip.
  tc::Text* empty = ui_build::label(*list, "EmptyText", tc::tr(NLeaderBoardTopPanel::kEmptyText), {0, 0}, {640, 150},
                                    32, kLight, true);
  empty->outlineColor = kOutline;
  empty->raycastTarget = false;
  empty->gameObject()->setActive(false);
  panel->emptyText = empty;
  // List and strip both start hidden; the sign-in part is left on inside the hidden strip.
  list->setActive(false);
  strip->setActive(false);
}

// The level's settings popup gets the player's picture in its corner: the account screen, or the
// sign-in while signed out.
void addAccountButton(tc::GameObject& root) {
  AccountKit* kit = accountKit();
  // Read once, when the popup is built. Signed out, picture 0 stands in and is drawn a little
  // faint.
  const int avatar = kit && kit->account() ? kit->account()->avatar : 0;
  tc::Image* pic = avatarPicture(root, avatar, {-250, 230}, 88);
  pic->gameObject()->name = "AccountButton";
  if (!kit || !kit->account()) pic->color = tc::Color(1, 1, 1, 0.75f);
  tc::Engine* e = &root.engine();
  pic->gameObject()->addComponent<tc::Button>()->addListener([e] {
    // The kit is asked again at the tap, because the player may have signed in or out since the
    // popup was built.
    AccountKit* k = accountKit();
    if (k && k->account())
      openSignIn(*e, true);
    else if (NFacebook* fb = NFacebook::Instance.get())
      fb->Login([] {
        // Runs when the login reports back: the busy indicator goes first, then the database logs
        // in with the account.
        NDatabaseWaiting::Instance()->HideWaiting();
        if (NDatabase* db = NDatabase::Instance.get()) db->LoginFacebook();
      });
  });
}

}  // namespace

void registerPrefabs(tc::Engine& e) {
  if (const tc::PrefabBuilder* settings = e.resources().prefab(level_popups::kSettings)) {
    // The builder is copied because registering under the same path replaces the one this pointer
    // leads to. The settings popup must already be registered, or it gets no account button. A
    // second call would wrap the wrapped builder and add a second button.
    tc::PrefabBuilder base = *settings;
    e.resources().registerPrefab(level_popups::kSettings, [base](tc::GameObject& root) {
      base(root);
      addAccountButton(root);
    });
  }
  e.resources().registerPrefab(kRowPrefab, buildRow);
  e.resources().registerPrefab(kTopRowPrefab, buildTopRow);
  e.resources().registerPrefab(kPopupPath, buildPopup);
  e.resources().registerPrefab(kSignInPath, buildSignIn);
}

void ensureOnlineManagers(tc::Engine& e) {
  // Both the map and the play scene call this; the managers are made once and found again
  // afterwards.
  if (NDatabase::Instance) return;
  tc::GameObject* go = e.createObject("NDatabase");
  // Keeps the managers through scene changes, so the login and the hooks set below stay in place.
  e.dontDestroyOnLoad(go);
  auto kit = std::make_shared<AccountKit>(e.dataDir());
  tc::Engine* engine = &e;
  // The kit opens no screen of its own: it calls this hook when it needs the player's name and
  // picture.
  kit->presentSignIn = [engine] { openSignIn(*engine, false); };
  auto* db = go->addComponent<NDatabase>();
  db->socialKit = kit;
  go->addComponent<NProfileManager>();
  // Hands over the best scores kept on this device as pairs of level number and score. Without
  // CoreData the list is empty.
  NProfileManager::deviceBests = [] {
    std::vector<std::pair<int, int>> bests;
    if (CoreData::instance)
      for (const LevelStatistic& s : CoreData::instance->levelStatistics)
        bests.emplace_back(s.level_number, s.level_score);
    return bests;
  };
  db->loadPlayerRecord = [] {
    if (NProfileManager::Instance) NProfileManager::Instance->LoadDataDB();
  };
  // A sign-out the player did not ask for is told over whatever screen shows, and the
  // leaderboard's prompt says it again beside its "Sign in".
  NProfileManager::onSignedOut = [engine](const std::string& notice) {
    SaveNotice::tell(*engine, tc::tr(notice));
    for (NLeaderBoard* board : engine->findObjectsOfType<NLeaderBoard>()) board->CheckFacebook();
  };
  go->addComponent<NFacebook>();
}

tc::GameObject* openLeaderboard(tc::Engine& e) {
  tc::GameObject* canvas = overlayCanvas(e, "LeaderboardPopupCanvas", 30);
  tc::GameObject* popup = e.instantiate(kPopupPath, canvas);
  // If the prefab could not be made the reference is empty, and the back key then does nothing.
  tc::Ref<NPopupLeaderBoard> board(popup ? popup->getComponent<NPopupLeaderBoard>() : nullptr);
  onBack(*canvas, [board] {
    if (board) board->Hide();
  });
  return popup;
}

tc::GameObject* openSignIn(tc::Engine& e, bool account) {
  // The canvas bears this name, so finding it means a sign-in or account screen is already open.
  // Callers must expect null in that case.
  if (e.find(kSignInName)) return nullptr;
  // Above the busy indicator (1000), which the login shows underneath.
  tc::GameObject* canvas = overlayCanvas(e, kSignInName, 1100);
  tc::GameObject* screen = e.instantiate(kSignInPath, canvas);
  if (auto* s = screen ? screen->getComponent<SignInScreen>() : nullptr) {
    // Has to be set before start() runs, since start() picks the wording and fills in the account
    // from it.
    s->accountMode = account;
    tc::Ref<SignInScreen> ref(s);
    // The back key only closes the screen, in both modes; it never signs the player out.
    onBack(*canvas, [ref] {
      if (ref) ref->Close();
    });
  }
  return screen;
}

void addToMap(tc::Engine& e) {
  ensureOnlineManagers(e);
  // The name must match that of the popup object the strip goes with: the level popup on the map,
  // the win popup in play.
  buildTopPanel(e, "LevelPopup(Clone)");
  tc::GameObject* canvas = e.find("Canvas");
  // Without a canvas of that name the strip still exists, but there is no trophy button.
  if (!canvas) return;
  tc::GameObject* button = ui_build::node(*canvas, "LeaderboardButton", {0, 0}, {112, 112});
  auto* r = button->getComponent<tc::UIRect>();
  r->anchored = true;
  // Pinned to the lower left corner. At 112 wide around 78, the button covers 22 to 134 from the
  // left edge.
  r->anchor = {0, 0};
  r->anchoredPosition = {78, 86};
  button->addComponent<tc::Image>()->sprite = e.resources().sprite("UI/trophy");
  tc::Engine* engine = &e;
  button->addComponent<tc::Button>()->addListener([engine] { openLeaderboard(*engine); });
}

void addToPlay(tc::Engine& e) {
  ensureOnlineManagers(e);
  buildTopPanel(e, "WinPopup(Clone)");
}

}  // namespace leaderboard

// --- the sign-in and account screen

void SignInScreen::start() {
  // For a sign-in the prefab's wording and the preset avatar stay. For an account, the name,
  // picture and friend code are filled in, "Not now" becomes "Sign out" and the OK button reads
  // "Save".
  AccountKit* kit = leaderboard::accountKit();
  auto* f = field ? field->getComponent<tc::TextField>() : nullptr;
  if (accountMode && kit && kit->account()) {
    avatar = kit->account()->avatar;
    if (f) f->setValue(kit->account()->name);
    if (codeText) codeText->text = tc::trFormat("Your friend code: {0}", kit->account()->friendCode);
    if (okText) okText->text = tc::tr("Save");
    if (titleText) titleText->text = tc::tr("Your account");
    if (cancelText) cancelText->text = tc::tr("Sign out");
  }
  // Needed in both modes: it leaves one ring lit, that of the current picture.
  SelectAvatar(avatar);
  if (f) f->focus();
}

void SignInScreen::SelectAvatar(int index) {
  // Only remembered here; Submit sends it. An index without a ring switches all rings off.
  avatar = index;
  for (size_t i = 0; i < rings.size(); ++i)
    if (rings[i]) rings[i]->setActive(static_cast<int>(i) == index);
}

void SignInScreen::Submit() {
  AccountKit* kit = leaderboard::accountKit();
  auto* f = field ? field->getComponent<tc::TextField>() : nullptr;
  // While a request is running, further taps on OK or submits from the keyboard are ignored; the
  // reply clears the flag.
  if (!kit || !f || busy_) return;
  busy_ = true;
  if (errorText) errorText->text = tc::tr("Please wait...");
  tc::Ref<SignInScreen> self(this);
  // The reply may come after the screen has been closed, hence the test of the reference. An empty
  // error means success and closes the screen; otherwise the message is shown and the player can
  // try again.
  auto done = [self](const std::string& error) {
    if (!self) return;
    self->busy_ = false;
    if (!error.empty()) {
      if (self->errorText) self->errorText->text = error;
      return;
    }
    self->close();
  };
  if (accountMode) {
    // Name and picture are captured by value, as they were sent. The player may have changed the
    // fields since, or closed the screen, and the profile is still updated correctly because this
    // part does not use the screen.
    kit->rename(f->value(), avatar, [done, name = f->value(), a = avatar](const std::string& error) {
      if (error.empty()) {
        // Trimmed with the kit's own function, so spaces typed around the name do not reach the
        // profile.
        NProfileManager::name = AccountKit::trimmed(name);
        NProfileManager::avatarUrl = AccountKit::avatarUrl(a);
        // The lists show the new name once the total is posted under it.
        if (NDatabase* db = NDatabase::Instance.get()) db->startCoroutine(db->PostScore());
      }
      done(error);
    });
  } else {
    kit->submitSignIn(f->value(), avatar, done);
  }
}

void SignInScreen::Cancel() {
  // The same button reads "Sign out" in account mode and "Not now" otherwise, so its action
  // depends on the mode.
  if (accountMode) return SignOut();
  // A login still waiting for this screen has to be told that no answer will come, before the
  // screen goes.
  if (AccountKit* kit = leaderboard::accountKit(); kit && kit->signInPending()) kit->cancelSignIn();
  close();
}

void SignInScreen::Close() {
  // Ends a pending sign-in as Cancel does, but leaves a signed-in account as it is. Unsaved
  // changes to the name or picture are dropped.
  if (AccountKit* kit = leaderboard::accountKit(); kit && kit->signInPending()) kit->cancelSignIn();
  close();
}

void SignInScreen::SignOut() {
  NProfileManager::SignOut(engine());
  close();
}

void SignInScreen::close() {
  // The field gives up the keyboard focus before its object is destroyed.
  if (auto* f = field ? field->getComponent<tc::TextField>() : nullptr) f->blur();
  tc::GameObject* canvas = gameObject()->transform().parentObject();
  // Destroying the parent canvas removes the screen and its back key handler together, and frees
  // the name that openSignIn looks for. Without a parent, the screen removes just itself.
  engine().destroy(canvas ? canvas : gameObject());
}
