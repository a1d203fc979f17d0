#include "n_review.h"

#include <algorithm>
#include <climits>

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
constexpr int64_t kTicksPerMinute = 60LL * 10'000'000;
constexpr const char* kDefaultAppId = "org.tumblecrate.game";
constexpr const char* kDefaultSupport = "support@tumblecrate.org";

void setActive(tc::GameObject* go, bool on) {
  if (go) go->setActive(on);
}
}  // namespace

std::string storeAppId(tc::Engine& engine) { return engine.settings().getString("storeAppId", kDefaultAppId); }
std::string supportEmail(tc::Engine& engine) { return engine.settings().getString("supportEmail", kDefaultSupport); }

void NReview::awake() { Instance = this; }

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
  if (Instance.get() == this) Instance.reset();
}

void NReview::ShowRateUs() {
  tc::Settings& s = engine().settings();
  const int counter = s.getInt(kCounterShow, 0);
  tc::logDebug(std::to_string(counter));
  if (progression::getBool(s, kIsReview, false)) return;
  const bool early = counter < counterShow && engine().clock().nowTicks() <= progression::getInt64(s, kTimerShow, 0);
  if (isTest || !early) startCoroutine(ShowWhenFree());
  // A stored count at the top of int stays there rather than wrapping.
  s.setInt(kCounterShow, (s.hasKey(kCounterShow) ? std::min(counter, INT_MAX - 1) : 1) + 1);
  s.save();
}

bool NReview::AnotherPopupOpen() {
  tc::Engine& e = engine();
  if (tc::GameObject* daily = e.find("Canvas/DailyLogin/Panel"); daily && daily->activeInHierarchy()) return true;
  if (tc::GameObject* canvas = e.find("Canvas"))
    for (tc::GameObject* child : canvas->transform().children())
      if (child->activeInHierarchy() && child->name.ends_with("(Clone)")) return true;
  return false;
}

tc::Task NReview::ShowWhenFree() {
  // The prompt waits its turn behind a popup the scene opened by itself (the daily reward).
  co_await tc::wait::nextFrame();
  while (AnotherPopupOpen()) co_await tc::wait::seconds(0.25f);
  setActive(mainPanel.get(), true);
}

void NReview::RateStar(int StarCount) {
  for (auto& star : startList)
    if (tc::Image* img = star.get()) img->sprite = disableStar;
  for (int k = 0; k < StarCount && k < static_cast<int>(startList.size()); ++k)
    if (tc::Image* img = startList[static_cast<size_t>(k)].get()) img->sprite = activeStar;
  rateCount = StarCount;
  SetSubmit();
}

void NReview::SetSubmit() {
  if (t_submit) t_submit->color = tc::Color::rgba8(20, 163, 210, 255);
  if (submitButton) submitButton->interactable = true;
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
  setActive(mainPanel.get(), false);
}

void NReview::Hide() { setActive(mainPanel.get(), false); }

std::string NReview::MyEscapeURL(const std::string& url) {
  // Form style first (a blank becomes "+"), then every "+" a "%20", as mail programs want.
  static const char* hex = "0123456789ABCDEF";
  std::string form;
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
  // A light button whose label turns blue once there is a rating to send.
  tc::Image* submitBack =
      map_ui::panel(*panel, "Submit", {0, -120, 0}, {300, 100}, "UI/panel", tc::Color::rgba8(255, 255, 255));
  tc::Button* submit = submitBack->gameObject()->addComponent<tc::Button>();
  submit->interactable = false;
  tc::Text* label = ui_build::fitInPill(map_ui::text(*submit->gameObject(), "Label", {0, 4, 0}, {300, 90}, 40,
                                                     tc::Color::rgba8(150, 150, 150), true, "Rate"),
                                        100);
  review->t_submit = label;
  review->submitButton = submit;
  submit->addListener([review] { review->Submit(); });
  tc::Button* later = map_ui::pillButton(*panel, "Later", {0, -225, 0}, {240, 80}, "UI/button_blue", "Not now", 32);
  later->addListener([review] { review->Hide(); });

  review->mainPanel = panel;
  panel->setActive(false);
  return review;
}
