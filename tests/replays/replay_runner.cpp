// Plays stored driver scripts through the real program and compares the record of the game
// (every answer, every log line, the exit code) with the record checked in beside the script.
//
//   tumblecrate-replay --game PATH [--source DIR] [--build DIR] [--update] SCRIPT.jsonl...
//
// A script is JSON lines for `tumblecrate --headless --driver`; lines starting with '#' are
// comments, and "# args: ..." adds command-line options (a seed). The program runs in the
// script's folder, so level files are named relative to it, with a data folder of its own.
// The source and build folders, where a log line names them, are written as $SOURCE and $BUILD,
// so a record is the same in every checkout.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tc/cli.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

constexpr size_t kLineWidth = 140;

// One value per line once its compact form is too wide, so a changed cell or target is one
// line of the diff rather than one changed 10 000-character line.
void writeValue(std::ostream& out, const ordered_json& v, size_t indent) {
  std::string compact = v.dump();
  if (!v.is_structured() || v.empty() || indent + compact.size() <= kLineWidth) {
    out << compact;
    return;
  }
  const std::string pad(indent + 2, ' ');
  out << (v.is_object() ? "{\n" : "[\n");
  size_t n = 0;
  for (auto it = v.begin(); it != v.end(); ++it, ++n) {
    out << pad;
    if (v.is_object()) out << ordered_json(it.key()).dump() << ": ";
    writeValue(out, *it, indent + 2);
    out << (n + 1 < v.size() ? ",\n" : "\n");
  }
  out << std::string(indent, ' ') << (v.is_object() ? "}" : "]");
}

struct Script {
  std::vector<std::string> commands;
  std::vector<std::string> args;
};

bool readScript(const fs::path& path, Script& script, std::string& why) {
  std::ifstream in(path);
  if (!in) {
    why = "can not read " + path.string();
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("# args:", 0) == 0) {
      std::istringstream words(line.substr(7));
      for (std::string w; words >> w;) script.args.push_back(w);
    } else if (!line.empty() && line[0] != '#' && line.find_first_not_of(" \t\r") != std::string::npos) {
      script.commands.push_back(line);
    }
  }
  return true;
}

