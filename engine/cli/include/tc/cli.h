#pragma once
// The command line of every program, so they all behave alike:
//   --name VALUE or --name=VALUE; short switches, bundled too (-vv); "--" ends the options, so an
//   operand may start with a dash; options and operands in any order; commands with their own
//   options (tumblecrate-leveltool check FILE...).
//   --help and --version print to standard output and end with status 0.
//   A usage error prints, on standard error,
//     PROGRAM: MESSAGE
//     Try 'PROGRAM --help' for more information.
//   and ends with status 2. A program that fails at its work ends with status 1.
// Depends on nothing, so the server and the art tools link it as the game does.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tc::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The project's version, as --version prints it.
const char* version();

// Takes an option's or operand's value. Returns "" when taken, else what the value should have
// been, written after the option's name: "needs a whole number from 1 to 256" makes the error
// "option --threads needs a whole number from 1 to 256, not 'x'".
using Take = std::function<std::string(const std::string& value)>;

// Common values.
Take text(std::string& out, std::string what = "a value");  // any non-empty text
Take wholeNumber(int& out, int min, int max);
Take wholeNumber(int64_t& out, int64_t min, int64_t max);
Take wholeNumber(uint64_t& out, uint64_t min, uint64_t max);
Take oneOf(std::vector<std::string> words, std::string& out);  // "takes best or worst"
Take windowSize(int& w, int& h);                               // "450x800"
// "a,b,c": each part taken in turn; the first refusal is the answer.
Take commaList(Take each);

struct Name {
  Name(const char* longName) : longName(longName) {}  // so that "name" reads as --name
  Name(const char* longName, char shortName) : longName(longName), shortName(shortName) {}
  std::string longName;  // without the dashes; may be empty for a short-only switch
  char shortName = 0;
};

// How many of an operand a command line holds.
enum class Count { One, Optional, OneOrMore, Any };

class Parser {
 public:
  // summary: one line saying what the program does, printed under the usage line.
  Parser(std::string program, std::string summary);
  ~Parser();
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // A paragraph printed after the options (examples, files, defaults).
  Parser& note(std::string text);

  // A switch: set() runs each time it is given (so -vv counts twice).
  Parser& flag(Name name, std::string help, std::function<void()> set);
  Parser& flag(Name name, std::string help, bool& target);
  // An option with a value.
  Parser& option(Name name, std::string valueName, std::string help, Take take);
  // An option whose value, one of `words`, may be left out: "--require-token",
  // "--require-token no", "--require-token=yes". A following argument that is not an option is
  // its value (so a program with operands should not use it). Without a value, take() gets `bare`.
  Parser& optionalValue(Name name, std::vector<std::string> words, std::string bare, std::string help, Take take);
  // Operands, in the order declared. An optional operand may only be followed by optional ones;
  // a repeated one takes every operand left and must be the last.
  Parser& operand(std::string valueName, std::string help, Take take, Count count = Count::One);
  // A command: the first operand names it and the arguments after it are the command's. The
  // options declared here stay valid after the command name.
  Parser& command(std::string name, std::string summary);

  enum class Outcome { Run, Help, Version, Error };
  struct Result {
    Outcome outcome = Outcome::Run;
    std::string message;             // for Error
    const Parser* parser = nullptr;  // the command the arguments chose (or this parser)
    std::string command;             // its name; "" when no command was given
  };
  // The arguments after the program's name. Stops at --help, --version or the first error.
  Result parse(const std::vector<std::string>& args);

  std::string help() const;
  std::string versionText() const;  // "PROGRAM VERSION\n"
  // "PROGRAM: MESSAGE\nTry 'PROGRAM --help' for more information.\n"
  std::string errorText(std::string_view message) const;

  // parse() for main(): prints the help, the version or the error. Returns the status to end
  // with, or nothing when the program should run; then command() names the chosen command.
  std::optional<int> run(int argc, char** argv);
  const std::string& chosenCommand() const { return chosen_; }
  // A check made after parsing (two options that do not go together): prints it as a usage
  // error and returns kExitUsage.
  int usageError(std::string_view message) const;

  const std::string& program() const { return program_; }

 private:
  struct Opt;
  struct Operand;
  const Opt* findLong(std::string_view name) const;
  const Opt* findShort(char c) const;
  std::string fullName() const;  // "tumblecrate-leveltool check"
  std::string usageLine() const;

  std::string program_, summary_;
  std::vector<std::string> notes_;
  std::vector<std::unique_ptr<Opt>> options_;
  std::vector<std::unique_ptr<Operand>> operands_;
  std::vector<std::unique_ptr<Parser>> commands_;
  Parser* parent_ = nullptr;
  std::string chosen_;
};

}  // namespace tc::cli
