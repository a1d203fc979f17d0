// The leaderboard server's replies as the game reads them and builds rows from them: a world or
// friends list (one "name;avatar;score;id" per line), the player's rank line, and a level's top
// list (JSON). The first byte picks which; the rest is the reply.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "leaderboard_rows.h"
#include "leaderboard_screens.h"
#include "n_leader_board.h"
#include "n_leader_board_top_panel.h"
#include "tc/engine.h"
#include "tc/log.h"
#include "tc/ui.h"

namespace {

struct Screens {
  std::unique_ptr<tc::Engine> engine;
  NLeaderBoard* board = nullptr;
  NLeaderBoardTopPanel* top = nullptr;
};

Screens& screens() {
  static Screens s = [] {
    Screens made;
    tc::EngineConfig cfg;
    cfg.resourceRoots = {TC_SOURCE_DIR "/resources"};
    made.engine = std::make_unique<tc::Engine>(std::move(cfg));
    tc::Engine& e = *made.engine;
    leaderboard::registerPrefabs(e);
    tc::GameObject* canvas = e.createObject("Canvas");
    canvas->addComponent<tc::Canvas>();
    tc::GameObject* popup = e.instantiate(NPopupLeaderBoard::resourcePath, canvas);
    e.frame(1.0f / 60);
    made.board = popup ? popup->getComponentInChildren<NLeaderBoard>(true) : nullptr;
    tc::GameObject* panel = e.createObject("TopPanel", canvas);
    made.top = panel->addComponent<NLeaderBoardTopPanel>();
    tc::GameObject* content = e.createObject("Content", panel);
    content->addComponent<tc::UIRect>();
    made.top->contentScroll = content;
    if (!made.board || !made.board->globalContent || !made.board->friendContent) std::abort();
    return made;
  }();
  return s;
}

void clear(tc::Engine& e, std::vector<tc::Ref<tc::GameObject>>& rows) {
  for (auto& r : rows)
    if (r) e.destroy(r.get());
  rows.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tc::LogCapture quiet;
  quiet.clear();
  if (size == 0) return 0;
  Screens& s = screens();
  const std::string reply(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      clear(*s.engine, s.board->globalList);
      const auto rows = leaderboard::parseListReply(reply);
      s.board->CreateGlobal(reply);
      if (s.board->globalList.size() != rows.size()) std::abort();  // one row per listed player
      break;
    }
    case 1:
      clear(*s.engine, s.board->friendList);
      s.board->CreateFriend(reply);
      break;
    case 2:
      if (auto p = leaderboard::parseRankReply(reply)) {
        clear(*s.engine, s.board->globalList);
        // As the world tab adds the player's own row after the list.
        s.board->makeRow(*s.board->globalContent, s.board->globalList, p->rank, p->name, p->score, p->avatar, true);
      }
      break;
    default:
      s.top->GetLevelTopScore(reply);
      break;
  }
  s.engine->frame(1.0f / 60);  // the rows start, and the cleared ones go
  return 0;
}
