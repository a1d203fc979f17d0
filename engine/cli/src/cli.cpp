/*
 * Declares, parses and documents a command line. Declaring calls fill a tree of parsers, one child
 * per command, with options and operands that carry callbacks; parse() walks the arguments once,
 * left to right, and hands values to those callbacks as it meets them. Targets written before an
 * error or --help therefore keep their new values. Callbacks hold references to the caller's
 * variables, which must outlive the parsing. run() wraps parse() for main() and prints from the
 * parser that the arguments chose, so help and errors fit the command in use.
 */
#include "tc/cli.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#ifndef TC_VERSION
// Fallback for a build that does not define TC_VERSION: --version then prints "0".
#define TC_VERSION "0"
#endif

namespace tc::cli {

const char* version() { return TC_VERSION; }

// One declared option. An empty valueName marks a switch, which uses set; otherwise take receives
// the value. The unused callback stays empty, and calling an empty std::function throws, so
// parse() must test valueName before choosing one.
struct Parser::Opt {
  Name name;
  std::string valueName;  // "" for a switch
  std::string help;
  std::function<void()> set;
  Take take;
  bool optionalValue = false;
  std::vector<std::string> words;
  // Handed to take when an optionalValue option comes without a value.
  std::string bare;
  // Marks --help and --version, which have neither callback: parse() answers them itself, and
  // help() lists them last.
  bool builtIn = false;
};

struct Parser::Operand {
  std::string valueName, help;
  Take take;
  Count count;
};

namespace {

// Builds the handler behind the wholeNumber overloads and windowSize. The target is written only
// after each check has passed, so a refused value leaves it as it was.
template <typename T>
Take numberTake(T& out, T min, T max) {
  return [&out, min, max](const std::string& v) -> std::string {
    // An upper bound equal to the type's own limit tells the user nothing, so min 1 with the
    // largest int reads "of at least 1". With min 0 the full range is printed.
    std::string need = max == std::numeric_limits<T>::max() && min > 0
                           ? "needs a whole number of at least " + std::to_string(min)
                           : "needs a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    // Digits only, with a minus sign where negative numbers are allowed: "+3", " 3" and "3x" are refused.
    if (v.empty() || (v[0] == '-' && min >= 0)) return need;
    T parsed{};
    // from_chars reports overflow through ec, so "99999999999" for an int is refused rather than
    // wrapped. It also stops quietly at the first character that does not fit, hence the test that
    // end reached the end of the text.
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
    if (ec != std::errc() || end != v.data() + v.size() || parsed < min || parsed > max) return need;
    out = parsed;
    return "";
  };
}

// Joins words for a message: {"a", "b", "c"} gives "a, b or c", two words give "a or b", and one
// stands alone.
std::string listWords(const std::vector<std::string>& words) {
  std::string s;
  for (size_t k = 0; k < words.size(); ++k) {
    if (k > 0) s += k + 1 == words.size() ? " or " : ", ";
    s += words[k];
  }
  return s;
}

std::string optionLabel(const Name& n) {
  return n.longName.empty() ? std::string("-") + n.shortName : "--" + n.longName;
}

}  // namespace

Take text(std::string& out, std::string what) {
  return [&out, what = std::move(what)](const std::string& v) -> std::string {
    if (v.empty()) return "needs " + what;
    out = v;
    return "";
  };
}

Take wholeNumber(int& out, int min, int max) { return numberTake<int>(out, min, max); }
Take wholeNumber(int64_t& out, int64_t min, int64_t max) { return numberTake<int64_t>(out, min, max); }
Take wholeNumber(uint64_t& out, uint64_t min, uint64_t max) { return numberTake<uint64_t>(out, min, max); }

Take oneOf(std::vector<std::string> words, std::string& out) {
  return [words = std::move(words), &out](const std::string& v) -> std::string {
    if (std::find(words.begin(), words.end(), v) == words.end()) return "takes " + listWords(words);
    out = v;
    return "";
  };
}

Take windowSize(int& w, int& h) {
  return [&w, &h](const std::string& v) -> std::string {
    std::string need = "needs WIDTHxHEIGHT in points, each 100 to 16384, such as 1280x720";
    const size_t x = v.find_first_of("xX");
    if (x == std::string::npos) return need;
    // Both halves go to locals first, so a good width with a bad height changes neither target.
    // "450x800" splits at index 3 into 450 and 800; "450x800x2" is refused because "800x2" is not
    // a number.
    int a = 0, b = 0;
    if (!numberTake<int>(a, 100, 16384)(v.substr(0, x)).empty() ||
        !numberTake<int>(b, 100, 16384)(v.substr(x + 1)).empty())
      return need;
    w = a;
    h = b;
    return "";
  };
}

// Parts accepted before a refusal have already been taken: with "1,x" the handler has stored 1
// when x is refused. Empty parts reach the handler too, so "a," asks it about "a" and then about
// "".
Take commaList(Take each) {
  return [each = std::move(each)](const std::string& v) -> std::string {
    for (size_t start = 0;;) {
      const size_t comma = v.find(',', start);
      const std::string part = v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (std::string why = each(part); !why.empty()) return why + ", joined by commas";
      if (comma == std::string::npos) return "";
      start = comma + 1;
    }
  };
}

// Puts --help and --version in first and keeps them as the last two entries of options_. The
// declaring methods rely on this when they insert at end() - 2.
Parser::Parser(std::string program, std::string summary) : program_(std::move(program)), summary_(std::move(summary)) {
  auto help = std::make_unique<Opt>(Opt{Name("help", 'h'), "", "show this help and exit", {}, {}});
  help->builtIn = true;
  options_.push_back(std::move(help));
  auto ver = std::make_unique<Opt>(Opt{Name("version"), "", "print the version and exit", {}, {}});
  ver->builtIn = true;
  options_.push_back(std::move(ver));
}

// Defined here because Opt and Operand are incomplete types in the header, and unique_ptr needs
// the complete type to delete them.
Parser::~Parser() = default;

Parser& Parser::note(std::string text) {
  notes_.push_back(std::move(text));
  return *this;
}

Parser& Parser::flag(Name name, std::string help, std::function<void()> set) {
  // Declared before the built-ins so the help lists a program's own switches first.
  options_.insert(options_.end() - 2,
                  std::make_unique<Opt>(Opt{std::move(name), "", std::move(help), std::move(set), {}}));
  return *this;
}

Parser& Parser::flag(Name name, std::string help, bool& target) {
  return flag(std::move(name), std::move(help), [&target] { target = true; });
}

// valueName must not be empty, or parse() would treat the option as a switch and call its empty
// set.
Parser& Parser::option(Name name, std::string valueName, std::string help, Take take) {
  options_.insert(
      options_.end() - 2,
      std::make_unique<Opt>(Opt{std::move(name), std::move(valueName), std::move(help), {}, std::move(take)}));
  return *this;
}

Parser& Parser::optionalValue(Name name, std::vector<std::string> words, std::string bare, std::string help,
                              Take take) {
  // Shown in the help as "[yes|no]". The brackets also keep valueName from being empty, so the
  // option is never mistaken for a switch.
  std::string shown = "[";
  for (size_t k = 0; k < words.size(); ++k) shown += (k ? "|" : "") + words[k];
  auto o = std::make_unique<Opt>(Opt{std::move(name), shown + "]", std::move(help), {}, std::move(take)});
  o->optionalValue = true;
  o->words = std::move(words);
  o->bare = std::move(bare);
  options_.insert(options_.end() - 2, std::move(o));
  return *this;
}

Parser& Parser::operand(std::string valueName, std::string help, Take take, Count count) {
  operands_.push_back(
      std::make_unique<Operand>(Operand{std::move(valueName), std::move(help), std::move(take), count}));
  return *this;
}

// Returns the child, not this parser, so calls chained after it declare the command's own options
// and operands. The child sits on the heap, so the reference stays valid as more commands are
// added; its parent_ pointer relies on the parent staying in place, which the deleted copy
// operations ensure.
Parser& Parser::command(std::string name, std::string summary) {
  auto child = std::make_unique<Parser>(std::move(name), std::move(summary));
  child->parent_ = this;
  commands_.push_back(std::move(child));
  return *commands_.back();
}

// Searches this parser before its parents, so a command's option hides a program option of the
// same name. Short-only switches are skipped, because "--=x" leaves an empty name that would
// otherwise match them.
const Parser::Opt* Parser::findLong(std::string_view name) const {
  for (const Parser* p = this; p; p = p->parent_)
    for (const auto& o : p->options_)
      if (!o->name.longName.empty() && o->name.longName == name) return o.get();
  return nullptr;
}

// Within one parser the built-ins come last, so a declared switch that uses 'h' wins over the
// short form of --help.
const Parser::Opt* Parser::findShort(char c) const {
  for (const Parser* p = this; p; p = p->parent_)
    for (const auto& o : p->options_)
      if (o->name.shortName == c) return o.get();
  return nullptr;
}

std::string Parser::fullName() const { return parent_ ? parent_->fullName() + " " + program_ : program_; }

// Handles one argument per pass, with i also stepping over a separate value. Each error returns at
// once. Missing operands can only be judged after the loop, when it is known that nothing more
// follows.
Parser::Result Parser::parse(const std::vector<std::string>& args) {
  Result r;
  r.parser = this;
  auto fail = [&r](std::string message) {
    r.outcome = Outcome::Error;
    r.message = std::move(message);
    return r;
  };
  // What a value handler said, as the whole message.
  auto refused = [](const Opt& o, const std::string& why, const std::string& value) {
    // An empty value is not quoted back: "--name=" with a text() handler gives "option --name
    // needs a value".
    return "option " + optionLabel(o.name) + " " + why + (value.empty() ? "" : ", not '" + value + "'");
  };
  size_t nextOperand = 0;
  size_t given = 0;  // operands given to the current operand slot
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnd && arg == "--") {
      optionsEnd = true;
      continue;
    }
    if (!optionsEnd && arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      std::string name = arg.substr(2);
      // Kept optional to tell "--name=", an empty value, from "--name", no value. The split is at
      // the first '=', so "--filter=a=b" carries "a=b".
      std::optional<std::string> inlineValue;
      if (auto eq = name.find('='); eq != std::string::npos) {
        inlineValue = name.substr(eq + 1);
        name.resize(eq);
      }
      const Opt* o = findLong(name);
      if (!o) return fail("unknown option '" + arg + "'");
      // Must come before the switch test below, since a built-in also has an empty valueName but
      // no set to call. Arguments after it are not examined.
      if (o->builtIn) {
        if (inlineValue) return fail("option --" + name + " takes no value");
        r.outcome = name == "help" ? Outcome::Help : Outcome::Version;
        return r;
      }
      if (o->valueName.empty()) {
        if (inlineValue) return fail("option --" + name + " takes no value");
        o->set();
        continue;
      }
      std::string value;
      if (inlineValue) {
        value = *inlineValue;
      } else if (o->optionalValue) {
        // The next argument is its value unless it is another option.
        const bool next = i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-';
        value = next ? args[++i] : o->bare;
      } else if (i + 1 < args.size() && args[i + 1].compare(0, 2, "--") != 0) {
        // "--data-dir --headless" is a forgotten value, not a folder called "--headless".
        value = args[++i];
      } else {
        return fail("option --" + name + " needs a value");
      }
      if (std::string why = o->take(value); !why.empty()) return fail(refused(*o, why, value));
      continue;
    }
    if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
      // Walks a bundle letter by letter: "-vvo3" runs v twice, then gives "3" to o if o takes a
      // value.
      for (size_t k = 1; k < arg.size(); ++k) {
        const Opt* o = findShort(arg[k]);
        if (!o) return fail(std::string("unknown option '-") + arg[k] + "'");
        if (o->builtIn) {
          r.outcome = o->name.longName == "help" ? Outcome::Help : Outcome::Version;
          return r;
        }
        if (o->valueName.empty()) {
          o->set();
          continue;
        }
        // "-oFILE" or "-o FILE".
        std::string value = arg.substr(k + 1);
        if (value.empty()) {
          if (i + 1 >= args.size()) return fail(std::string("option -") + arg[k] + " needs a value");
          value = args[++i];
        }
        if (std::string why = o->take(value); !why.empty()) return fail(refused(*o, why, value));
        // The rest of the argument was the value, so no letters are left to read as switches.
        break;
      }
      continue;
    }
    // An operand.
    if (!commands_.empty()) {
      for (auto& c : commands_) {
        if (c->program_ != arg) continue;
        // Recorded before the child parses, so that usageError() can later find the command.
        chosen_ = arg;
        // The child parses the rest on its own, with its own operand count, and finds this
        // parser's options through parent_. Its result already names the child as parser, which
        // makes "check --help" print the command's page.
        Result sub = c->parse(std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end()));
        sub.command = arg;
        return sub;
      }
      return fail("unknown command '" + arg + "'");
    }
    if (nextOperand >= operands_.size()) return fail("unexpected argument '" + arg + "'");
    Operand& op = *operands_[nextOperand];
    if (std::string why = op.take(arg); !why.empty()) return fail(op.valueName + " " + why + ", not '" + arg + "'");
    ++given;
    // Only single operands move on to the next slot. A repeated one stays current and takes what
    // is left, with given recording that it got at least one.
    if (op.count == Count::One || op.count == Count::Optional) {
      ++nextOperand;
      given = 0;
    }
  }
  if (!commands_.empty()) return fail("missing COMMAND");
  // Checks the slots not yet passed. With FILE (One) and OUT (OneOrMore), the argument "a" leaves
  // nextOperand at 1 and given at 0, so the error is "missing OUT"; a second argument makes given
  // 1 and satisfies it.
  for (size_t k = nextOperand; k < operands_.size(); ++k) {
    const Operand& op = *operands_[k];
    const bool some = k == nextOperand && given > 0;
    if ((op.count == Count::One || op.count == Count::OneOrMore) && !some) return fail("missing " + op.valueName);
  }
  return r;
}

