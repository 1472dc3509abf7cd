#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/record_formats.h"
#include "core/list_options.h"
#include "idna/name_rules.h"

namespace idn::cli {

// What a conversion run does, as the arguments ask.
struct Options {
  enum class Work { Convert, CheckLookalikes, Unique };
  Work work = Work::Convert;
  Direction direction = Direction::Encode;
  NameRules rules = NameRules::Plain;
  bool keepGoing = false;
  InPlaceOfFailure inPlaceOfFailure = InPlaceOfFailure::ModeDefault;  // when keepGoing
  Display display = Display::Decoded;
  bool verbose = false;
  std::string watchFile;                   // check --watch=FILE; empty for none
  std::shared_ptr<const WatchList> watch = nullptr;  // read from watchFile by main
  LineHolds lines = LineHolds::OneName;
  ZoneOutput zoneOutput = ZoneOutput::Utf8;
  OutputFormat format = OutputFormat::Text;
  FieldChoice field;  // with --field
  std::vector<std::string> files;  // "-" is standard input; never empty once parsed
};

// What the arguments ask for. Parsing prints nothing and changes no process state: main acts.
struct Request {
  enum class Action { Convert, ShowHelp, ShowVersion, Refuse };
  Action action = Action::Convert;
  Options options;
  std::string error;  // why the arguments are refused, for Action::Refuse
  // Options weighed against the others once all are read.
  bool zoneAsked = false;       // --zone
  bool fieldAsked = false;      // --field
  int tablesAsked = 0;          // --csv and --tsv
  bool separatorAsked = false;  // --separator
  bool displayAsked = false;    // --display, for decode alone
  bool switchAsked = false;     // a switch of the rules, which needs a standard profile
};

// The table ParseArguments reads the arguments by, and the shell completions are written from.
struct Command {
  std::string_view name;
  std::string_view summary;  // a line for a completion menu
  void (*apply)(Options&);
};

struct Flag {
  std::string_view shortName;  // empty for none
  std::string_view longName;
  std::string_view summary;
  // What the flag takes, as "--format=FORMAT" or "--format FORMAT"; empty for a flag that takes
  // nothing. `choices` lists the values it takes, if they are few.
  std::string_view valueName;
  std::span<const std::string_view> choices;
  // Gets the value, or nothing; refuses a bad value by making `request` a refusal.
  void (*apply)(Request& request, std::string_view value);
};

extern const std::span<const Command> COMMANDS;
extern const std::span<const Flag> FLAGS;

// `arguments` are those after the program's name.
Request ParseArguments(const std::vector<std::string>& arguments);

// The usage lines, shown after a refusal and at the head of the help.
extern const std::string_view USAGE;
// What follows the usage lines for --help.
extern const std::string_view HELP;

}  // namespace idn::cli