// Every occurrence of `from` in `text` replaced by `to`.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program with the commands on standard input and both output streams in one file:
// the game is single-threaded and flushes each answer, so the file holds log lines and answers
// in the order they happened.
int runGame(const fs::path& game, const Script& script, const fs::path& workDir, const fs::path& scratch,
            std::string& output) {
  const fs::path input = scratch / "commands.jsonl", captured = scratch / "output.txt", data = scratch / "data";
  {
    std::ofstream in(input);
    for (auto& c : script.commands) in << c << '\n';
  }
  fs::create_directories(data);
  // Every line the game logs is part of the record, the debug lines too.
  std::vector<std::string> argv = {game.string(), "--headless", "--driver",   "--log-level",
                                   "debug",       "--data-dir", data.string()};
  argv.insert(argv.end(), script.args.begin(), script.args.end());
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int in = open(input.c_str(), O_RDONLY);
    int out = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || chdir(workDir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> cargs;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    execv(cargs[0], cargs.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  output = readFile(captured);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

// The record: each command, the log lines it caused and its answer, then the exit code.
std::string makeRecord(const std::string& name, const Script& script, std::string output, int exitCode,
                       const std::vector<std::pair<std::string, std::string>>& folders) {
  for (auto& [folder, placeholder] : folders) replaceAll(output, folder, placeholder);
  std::ostringstream r;
  r << "# The record of " << name << ".jsonl; scripts/update-replays.sh writes it anew.\n";
  if (!script.args.empty()) {
    r << "# args:";
    for (auto& a : script.args) r << ' ' << a;
    r << '\n';
  }
  std::istringstream lines(output);
  size_t next = 0;
  for (std::string line; std::getline(lines, line);) {
    ordered_json answer = ordered_json::parse(line, nullptr, false);
    if (line.empty() || line[0] != '{' || answer.is_discarded()) {
      r << "! " << line << '\n';
      continue;
    }
    r << "> " << (next < script.commands.size() ? script.commands[next] : "(no command)") << '\n';
    ++next;
    writeValue(r, answer, 0);
    r << '\n';
  }
  for (; next < script.commands.size(); ++next) r << "> " << script.commands[next] << "\n(no answer)\n";
  r << "exit " << exitCode << '\n';
  return r.str();
}

void showDiff(const fs::path& expected, const fs::path& actual) {
  std::cout.flush();
  pid_t pid = fork();
  if (pid == 0) {
    execlp("diff", "diff", "-u", expected.c_str(), actual.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
}

int run(int argc, char** argv) {
  std::string gameArg, sourceArg, buildArg;
  bool update = false;
  std::vector<fs::path> scripts;
  tc::cli::Parser cli("tumblecrate-replay",
                      "Plays recorded driver scripts through the game and compares each record with its own.");
  cli.operand(
      "SCRIPT", "a driver script (NAME.jsonl, its record NAME.expected beside it)",
      [&scripts](const std::string& s) {
        scripts.emplace_back(s);
        return std::string();
      },
      tc::cli::Count::OneOrMore);
  cli.option("game", "PATH", "the game program (required)", tc::cli::text(gameArg, "a program"));
  cli.option("source", "DIR", "the source folder, written as $SOURCE in the records",
             tc::cli::text(sourceArg, "a folder"));
  cli.option("build", "DIR", "the build folder, written as $BUILD in the records", tc::cli::text(buildArg, "a folder"));
  cli.flag("update", "write the records anew instead of comparing", update);
  if (auto exit = cli.run(argc, argv)) return *exit;
  if (gameArg.empty()) return cli.usageError("missing --game");
  fs::path game = gameArg;
  const fs::path source = sourceArg, build = buildArg;
  game = fs::absolute(game);
  // The build folder usually sits inside the source folder, so it is replaced first.
  std::vector<std::pair<std::string, std::string>> folders;
  for (auto [dir, placeholder] : {std::pair{build, "$BUILD"}, std::pair{source, "$SOURCE"}})
    if (!dir.empty()) folders.emplace_back(fs::weakly_canonical(fs::absolute(dir)).string(), placeholder);

  char tmpl[] = "/tmp/tumblecrate-replay-XXXXXX";
  if (!mkdtemp(tmpl)) {
    std::perror("tumblecrate-replay: mkdtemp");
    return 1;
  }
  const fs::path scratchRoot = tmpl;
  int failed = 0;
  for (const fs::path& scriptPath : scripts) {
    const fs::path path = fs::absolute(scriptPath);
    const std::string name = path.stem().string();
    Script script;
    std::string why;
    if (!readScript(path, script, why)) {
      std::cout << name << ": " << why << '\n';
      ++failed;
      continue;
    }
    const fs::path scratch = scratchRoot / name;
    fs::create_directories(scratch);
    std::string output;
    int rc = runGame(game, script, path.parent_path(), scratch, output);
    if (rc < 0) {
      std::cout << name << ": could not run " << game << '\n';
      ++failed;
      continue;
    }
    const std::string record = makeRecord(name, script, output, rc, folders);
    fs::path expected = path;
    expected.replace_extension(".expected");
    if (update) {
      std::ofstream(expected, std::ios::binary) << record;
      std::cout << name << ": wrote " << expected.filename().string() << '\n';
      continue;
    }
    if (!fs::exists(expected)) {
      std::cout << name << ": no " << expected.filename().string() << " yet (scripts/update-replays.sh writes it)\n";
      ++failed;
      continue;
    }
    if (readFile(expected) == record) {
      std::cout << name << ": the same game\n";
      continue;
    }
    const fs::path actual = scratch / (name + ".actual");
    std::ofstream(actual, std::ios::binary) << record;
    std::cout << name << ": the game played differently from its record (- recorded, + now):\n";
    showDiff(expected, actual);
    std::cout << "If the change is meant, accept it with scripts/update-replays.sh and review the diff.\n";
    ++failed;
  }
  std::error_code ec;
  if (failed)
    std::cout << "The records of this run are in " << scratchRoot.string() << '\n';
  else
    fs::remove_all(scratchRoot, ec);
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {  // a folder or file the runner could not make or read
    std::cerr << "tumblecrate-replay: " << e.what() << '\n';
    return 1;
  }
}
