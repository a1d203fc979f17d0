#include "board_prefabs.h"

#include <optional>

#include "configuration.h"
#include "item.h"
#include "node.h"
#include "tc/components.h"

namespace {

constexpr float kCell = 0.96f;

// A sprite at the prefab's own path, optionally fitted to a size in world units.
void addSprite(tc::GameObject& go, const std::string& path, int order, std::optional<tc::Vec2> size = std::nullopt) {
  auto* sr = go.addComponent<tc::SpriteRenderer>();
  sr->sprite = go.engine().resources().sprite(path);
  sr->sortingOrder = order;
  sr->size = size;
}

template <class Layer>
void registerLayer(tc::Engine& e, const std::string& path, int order, std::optional<tc::Vec2> size = std::nullopt) {
  e.resources().registerPrefab(path, [path, order, size](tc::GameObject& go) {
    addSprite(go, path, order, size);
    go.addComponent<Layer>();
  });
}

void registerSprite(tc::Engine& e, const std::string& path, int order, std::optional<tc::Vec2> size = std::nullopt) {
  e.resources().registerPrefab(path, [path, order, size](tc::GameObject& go) { addSprite(go, path, order, size); });
}

// Pieces carry a collider so the pointer finds them.
void registerPiece(tc::Engine& e, const std::string& path) {
  e.resources().registerPrefab(path, [path](tc::GameObject& go) {
    addSprite(go, path, board_sorting::kPiece, tc::Vec2{kCell, kCell});
    go.addComponent<tc::BoxCollider2D>()->size = {kCell, kCell};
    go.addComponent<Item>();
  });
}

}  // namespace

void registerBoardPrefabs(tc::Engine& e) {
  using C = Configuration;
  // A cell is bookkeeping only: no picture, so each frame has fewer components to walk.
  e.resources().registerPrefab(C::NodePrefab(), [](tc::GameObject& go) { go.addComponent<Node>(); });
  for (const std::string& p : {C::LightTilePrefab(), C::DarkTilePrefab(), C::NoneTilePrefab()})
    registerLayer<Tile>(e, p, board_sorting::kTile);
  for (const std::string& p : Tile::AllBorderPaths()) registerSprite(e, p, board_sorting::kBorder);
  for (int n = 1; n <= 3; ++n) registerLayer<Waffle>(e, C::wafflePath(n), board_sorting::kWaffle);
  registerLayer<Cage>(e, C::Lock1(), board_sorting::kCage, tc::Vec2{kCell, kCell});

  for (int t = 1; t < kItemTypeCount; ++t) {
    std::string path = C::PathForItem(static_cast<ITEM_TYPE>(t));
    if (!path.empty()) registerPiece(e, path);
  }

  // The clipping mask of a cell: an empty object; pieces are clipped to the board's rectangle
  // instead (itemGrid::BoardWorldRect).
  e.resources().registerPrefab(C::Mask(), [](tc::GameObject&) {});
  registerSprite(e, C::CollectibleBox(), board_sorting::kExitBox);

  // Target icons and marker pictures.
  for (const std::string& p :
       {C::RocketGeneric(), C::LegoBoxGeneric(), C::ColumnRowBreaker(), C::GenericBombBreaker(), C::GenericXBreaker()})
    registerSprite(e, p, board_sorting::kPiece, tc::Vec2{kCell, kCell});
  registerSprite(e, C::StarGold(), board_sorting::kMarker);

  // Effects.
  std::vector<std::string> effects = {C::RainbowExplosion(), C::RingExplosion(), C::BreakableExplosion(),
                                      C::MineExplosion(),    C::BoosterActive(), C::StarExplode()};
  for (int c = 1; c <= 6; ++c)
    for (const std::string& p : {C::pieceExplosionPath(c), C::bombExplosionPath(c), C::stripedPath(c),
                                 C::stripeAnimationPath(c), C::bigStripeAnimationPath(c)})
      effects.push_back(p);
  for (const std::string& p : effects) registerSprite(e, p, board_sorting::kEffect);
}
