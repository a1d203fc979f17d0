// tumblecrate-artgen OUTDIR [--sheet FILE [--sheet-prefix PATH]] [--board-preview FILE]
// tumblecrate-artgen --icons DIR
// Draws the placeholder art for every sprite resource into OUTDIR.

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ad_art.h"
#include "art_writer.h"
#include "avatar_art.h"
#include "background_art.h"
#include "blocker_art.h"
#include "board_art.h"
#include "board_preview.h"
#include "contact_sheet.h"
#include "daily_art.h"
#include "effect_art.h"
#include "icon_art.h"
#include "piece_art.h"
#include "shell_art.h"
#include "side_art.h"
#include "toy_art.h"
#include "ui_art.h"

namespace {
int usage() {
  std::fprintf(stderr,
               "usage: tumblecrate-artgen OUTDIR [--sheet FILE [--sheet-prefix PATH]] [--board-preview FILE]\n"
               "       tumblecrate-artgen --icons DIR\n");
  return 2;
}
}  // namespace

namespace {
int run(int argc, char** argv);
}

int main(int argc, char** argv) {
  int status = run(argc, argv);
  // Drop the font caches so leak checkers see a clean exit.
  cairo_debug_reset_static_data();
  FcFini();
  return status;
}

namespace {
int run(int argc, char** argv) {
  std::string outDir;
  std::string sheet;
  std::string sheetPrefix;
  std::string preview;
  if (argc == 3 && std::string(argv[1]) == "--icons") {
    std::vector<std::string> errors;
    bool ok = artgen::IconArt::writeAll(argv[2], "tumblecrate", errors);
    for (const std::string& e : errors) std::fprintf(stderr, "tumblecrate-artgen: %s\n", e.c_str());
    return ok ? 0 : 1;
  }
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k];
    if (arg == "--sheet" && k + 1 < argc) {
      sheet = argv[++k];
    } else if (arg == "--board-preview" && k + 1 < argc) {
      preview = argv[++k];
    } else if (arg == "--sheet-prefix" && k + 1 < argc) {
      sheetPrefix = argv[++k];
    } else if ((!arg.empty() && arg[0] == '-') || !outDir.empty()) {
      return usage();
    } else {
      outDir = arg;
    }
  }
  if (outDir.empty()) return usage();

  // Each family draws on its own thread; the manifest keeps this order.
  using Family = std::function<void(artgen::ArtWriter&)>;
  std::vector<Family> families = {
      artgen::PieceArt::writeAll,  artgen::BlockerArt::writeAll,    artgen::ToyArt::writeAll,
      artgen::BoardArt::writeAll,  artgen::EffectArt::writeEffects, artgen::UiArt::writeAll,
      artgen::AvatarArt::writeAll, artgen::DailyArt::writeAll,      artgen::ShellArt::writeAll,
      artgen::AdArt::writeAll,     artgen::SideArt::writeAll,
  };
  for (int colour = 1; colour <= 6; ++colour) {
    families.push_back([colour](artgen::ArtWriter& w) { artgen::EffectArt::writeStripes(w, colour); });
  }
  for (int k = 1; k <= artgen::BackgroundArt::kCount; ++k)
    families.push_back([k](artgen::ArtWriter& w) { artgen::BackgroundArt::write(w, k); });
  std::vector<artgen::ArtWriter> parts(families.size(), artgen::ArtWriter(outDir));
  std::vector<std::thread> threads;
  for (size_t k = 0; k < families.size(); ++k) threads.emplace_back(std::cref(families[k]), std::ref(parts[k]));
  for (std::thread& t : threads) t.join();
  artgen::ArtWriter out(outDir);
  for (const artgen::ArtWriter& part : parts) out.append(part);
  out.finish();

  // One bad folder fails every file; the first few lines say why.
  const auto& errors = out.errors();
  for (size_t k = 0; k < errors.size() && k < 5; ++k)
    std::fprintf(stderr, "tumblecrate-artgen: %s\n", errors[k].c_str());
  if (errors.size() > 5) std::fprintf(stderr, "tumblecrate-artgen: … and %zu more errors\n", errors.size() - 5);
  if (!out.ok()) return 1;
  if (!sheet.empty() && !artgen::ContactSheet::write(out, sheet, sheetPrefix)) {
    std::fprintf(stderr, "tumblecrate-artgen: cannot write sheet %s\n", sheet.c_str());
    return 1;
  }
  if (!preview.empty() && !artgen::BoardPreview::write(out, preview)) {
    std::fprintf(stderr, "tumblecrate-artgen: cannot write board preview %s\n", preview.c_str());
    return 1;
  }
  std::fprintf(stderr, "tumblecrate-artgen: %zu images in %s\n", out.entries().size(), outDir.c_str());
  return 0;
}
}  // namespace
