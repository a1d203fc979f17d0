#include "art_writer.h"

#include <fstream>
#include <set>
#include <system_error>

namespace artgen {

namespace {
constexpr const char* kManifest = "art-manifest.txt";
}

ArtWriter::ArtWriter(std::filesystem::path root) : root_(std::move(root)) {}

std::filesystem::path ArtWriter::fileFor(const std::string& resourcePath) const {
  return root_ / (resourcePath + ".png");
}

void ArtWriter::write(const std::string& resourcePath, const Canvas& canvas, bool frame) {
  std::filesystem::path file = fileFor(resourcePath);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // Another thread may have made the same folder a moment earlier.
  if (ec && std::filesystem::is_directory(file.parent_path())) ec.clear();
  if (ec) {
    errors_.push_back("cannot create " + file.parent_path().string() + ": " + ec.message());
    return;
  }
  // Write beside the target and rename, so a reader never sees half a PNG.
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  if (!canvas.writePng(tmp)) {
    errors_.push_back("cannot write " + file.string());
    std::filesystem::remove(tmp, ec);
    return;
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    errors_.push_back("cannot write " + file.string() + ": " + ec.message());
    return;
  }
  entries_.push_back({resourcePath, frame});
}

void ArtWriter::append(const ArtWriter& other) {
  entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
  errors_.insert(errors_.end(), other.errors_.begin(), other.errors_.end());
}

void ArtWriter::finish() {
  // After a failed write the old manifest and files stay as they were, so a
  // good image from an earlier run is never removed for a bad one.
  if (!ok()) return;
  std::set<std::string> written;
  for (const Entry& e : entries_) written.insert(e.path);

  std::ifstream previous(root_ / kManifest);
  std::string line;
  std::error_code ec;
  while (std::getline(previous, line)) {
    if (line.empty() || written.count(line) != 0) continue;
    // Only plain relative paths from our own manifest are ever removed.
    std::filesystem::path rel(line);
    if (rel.is_absolute() || line.find("..") != std::string::npos) continue;
    std::filesystem::remove(fileFor(line), ec);
  }
  previous.close();

  std::ofstream out(root_ / kManifest, std::ios::trunc);
  for (const Entry& e : entries_) out << e.path << '\n';
  out.close();
  if (!out) errors_.push_back("cannot write " + (root_ / kManifest).string());
}

}  // namespace artgen
