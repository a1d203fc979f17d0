#include "n_review.h"

#include <algorithm>
#include <climits>

#include "configuration.h"
#include "item_grid.h"
#include "map_ui.h"
#include "settings_codec.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "ui_build.h"

tc::Ref<NReview> NReview::Instance;

namespace {
constexpr const char* kIsReview = "isReview";
constexpr const char* kCounterShow = "counterShow";
constexpr const char* kTimerShow = "timerShow";
// The earliest moment of the next prompt (UTC ticks): a while after the last, far after "Not now".
constexpr const char* kReviewNext = "reviewNext";
constexpr int64_t kTicksPerMinute = 60LL * 10'000'000;
constexpr int64_t kTicksPerDay = 24 * 60 * kTicksPerMinute;
// What a scene opens by itself as it starts (the next level's popup, the day's reward) comes
// first. Shorter than the driver's quiet moment, so `settle` waits for the prompt too.
constexpr double kQuietSeconds = 0.5;
constexpr const char* kMemoryName = "ReviewMemory";
constexpr const char* kDefaultAppId = "org.tumblecrate.game";
constexpr const char* kDefaultSupport = "support@tumblecrate.org";

// The "Rate" button before a star is chosen: greyed, as a button that can not be pressed yet.
constexpr tc::Color kAsleep = tc::Color::rgba8(170, 170, 170, 170);
constexpr tc::Color kAsleepLabel = tc::Color::rgba8(235, 235, 235);
constexpr tc::Color kQuietInk = tc::Color::rgba8(130, 100, 80);

void setActive(tc::GameObject* go, bool on) {
  if (go) go->setActive(on);
}

// What the prompt remembers for the length of a run, kept across scene loads.
class ReviewMemory : public tc::Component {
 public:
  bool counted = false;  // this run's chance is counted
  bool won = false;      // the last level played was won
};

ReviewMemory& memory(tc::Engine& e) {
  if (tc::GameObject* go = e.find(kMemoryName))
    if (auto* m = go->getComponent<ReviewMemory>()) return *m;
  tc::GameObject* go = e.createObject(kMemoryName);
  e.dontDestroyOnLoad(go);
  return *go->addComponent<ReviewMemory>();
}

// Lives with the board: a win marks the way back to the map.
class ReviewWatch : public tc::Component {
 public:
  tc::Subscription won;
};

bool shown(tc::GameObject* go) { return go && go->activeInHierarchy() && !go->isDestroying(); }
}  // namespace

void markLevelWonForReview(tc::Engine& engine) { memory(engine).won = true; }
void clearLevelWonForReview(tc::Engine& engine) { memory(engine).won = false; }
bool levelWonForReview(tc::Engine& engine) { return memory(engine).won; }

void watchLevelForReview(itemGrid& board) {
  tc::Engine& e = board.engine();
  clearLevelWonForReview(e);
  auto* watch = board.gameObject()->addComponent<ReviewWatch>();
  watch->won = board.events.levelWon.subscribe([&e] { markLevelWonForReview(e); });
}

// Both lookups let a stored setting override the built-in default.
std::string storeAppId(tc::Engine& engine) { return engine.settings().getString("storeAppId", kDefaultAppId); }
std::string supportEmail(tc::Engine& engine) { return engine.settings().getString("supportEmail", kDefaultSupport); }

void NReview::awake() { Instance = this; }

// The order matters: with no deadline stored, ShowRateUs would read 0, take the time as already
// past and show the prompt on the very first start.
void NReview::start() {
  StartTimer();
  ShowRateUs();
}

void NReview::StartTimer() {
  tc::Settings& s = engine().settings();
  if (progression::getInt64(s, kTimerShow, 0) == 0) {
    const int64_t now = engine().clock().nowTicks();
    const int64_t from = now + static_cast<int64_t>(timerShow) * kTicksPerMinute;
    progression::setInt64(s, kTimerShow, from);
    tc::logDebug(std::to_string(from));
    tc::logDebug(std::to_string(now));
  }
}

void NReview::onDestroy() {
  // A newer instance may have taken the slot in awake, and that one must not be cleared.
  if (Instance.get() == this) Instance.reset();
}

