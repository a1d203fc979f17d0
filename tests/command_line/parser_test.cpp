/*
 * Feeds argument lists to the command line parser and compares the outcome, the exact error text
 * and the values left behind. Options and operands are bound to test variables by reference or by
 * callback, and parse() writes to them while it reads the words from left to right, so they must
 * be declared first and outlive the call. Its result also names the chosen command and the parser
 * whose help and error text apply. Later tests compare the printed help, the log options built on
 * the same parser, and the capture of log lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tc/cli.h"
#include "tc/log.h"

namespace tc::cli {
namespace {

// A program with every kind of option, and what a command line left in it.
struct Sample {
  bool fast = false;
  int verbose = 0;
  int jobs = 1;
  // Starts at a word that is not among the allowed values, so an option never given can be told
  // from "yes" and "no".
  std::string out, token = "unset";
  std::vector<std::string> files;
  Parser p{"sample", "Does sample things."};
  // The parser keeps references to these members and callbacks holding this, so a copied Sample
  // would still write into the first one. Each use makes its own.
  Sample() {
    p.flag("fast", "go fast", fast);
    // The callback runs once for each time the flag is given, so -vv counts 2.
    p.flag({"verbose", 'v'}, "say more", [this] { ++verbose; });
    // Both ends of the range are allowed. The whole word must be a number without a sign, so "4x"
    // and "+4" are refused, as is a number too large to hold.
    p.option({"jobs", 'j'}, "N", "at once", wholeNumber(jobs, 1, 64));
    p.option("out", "DIR", "where", text(out, "a folder"));
    // The value may follow an equals sign or be the next word. Next words that look like options
    // are left alone and "yes" is used; other words are taken as the value, so "--token maybe" is
    // an error and not a file called maybe.
    p.optionalValue("token", {"yes", "no"}, "yes", "ask for it", oneOf({"yes", "no"}, token));
    // A callback accepts a value by returning an empty string; other text is the reason for
    // refusing it.
    p.operand(
        "FILE", "input",
        [this](const std::string& f) {
          files.push_back(f);
          return std::string();
        },
        Count::Any);
  }
};

TEST(CommandLine, TableOfCommandLines) {
  struct Case {
    std::vector<std::string> args;
    Parser::Outcome outcome;
    std::string message;  // the whole error, for errors
  };
  using O = Parser::Outcome;
  // Short options can be joined: in "-vvj 8" the last letter takes the next word as its value, and
  // in "-j8" the rest of the same word. Reading ends at the first word that decides the outcome,
  // so "--bogus --help" is an error, while "--fast --version" reaches the version.
  const std::vector<Case> cases = {
      {{}, O::Run, ""},
      {{"--fast", "--jobs", "4", "a", "b"}, O::Run, ""},
      {{"a", "--jobs=4", "b", "--fast"}, O::Run, ""},  // options and operands in any order
      {{"-vvj", "8"}, O::Run, ""},
      {{"-j8"}, O::Run, ""},
      {{"--", "--fast", "-v"}, O::Run, ""},  // operands that look like options
      {{"-"}, O::Run, ""},                   // standard input as an operand
      {{"--token"}, O::Run, ""},
      {{"--token", "no", "a"}, O::Run, ""},
      {{"--token", "-v"}, O::Run, ""},
      {{"--token=no"}, O::Run, ""},
      {{"--help"}, O::Help, ""},
      {{"-h"}, O::Help, ""},
      {{"--bogus", "--help"}, O::Error, "unknown option '--bogus'"},  // read in order
      {{"--fast", "--version"}, O::Version, ""},
      {{"--version=2"}, O::Error, "option --version takes no value"},
      {{"--bogus=3"}, O::Error, "unknown option '--bogus=3'"},
      {{"-x"}, O::Error, "unknown option '-x'"},
      {{"--fast=yes"}, O::Error, "option --fast takes no value"},
      {{"--jobs"}, O::Error, "option --jobs needs a value"},
      {{"-j"}, O::Error, "option -j needs a value"},
      {{"--out", "--fast"}, O::Error, "option --out needs a value"},  // a forgotten value
      {{"--out="}, O::Error, "option --out needs a folder"},
      {{"--jobs", "0"}, O::Error, "option --jobs needs a whole number from 1 to 64, not '0'"},
      {{"--jobs", "4x"}, O::Error, "option --jobs needs a whole number from 1 to 64, not '4x'"},
      {{"--jobs", "+4"}, O::Error, "option --jobs needs a whole number from 1 to 64, not '+4'"},
      {{"--jobs", "99999999999999999999"},
       O::Error,
       "option --jobs needs a whole number from 1 to 64, not '99999999999999999999'"},
      {{"--token=maybe"}, O::Error, "option --token takes yes or no, not 'maybe'"},
      {{"--token", "maybe"}, O::Error, "option --token takes yes or no, not 'maybe'"},
  };
  for (const Case& c : cases) {
    // The cases have no names, so the joined arguments identify a failing one.
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE("args: " + line);
    // Counters and file lists add up over calls, so every row needs a fresh Sample.
    Sample s;
    const Parser::Result r = s.p.parse(c.args);
    EXPECT_EQ(r.outcome, c.outcome) << r.message;
    EXPECT_EQ(r.message, c.message);
  }
}

TEST(CommandLine, ValuesLandWhereTheyBelong) {
  Sample s;
  // The double dash ends the options: "-b" and "--out" after it become files, though --out would
  // otherwise demand a value.
  ASSERT_EQ(s.p.parse({"a", "-vv", "--jobs=4", "--token", "no", "--", "-b", "--out"}).outcome, Parser::Outcome::Run);
  EXPECT_EQ(s.verbose, 2);
  EXPECT_EQ(s.jobs, 4);
  EXPECT_EQ(s.token, "no");
  EXPECT_EQ(s.files, (std::vector<std::string>{"a", "-b", "--out"}));

  // Here --token is followed by --jobs and falls back to "yes", and "2" goes to --jobs, which
  // leaves "a" as the one file.
  Sample bare;
  ASSERT_EQ(bare.p.parse({"--token", "--jobs", "2", "a", "--jobs", "3"}).outcome, Parser::Outcome::Run);
  EXPECT_EQ(bare.token, "yes");  // followed by an option: no value given
  EXPECT_EQ(bare.files, std::vector<std::string>{"a"});
  EXPECT_EQ(bare.jobs, 3);  // the last one given wins
}

TEST(CommandLine, OperandsAreCounted) {
  struct Case {
    Count count;
    std::vector<std::string> args;
    std::string message;
  };
  // Too few operands are reported by the operand's name, too many by the first word left over.
  // With Count::One, "a" is taken and 'b' is the one complained about.
  const std::vector<Case> cases = {
      {Count::One, {"a"}, ""},
      {Count::One, {}, "missing DIR"},
      {Count::One, {"a", "b"}, "unexpected argument 'b'"},
      {Count::Optional, {}, ""},
      {Count::Optional, {"a", "b"}, "unexpected argument 'b'"},
      {Count::OneOrMore, {}, "missing DIR"},
      {Count::OneOrMore, {"a", "b", "c"}, ""},
      {Count::Any, {}, ""},
  };
  for (const Case& c : cases) {
    Parser p("sample", "Does sample things.");
    std::string dir;
    p.operand(
        "DIR", "a folder",
        [&dir](const std::string& v) {
          dir = v;
          return v == "bad" ? std::string("needs a good folder") : std::string();
        },
        c.count);
    EXPECT_EQ(p.parse(c.args).message, c.message) << static_cast<int>(c.count) << " " << c.args.size();
  }
  Parser p("sample", "Does sample things.");
  std::string dir;
  // A refusal is wrapped by the parser: the operand's name goes before the returned text and the
  // refused word after it.
  p.operand("DIR", "a folder", [](const std::string&) { return std::string("needs a good folder"); });
  EXPECT_EQ(p.parse({"bad"}).message, "DIR needs a good folder, not 'bad'");
}

TEST(CommandLine, CommandsTakeTheirOwnArgumentsAndTheProgramsOptions) {
  Parser p("tool", "Does tool things.");
  int verbose = 0;
  // Declared on the program and not on a command, so it is understood both before and after the
  // command word.
  p.flag({"verbose", 'v'}, "say more", [&verbose] { ++verbose; });
  std::vector<std::string> files;
  // command() returns the new command's own parser, so operands and options can be added to it in
  // a chain or, as for generate below, through a reference.
  p.command("check", "check files")
      .operand(
          "FILE", "a file",
          [&files](const std::string& f) {
            files.push_back(f);
            return std::string();
          },
          Count::OneOrMore);
  bool fresh = false;
  std::string dir;
  Parser& gen = p.command("generate", "write files");
  gen.operand("DIR", "a folder", text(dir, "a folder"));
  gen.flag("fresh", "start over", fresh);

  // One -v comes before the command and one between its files; both reach the same counter, and
  // neither ends up among the files.
  Parser::Result r = p.parse({"-v", "check", "a", "-v", "b"});
  ASSERT_EQ(r.outcome, Parser::Outcome::Run) << r.message;
  EXPECT_EQ(r.command, "check");
  EXPECT_EQ(p.chosenCommand(), "check");
  EXPECT_EQ(verbose, 2);
  EXPECT_EQ(files, (std::vector<std::string>{"a", "b"}));

  // The option --fresh belongs to generate, so check does not know it.
  EXPECT_EQ(p.parse({"check", "--fresh", "a"}).message, "unknown option '--fresh'");
  EXPECT_EQ(p.parse({"generate"}).message, "missing DIR");
  EXPECT_EQ(p.parse({}).message, "missing COMMAND");
  EXPECT_EQ(p.parse({"remove"}).message, "unknown command 'remove'");
  // Asking for help wins over the missing DIR, which would be an error without it.
  r = p.parse({"generate", "--help"});
  EXPECT_EQ(r.outcome, Parser::Outcome::Help);
  // The result points to the parser of the command, through which the next lines read the help, so
  // the test stops if it is null.
  ASSERT_NE(r.parser, nullptr);
  const std::string help = r.parser->help();
  // rfind with position 0 finds the text only at the very start. The summary given as "write
  // files" is printed as a sentence, with a capital and a full stop.
  EXPECT_EQ(help.rfind("Usage: tool generate [OPTION]... DIR\nWrite files.\n", 0), 0u) << help;
  EXPECT_NE(help.find("      --fresh "), std::string::npos) << help;
  // The program's own options are listed in the help of its commands too.
  EXPECT_NE(help.find("  -v, --verbose "), std::string::npos) << help;
  EXPECT_EQ(r.parser->errorText("missing DIR"),
            "tool: missing DIR\nTry 'tool generate --help' for more information.\n");
  const std::string top = p.help();
  // The left column is padded to its widest entry: "check FILE..." has 13 characters and "generate
  // DIR" 12, so the latter gets one space more.
  EXPECT_NE(top.find("Commands:\n  check FILE...  check files\n  generate DIR   write files\n"), std::string::npos)
      << top;
}

// The help is what help2man reads for the manual pages: a usage line, the summary, then
// options in two columns, a long left part pushing its help to the next line.
TEST(CommandLine, HelpListsEveryOptionInTwoColumns) {
  Sample s;
  s.p.option("a-rather-long-option-name", "VALUE", "long", [](const std::string&) { return std::string(); });
  s.p.note("Files:\n  somewhere");
  // Help texts start after 24 characters: "--token [yes|no]" takes 16 after an indent of 6, plus
  // two spaces. The long name does not fit, so its help moves to the next line at the same column.
  // Options appear in the order they were added, with help and version last, and the note follows
  // unchanged.
  EXPECT_EQ(s.p.help(),
            "Usage: sample [OPTION]... [FILE]...\n"
            "Does sample things.\n"
            "\n"
            "Operands:\n"
            "  FILE  input\n"
            "\n"
            "Options:\n"
            "      --fast            go fast\n"
            "  -v, --verbose         say more\n"
            "  -j, --jobs N          at once\n"
            "      --out DIR         where\n"
            "      --token [yes|no]  ask for it\n"
            "      --a-rather-long-option-name VALUE\n"
            "                        long\n"
            "  -h, --help            show this help and exit\n"
            "      --version         print the version and exit\n"
            "\n"
            "Files:\n"
            "  somewhere\n");
  EXPECT_EQ(s.p.versionText(), std::string("sample ") + version() + "\n");
}

TEST(CommandLine, LogOptionsSetTheLevelInTheOrderGiven) {
  struct Case {
    std::vector<std::string> args;
    LogLevel level;
    std::string message;
  };
  // Each -v moves one step towards more detail from the level reached so far, and stops at debug.
  // So "--log-level error -v" gives warning, while "-vv --log-level warning" drops both steps, as
  // the named level comes later. A refused name leaves the level as it was.
  const std::vector<Case> cases = {
      {{}, LogLevel::Warning, ""},
      {{"-v"}, LogLevel::Info, ""},
      {{"-vv"}, LogLevel::Debug, ""},
      {{"-v", "-v", "-v"}, LogLevel::Debug, ""},
      {{"--verbose"}, LogLevel::Info, ""},
      {{"--log-level", "error"}, LogLevel::Error, ""},
      {{"--log-level=debug"}, LogLevel::Debug, ""},
      {{"--log-level", "error", "-v"}, LogLevel::Warning, ""},
      {{"-vv", "--log-level", "warning"}, LogLevel::Warning, ""},
      {{"--log-level", "loud"},
       LogLevel::Warning,
       "option --log-level takes error, warning, info or debug, not 'loud'"},
  };
  for (const Case& c : cases) {
    Parser p("sample", "Does sample things.");
    // The value held before parsing is the default and the point from which -v counts.
    LogLevel level = LogLevel::Warning;
    addLogOptions(p, level);
    EXPECT_EQ(p.parse(c.args).message, c.message);
    EXPECT_EQ(level, c.level) << logLevelName(level);
  }
}

// Every line reaches a test's sink, whatever standard error is set to show.
TEST(CommandLine, ACapturedLogSeesEveryLevel) {
  // The threshold is shared by the whole process, so it is kept here and put back below for the
  // tests that follow.
  const LogLevel before = logThreshold();
  setLogThreshold(LogLevel::Error);
  {
    // The inner block ends the capture before the threshold is restored.
    LogCapture log;
    logDebug("a debug line");
    logLine("an info line");
    logWarning("a warning");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"a debug line", "an info line", "a warning"}));
  }
  setLogThreshold(before);
  // Each level's name must lead back to the same level; a shortened name such as "warn" gives no
  // level at all.
  for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
    EXPECT_EQ(logLevelNamed(logLevelName(l)), l);
  EXPECT_EQ(logLevelNamed("warn"), std::nullopt);
}

}  // namespace
}  // namespace tc::cli