std::string Parser::usageLine() const {
  std::string line = "Usage: " + fullName() + " [OPTION]...";
  if (!commands_.empty()) return line + " COMMAND [ARG]...";
  for (const auto& op : operands_) {
    switch (op->count) {
      case Count::One:
        line += " " + op->valueName;
        break;
      case Count::Optional:
        line += " [" + op->valueName + "]";
        break;
      case Count::OneOrMore:
        line += " " + op->valueName + "...";
        break;
      case Count::Any:
        line += " [" + op->valueName + "]...";
        break;
    }
  }
  return line;
}

namespace {

// Two columns: the left part and its help, the help starting on the next line when the left
// part is too long to leave room.
void addRows(std::string& out, const std::vector<std::pair<std::string, std::string>>& rows) {
  constexpr size_t kMaxColumn = 32;
  size_t column = 0;
  for (const auto& [left, help] : rows)
    if (left.size() + 4 <= kMaxColumn) column = std::max(column, left.size() + 4);
  if (column == 0) column = kMaxColumn;
  for (const auto& [left, help] : rows) {
    std::string line = "  " + left;
    // This test also guards the subtraction in the other branch, whose unsigned result would wrap
    // if the line were longer than the column.
    if (line.size() + 2 > column) {
      out += line + "\n" + std::string(column, ' ');
    } else {
      out += line + std::string(column - line.size(), ' ');
    }
    // A help text of several lines keeps its column.
    for (size_t at = 0, nl; at < help.size(); at = nl + 1) {
      nl = help.find('\n', at);
      if (nl == std::string::npos) nl = help.size();
      if (at > 0) out += std::string(column, ' ');
      out += help.substr(at, nl - at) + "\n";
    }
  }
}

}  // namespace