void NReview::ShowRateUs() {
  tc::Settings& s = engine().settings();
  const int counter = s.getInt(kCounterShow, 0);
  tc::logDebug(std::to_string(counter));
  if (progression::getBool(s, kIsReview, false)) return;
  // One chance a run, however often the map shows in it (after the menu, after each level).
  ReviewMemory& run = memory(engine());
  if (!run.counted) {
    run.counted = true;
    // A stored count at the top of int stays there rather than wrapping.
    s.setInt(kCounterShow, (s.hasKey(kCounterShow) ? std::min(counter, INT_MAX - 1) : 1) + 1);
    s.save();
  }
  if (isTest) {
    due_ = true;
    return;
  }
  if (!run.won) return;
  const int64_t now = engine().clock().nowTicks();
  const bool early = counter < counterShow && now <= progression::getInt64(s, kTimerShow, 0);
  if (early || now < progression::getInt64(s, kReviewNext, 0)) return;
  due_ = true;
}

bool NReview::AnotherPopupOpen() {
  tc::Engine& e = engine();
  if (shown(e.find("Canvas/DailyLogin/Panel"))) return true;
  if (tc::GameObject* canvas = e.find("Canvas"))
    for (tc::GameObject* child : canvas->transform().children())
      if (shown(child) && child->name.ends_with("(Clone)"))
        if (auto* p = child->getComponent<Popup>(); !p || !p->closing()) return true;
  // The leaderboard's screens, a tutorial page, the menu (the prompt asks on the map).
  for (const char* screen : {"SignIn", "LeaderboardPopupCanvas", "MenuCanvas"})
    if (shown(e.find(screen))) return true;
  if (tc::GameObject* help = e.find("Help"))
    for (tc::GameObject* page : help->transform().children())
      if (shown(page)) return true;
  return false;
}

void NReview::update() {
  tc::GameObject* panel = mainPanel.get();
  if (!panel || !due_) return;
  const bool busy = AnotherPopupOpen();
  if (panel->activeSelf()) {
    // Something opened over the map by itself: the prompt makes way and comes back after.
    if (busy) {
      panel->setActive(false);
      quietSince_ = -1;
    }
    return;
  }
  const double now = engine().time().time;
  if (busy) {
    quietSince_ = -1;
    return;
  }
  if (quietSince_ < 0) quietSince_ = now;
  if (now - quietSince_ < kQuietSeconds - 1e-6) return;
  panel->setActive(true);
  if (isTest) return;
  memory(engine()).won = false;  // this win has had its prompt
  tc::Settings& s = engine().settings();
  const int64_t next = engine().clock().nowTicks() + static_cast<int64_t>(everyDays) * kTicksPerDay;
  progression::setInt64(s, kReviewNext, std::max(next, progression::getInt64(s, kReviewNext, 0)));
  s.save();
}

// Clears the whole row before filling it, so going from 5 stars down to 3 leaves indexes 0 to 2
// lit and the rest empty. The count is also held to the length of the list.
void NReview::RateStar(int StarCount) {
  for (auto& star : startList)
    if (tc::Image* img = star.get()) img->sprite = disableStar;
  for (int k = 0; k < StarCount && k < static_cast<int>(startList.size()); ++k)
    if (tc::Image* img = startList[static_cast<size_t>(k)].get()) img->sprite = activeStar;
  rateCount = StarCount;
  SetSubmit();
}

void NReview::SetSubmit() {
  // The main button wakes: its own colours, its white label.
  if (t_submit) t_submit->color = tc::Color::white();
  if (tc::Button* b = submitButton.get()) {
    b->interactable = true;
    if (auto* pill = b->gameObject()->getComponent<tc::Image>()) pill->color = tc::Color::white();
  }
}

void NReview::Submit() {
  tc::Engine& e = engine();
  if (!isTest) {
    progression::setBool(e.settings(), kIsReview, true);
    e.settings().save();
  }
  if (rateCount < 4)
    e.openURL("mailto:" + supportEmail(e) + "?subject=" + MyEscapeURL("Review Tumblecrate"));
  else
    e.openURL("market://details?id=" + storeAppId(e));
  Hide();
}

void NReview::Hide() {
  due_ = false;
  setActive(mainPanel.get(), false);
}

void NReview::NotNow() {
  Hide();
  if (isTest) return;
  tc::Settings& s = engine().settings();
  progression::setInt64(s, kReviewNext, engine().clock().nowTicks() + static_cast<int64_t>(notNowDays) * kTicksPerDay);
  s.save();
}

bool NReview::TakeBack(tc::Engine& e) {
  if (&e != &engine() || !shown(mainPanel.get())) return false;
  NotNow();
  return true;
}

