/*
 * Takes popups through their whole life on a bare canvas: opened from a prefab, grown in, closed,
 * and removed together with the dimming layer that sits just below them. PopupScene registers two
 * small prefabs so that no real art is needed, and the tests move the clock to points inside and
 * after the animations. The last test holds the name lookup and the animation query against a
 * plain search of the scene after each change of state.
 */
#include "popup.h"

#include <gtest/gtest.h>

#include "screens_fixture.h"

namespace {

struct PopupScene : ScreensScene {
  PopupOpener* opener = nullptr;
  PopupScene() {
    // This prefab has no Popup component, yet the tests find one on the opened instance, so
    // opening has to supply it with its default colour. The shop prefab below brings its own
    // component and colour.
    e.resources().registerPrefab("Prefabs/Test/LosePopup", [](tc::GameObject& root) {
      root.addComponent<tc::UIRect>()->size = {500, 400};
      root.addComponent<tc::Image>();
    });
    e.resources().registerPrefab("Prefabs/Test/ShopPopup", [](tc::GameObject& root) {
      root.addComponent<tc::UIRect>()->size = {400, 300};
      root.addComponent<Popup>()->backgroundColor = tc::Color(0.2f, 0.1f, 0.1f, 0.5f);
    });
    opener = addPopupOpener(*e.createObject("Openers"), "Prefabs/Test/LosePopup");
  }
  // Gives null when the popup has no dimming layer, so a test can assert on the result before
  // using it.
  tc::Image* dim(Popup* p) { return p->m_background ? p->m_background->getComponent<tc::Image>() : nullptr; }
};

TEST(Popup, OpensUnderTheCanvasAboveItsDimmingLayerAndGrowsIn) {
  PopupScene s;
  s.step(0.05f);
  tc::GameObject* go = s.opener->OpenPopup();
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name, "LosePopup(Clone)");
  EXPECT_EQ(go->transform().parentObject(), s.canvas);
  // No frame has run since OpenPopup, so the popup must already start at scale zero; otherwise it
  // would flash at full size before growing.
  EXPECT_EQ(go->transform().localScale(), tc::Vec3::zero());
  Popup* p = findOpenPopup(s.e, "LosePopup(Clone)");
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->m_background);
  EXPECT_EQ(p->m_background->name, "PopupBackground");
  // Later siblings are drawn over earlier ones, so a layer directly before the popup dims
  // everything beneath without covering the popup itself.
  EXPECT_EQ(p->m_background->transform().siblingIndex() + 1, go->transform().siblingIndex());
  tc::Image* dim = s.dim(p);
  ASSERT_NE(dim, nullptr);
  ASSERT_TRUE(dim->sprite);
  // The sprite carries the popup's colour; the image colour only fades it in.
  const auto& px = dim->sprite->texture->pixels();
  EXPECT_EQ(px[0], 10);
  // The alpha byte is 0.6 x 255 = 153. With the image colour fading from 0 to 1, the finished
  // layer is 0.6 opaque.
  EXPECT_EQ(px[3], static_cast<uint8_t>(0.6f * 255));
  EXPECT_FLOAT_EQ(dim->color.a, 0);
  EXPECT_EQ(p->animationState(), "Opening");

  s.step(0.2f);
  EXPECT_GT(dim->color.a, 0.3f);
  EXPECT_LT(dim->color.a, 0.7f);
  s.step(0.3f);
  EXPECT_FLOAT_EQ(dim->color.a, 1);
  EXPECT_NEAR(go->transform().localScale().x, 1, 1e-4);
  EXPECT_EQ(p->animationState(), "Open");
  EXPECT_EQ(dim->rect().size.x, s.canvas->getComponent<tc::UIRect>()->size.x);
}

TEST(Popup, ClosingFadesTheLayerAndRemovesBothHalfASecondLater) {
  PopupScene s;
  tc::GameObject* go = s.opener->OpenPopup();
  s.step(0.6f);
  Popup* p = go->getComponent<Popup>();
  // A Ref turns false once its object is destroyed, which is how the removal is observed below.
  // The raw pointer p must not be used after that.
  tc::Ref<tc::GameObject> popup = go, bg = p->m_background;
  EXPECT_TRUE(closePopup(s.e, "LosePopup(Clone)"));
  EXPECT_EQ(p->animationState(), "Close");
  // Already closing: not found as open, and a second close is a no-op.
  EXPECT_EQ(findOpenPopup(s.e, "LosePopup(Clone)"), nullptr);
  EXPECT_FALSE(closePopup(s.e, "LosePopup(Clone)"));
  s.step(0.25f);
  // At 0.25 s the layer is fully transparent and the popup nearly shrunk away, but both objects
  // still exist; 0.25 + 0.3 = 0.55 s then passes the removal time.
  ASSERT_TRUE(bg);
  EXPECT_FLOAT_EQ(bg->getComponent<tc::Image>()->color.a, 0);
  EXPECT_LT(popup->transform().localScale().x, 0.05f);
  s.step(0.3f);
  EXPECT_FALSE(popup);
  EXPECT_FALSE(bg);
}