std::string Parser::help() const {
  std::string summary = summary_;
  // A command's summary is a phrase in the program's list; on its own page, a sentence.
  if (!summary.empty() && summary[0] >= 'a' && summary[0] <= 'z')
    summary[0] = static_cast<char>(summary[0] - 'a' + 'A');
  if (!summary.empty() && summary.back() != '.' && summary.back() != '\n') summary += '.';
  std::string out = usageLine() + "\n" + summary + "\n";
  if (!operands_.empty()) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& op : operands_) rows.emplace_back(op->valueName, op->help);
    out += "\nOperands:\n";
    addRows(out, rows);
  }
  if (!commands_.empty()) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& c : commands_) {
      std::string left = c->program_;
      for (const auto& op : c->operands_) {
        const bool optional = op->count == Count::Optional || op->count == Count::Any;
        const bool many = op->count == Count::OneOrMore || op->count == Count::Any;
        left += " " + (optional ? "[" + op->valueName + "]" : op->valueName) + (many ? "..." : "");
      }
      rows.emplace_back(left, c->summary_);
    }
    out += "\nCommands:\n";
    addRows(out, rows);
  }
  std::vector<std::pair<std::string, std::string>> rows;
  auto addOption = [&rows](const Opt& o) {
    // A missing short name is replaced by spaces of the same width, so long names line up under
    // "-h, --help".
    std::string left = o.name.shortName ? std::string("-") + o.name.shortName : "  ";
    if (!o.name.longName.empty()) left += (o.name.shortName ? ", --" : "  --") + o.name.longName;
    if (!o.valueName.empty()) left += " " + o.valueName;
    rows.emplace_back(left, o.help);
  };
  // A command's own options, then those of the program that hold after the command name, then
  // --help and --version.
  for (const Parser* p = this; p; p = p->parent_)
    for (const auto& o : p->options_)
      if (!o->builtIn) addOption(*o);
  // Built-ins come from this parser alone; taking them from the parents as well would list --help
  // once per level.
  for (const auto& o : options_)
    if (o->builtIn) addOption(*o);
  out += "\nOptions:\n";
  addRows(out, rows);
  if (!commands_.empty()) out += "\nRun '" + fullName() + " COMMAND --help' for what a command takes.\n";
  // Ends each note with a newline unless it brings its own, so the blank lines between notes stay
  // even.
  for (const auto& n : notes_) out += "\n" + n + (n.empty() || n.back() != '\n' ? "\n" : "");
  return out;
}

