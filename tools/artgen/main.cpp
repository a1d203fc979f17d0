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
#include "canvas.h"
#include "contact_sheet.h"
#include "daily_art.h"
#include "effect_art.h"
#include "icon_art.h"
#include "piece_art.h"
#include "shell_art.h"
#include "side_art.h"
#include "tc/cli.h"
#include "toy_art.h"
#include "ui_art.h"

namespace {
// Holds all the work apart from main, so that its canvases, writers and threads are gone before
// main clears cairo's static data, which must not happen while cairo objects are alive.
int run(int argc, char** argv);
}

int main(int argc, char** argv) {
  int status = run(argc, argv);
  // Drop the font caches so leak checkers see a clean exit.
  cairo_debug_reset_static_data();
  // Comes after the cairo reset, because cairo's font caches hold fontconfig objects until then.
  FcFini();
  return status;
}

namespace {
int run(int argc, char** argv) {
  std::string outDir;
  std::string sheet;
  std::string sheetPrefix;
  std::string preview;
  std::string icons;
  tc::cli::Parser cli("tumblecrate-artgen", "Draws the placeholder art for every sprite resource into OUTDIR.");
  // Optional for the parser only because --icons works without it; the check further down demands
  // it in every other case.
  cli.operand("OUTDIR", "the generated resources folder", tc::cli::text(outDir, "a folder"), tc::cli::Count::Optional);
  cli.option("sheet", "FILE", "also write a contact sheet of every picture", tc::cli::text(sheet, "a file name"));
  cli.option("sheet-prefix", "PATH", "with --sheet: only the pictures under this resource path",
             tc::cli::text(sheetPrefix, "a resource path"));
  cli.option("board-preview", "FILE", "also write a sample board", tc::cli::text(preview, "a file name"));
  cli.option("icons", "DIR", "instead: write the application icon into DIR in the icon theme's layout",
             tc::cli::text(icons, "a folder"));
  // A set value means the run ends here with that status. It is returned, not passed to exit(), so
  // main still does its cleanup.
  if (auto exit = cli.run(argc, argv)) return *exit;
  if (!icons.empty()) {
    if (!outDir.empty() || !sheet.empty() || !preview.empty()) return cli.usageError("--icons writes only the icons");
    std::vector<std::string> errors;
    bool ok = artgen::IconArt::writeAll(icons, "tumblecrate", errors);
    for (const std::string& e : errors) std::fprintf(stderr, "tumblecrate-artgen: %s\n", e.c_str());
    return ok ? 0 : 1;
  }
  if (outDir.empty()) return cli.usageError("missing OUTDIR");
  if (!sheetPrefix.empty() && sheet.empty()) return cli.usageError("--sheet-prefix needs --sheet");

  // Each family draws on its own thread; the manifest keeps this order.
  using Family = std::function<void(artgen::ArtWriter&)>;
  std::vector<Family> families = {
      artgen::PieceArt::writeAll,
      artgen::BlockerArt::writeAll,
      artgen::ToyArt::writeAll,
      artgen::BoardArt::writeAll,
      artgen::EffectArt::writeEffects,
      artgen::UiArt::writeAll,
      artgen::AvatarArt::writeAll,
      artgen::DailyArt::writeAll,
      artgen::ShellArt::writeAll,
      artgen::AdArt::writeAll,
      artgen::SideArt::writeAll,
      // The window's icon, which the game reads as a picture like any other.
      [](artgen::ArtWriter& w) {
        artgen::Canvas icon(128, 128);
        artgen::IconArt::draw(icon.cr(), 128);
        w.write("Icon/tumblecrate", icon);
      },
  };
  // The colour is captured by value because the function runs later on a thread, when the loop
  // variable no longer exists.
  for (int colour = 1; colour <= 6; ++colour) {
    families.push_back([colour](artgen::ArtWriter& w) { artgen::EffectArt::writeStripes(w, colour); });
  }
  for (int k = 1; k <= artgen::BackgroundArt::kCount; ++k)
    families.push_back([k](artgen::ArtWriter& w) { artgen::BackgroundArt::write(w, k); });
  // One writer per family, so no two threads write to the same one and no lock is needed here.
  // Both vectors have their full size before the first thread starts; growing either later would
  // break the references the threads hold.
  std::vector<artgen::ArtWriter> parts(families.size(), artgen::ArtWriter(outDir));
  std::vector<std::thread> threads;
  for (size_t k = 0; k < families.size(); ++k) threads.emplace_back(std::cref(families[k]), std::ref(parts[k]));
  // Every thread must be done before the parts are read. Merging then goes by index, so the result
  // does not depend on which family finishes first.
  for (std::thread& t : threads) t.join();
  artgen::ArtWriter out(outDir);
  for (const artgen::ArtWriter& part : parts) out.append(part);
  // Called once, after the last append, so that it covers the merged set and not a single family.
  out.finish();

  // One bad folder fails every file; the first few lines say why.
  const auto& errors = out.errors();
  for (size_t k = 0; k < errors.size() && k < 5; ++k)
    std::fprintf(stderr, "tumblecrate-artgen: %s\n", errors[k].c_str());
  // With 12 errors, five are printed and this line reports 7 more; with exactly five it stays
  // silent.
  if (errors.size() > 5) std::fprintf(stderr, "tumblecrate-artgen: … and %zu more errors\n", errors.size() - 5);
  // The sheet and the preview are built from the written images, so neither is tried after a
  // failed write.
  if (!out.ok()) return 1;
  // An empty name means the option was not given, and the && then skips the call.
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