TEST(Popup, ClosedWhileStillOpeningIsRemovedWithoutTheCloseAnimation) {
  PopupScene s;
  tc::GameObject* go = s.opener->OpenPopup();
  s.step(0.1f);
  tc::Ref<tc::GameObject> popup = go;
  // At 0.1 s the popup is still growing in. Close must be accepted in that state too, and the
  // popup must be gone 0.55 s later.
  go->getComponent<Popup>()->Close();
  s.step(0.55f);
  EXPECT_FALSE(popup);
  EXPECT_TRUE(s.e.findObjectsOfType<Popup>().empty());
}

TEST(Popup, TwoOpenPopupsEachDimWhatLiesBelowThem) {
  PopupScene s;
  tc::GameObject* lose = s.opener->OpenPopup();
  auto* shopOpener = addPopupOpener(*s.e.createObject("ShopOpener"), "Prefabs/Test/ShopPopup");
  tc::GameObject* shop = shopOpener->OpenPopup();
  s.step(0.5f);
  // Canvas order: lose layer, lose popup, shop layer, shop popup.
  auto& kids = s.canvas->transform().children();
  ASSERT_EQ(kids.size(), 4u);
  EXPECT_EQ(kids[1], lose);
  EXPECT_EQ(kids[2]->name, "PopupBackground");
  EXPECT_EQ(kids[3], shop);
  // The shop prefab's red of 0.2 gives 0.2 x 255 = 51, where the default colour gives 10, so this
  // layer was painted from its own popup.
  EXPECT_EQ(shop->getComponent<Popup>()->m_background->getComponent<tc::Image>()->sprite->texture->pixels()[0], 51);
  // Closing the top one leaves the other open.
  shop->getComponent<Popup>()->Close();
  s.step(0.6f);
  EXPECT_NE(findOpenPopup(s.e, "LosePopup(Clone)"), nullptr);
  // What remains is the first popup and its layer; the closed popup took its own layer with it.
  EXPECT_EQ(s.canvas->transform().childCount(), 2);
}

TEST(Popup, UnknownResourceOpensNothing) {
  PopupScene s;
  s.opener->popupPrefab = "Prefabs/Test/Missing";
  EXPECT_EQ(s.opener->OpenPopup(), nullptr);
  // A failed opening must not leave a dimming layer behind on the canvas.
  EXPECT_EQ(s.canvas->transform().childCount(), 0);
}

}  // namespace

namespace {
// What the lookups answered when they searched every component of the scene.
Popup* searchedOpenPopup(tc::Engine& e, const std::string& name) {
  // The reference answer is the first match in the engine's order. Hidden popups drop out because
  // the engine's search leaves out inactive objects; closing and dying ones are skipped by the
  // condition.
  for (Popup* p : e.findObjectsOfType<Popup>())
    if (p->gameObject()->name == name && !p->closing() && !p->gameObject()->isDestroying()) return p;
  return nullptr;
}
}  // namespace

TEST(Popup, TheLookupsAnswerAsASearchOfTheSceneThroughOpeningHidingClosingAndAnotherEngine) {
  PopupScene s;
  PopupScene other;  // its popups are never this engine's
  other.opener->OpenPopup();
  const std::string lose = "LosePopup(Clone)";
  // Checks both engines at every stage, so a lookup that mixed up the popups of two engines would
  // show here.
  auto same = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(findOpenPopup(s.e, lose), searchedOpenPopup(s.e, lose));
    EXPECT_EQ(findOpenPopup(other.e, lose), searchedOpenPopup(other.e, lose));
    bool animating = false;
    // A popup counts as animating in any state but "Open", so closing counts as well as opening.
    // One already marked for destruction does not count.
    for (Popup* p : s.e.findObjectsOfType<Popup>())
      animating = animating || (!p->gameObject()->isDestroying() && p->animationState() != "Open");
    EXPECT_EQ(anyPopupAnimating(s.e), animating);
  };
  same("none open");
  EXPECT_EQ(findOpenPopup(s.e, lose), nullptr);
  tc::GameObject* first = s.opener->OpenPopup();
  // Two instances with the same name make the order matter: the lookup has to prefer the older
  // one.
  tc::GameObject* second = s.opener->OpenPopup();
  same("two opening");
  EXPECT_TRUE(anyPopupAnimating(s.e));
  EXPECT_EQ(findOpenPopup(s.e, lose), first->getComponent<Popup>()) << "the first made comes first";
  s.step(0.5f);
  same("both open");
  EXPECT_FALSE(anyPopupAnimating(s.e));
  first->setActive(false);
  same("the first hidden");
  EXPECT_EQ(findOpenPopup(s.e, lose), second->getComponent<Popup>());
  second->getComponent<Popup>()->Close();
  same("the second closing");
  EXPECT_EQ(findOpenPopup(s.e, lose), nullptr);
  s.step(1.0f);
  same("the second removed");
  first->setActive(true);
  same("the first shown again");
  EXPECT_EQ(findOpenPopup(s.e, lose), first->getComponent<Popup>());
  // Destruction is deferred: the object lingers until a later frame, but the lookups must stop
  // reporting it at once.
  s.e.destroy(first);
  same("the first destroyed this frame");
  s.step(0.05f);
  same("the first gone");
  EXPECT_EQ(findOpenPopup(s.e, lose), nullptr);
  // The other engine was never stepped, so its popup is still opening; an opening popup is found
  // as open.
  EXPECT_NE(findOpenPopup(other.e, lose), nullptr);
}