// Commands share the program's version, so the name printed is the root's.
std::string Parser::versionText() const {
  const Parser* root = this;
  while (root->parent_) root = root->parent_;
  return root->program_ + " " + version() + "\n";
}

// The prefix is the program alone, but the hint holds the full name: an error in check starts
// "tumblecrate-leveltool:" and suggests 'tumblecrate-leveltool check --help'.
std::string Parser::errorText(std::string_view message) const {
  const Parser* root = this;
  while (root->parent_) root = root->parent_;
  return root->program_ + ": " + std::string(message) + "\nTry '" + fullName() + " --help' for more information.\n";
}

std::optional<int> Parser::run(int argc, char** argv) {
  std::vector<std::string> args;
  for (int k = 1; k < argc; ++k) args.emplace_back(argv[k]);
  // r.parser points to this object or one of its children, so it stays valid while the result is
  // used below.
  const Result r = parse(args);
  switch (r.outcome) {
    case Outcome::Run:
      return std::nullopt;
    case Outcome::Help:
      std::fputs(r.parser->help().c_str(), stdout);
      return kExitOk;
    case Outcome::Version:
      std::fputs(versionText().c_str(), stdout);
      return kExitOk;
    case Outcome::Error:
      std::fputs(r.parser->errorText(r.message).c_str(), stderr);
      return kExitUsage;
  }
  // The cases above all return; this gives the function a result on the path after the switch too.
  return kExitUsage;
}

int Parser::usageError(std::string_view message) const {
  // Without a chosen command, chosen_ is empty and the error comes from this parser; otherwise the
  // matching child words it, so the hint leads to that command's help.
  const Parser* p = this;
  for (const auto& c : commands_)
    if (c->program_ == chosen_) p = c.get();
  std::fputs(p->errorText(message).c_str(), stderr);
  return kExitUsage;
}

}  // namespace tc::cli