std::string NReview::MyEscapeURL(const std::string& url) {
  // Form style first (a blank becomes "+"), then every "+" a "%20", as mail programs want.
  static const char* hex = "0123456789ABCDEF";
  std::string form;
  // The unsigned type matters: a byte above 127 would be negative as a signed char, and the shift
  // below would index outside the digit table.
  for (unsigned char c : url) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      form += static_cast<char>(c);
    } else if (c == ' ') {
      form += '+';
    } else {
      form += '%';
      form += hex[c >> 4];
      form += hex[c & 15];
    }
  }
  std::string out;
  // A real plus sign has already become "%2B", so any "+" left here was a blank: "a b+c" turns
  // into "a+b%2Bc" and then "a%20b%2Bc".
  for (char c : form) out += c == '+' ? std::string("%20") : std::string(1, c);
  return out;
}

void NRateUs::RateUs() { engine().openURL("market://details?id=" + storeAppId(engine())); }
void NRateUs::MoreApp() { engine().openURL("market://search?q="); }

NReview* buildReviewPrompt(tc::Engine& e, tc::GameObject& canvas, bool testMode) {
  tc::GameObject* holder = map_ui::element(canvas, "Review", {0, 0, 0}, {720, 1280});
  auto* review = holder->addComponent<NReview>();
  review->isTest = testMode;

  tc::GameObject* panel = map_ui::element(*holder, "MainPanel", {0, 0, 0}, {720, 1280});
  const auto* cv = canvas.getComponent<tc::Canvas>();
  const tc::Vec2 screen = cv ? cv->size() : tc::Vec2{720, 1280};
  tc::Image* dim = map_ui::image(*panel, "Dim", {0, 0, 0}, screen, nullptr, tc::Color::white());
  // Opaque picture, see-through colour: a plain picture's own alpha is not blended everywhere.
  dim->sprite = tc::Sprite::whole(tc::Texture::solid(tc::Color::rgba8(20, 10, 40)), "ReviewDim");
  dim->color = {1, 1, 1, 0.66f};
  map_ui::panel(*panel, "Panel", {0, 0, 0}, {600, 560}, "UI/panel", tc::Color::rgba8(255, 244, 224));
  tc::Button* ribbon =
      map_ui::pillButton(*panel, "Ribbon", {0, 270, 0}, {420, 96}, "UI/button_blue", "Enjoying it?", 44);
  ribbon->interactable = false;
  map_ui::text(*panel, "Question", {0, 150, 0}, {520, 110}, 34, map_ui::kInk, true,
               "How many stars would\nyou give Tumblecrate?");
  review->activeStar = map_ui::uiSprite(e, "UI/star_full");
  review->disableStar = map_ui::uiSprite(e, "UI/star_empty");
  for (int k = 1; k <= 5; ++k) {
    tc::Button* star = map_ui::iconButton(*panel, "Star" + std::to_string(k), {static_cast<float>(k - 3) * 104, 20, 0},
                                          {96, 96}, review->disableStar, tc::Color::rgba8(200, 200, 200));
    review->startList.emplace_back(star->gameObject()->getComponent<tc::Image>());
    star->addListener([review, k] { review->RateStar(k); });
  }
  // The main button, dimmed until there is a rating to send; "Not now" a quiet word under it.
  tc::Button* submit = map_ui::pillButton(*panel, "Submit", {0, -120, 0}, {300, 100}, "UI/button_green", "Rate", 44);
  submit->interactable = false;
  if (auto* pill = submit->gameObject()->getComponent<tc::Image>()) pill->color = kAsleep;
  if (tc::GameObject* label = submit->gameObject()->transform().find("Label")) {
    review->t_submit = label->getComponent<tc::Text>();
    if (tc::Text* t = review->t_submit.get()) t->color = kAsleepLabel;
  }
  review->submitButton = submit;
  submit->addListener([review] { review->Submit(); });
  tc::Text* laterText = map_ui::text(*panel, "Later", {0, -222, 0}, {260, 70}, 32, kQuietInk, false, "Not now");
  ui_build::fit(laterText, ui_build::Fit::Line);
  laterText->raycastTarget = true;  // the words themselves take the press
  tc::Button* later = laterText->gameObject()->addComponent<tc::Button>();
  later->addListener([review] { review->NotNow(); });

  if (Configuration* cfg = Configuration::instance.get()) {
    review->counterShow = cfg->reviewAfterRuns;
    review->timerShow = cfg->reviewAfterMinutes;
    review->everyDays = cfg->reviewEveryDays;
    review->notNowDays = cfg->reviewNotNowDays;
  }
  review->mainPanel = panel;
  panel->setActive(false);
  return review;
}
