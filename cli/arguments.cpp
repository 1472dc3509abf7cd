#include "cli/arguments.h"

#include "cli/messages.h"

namespace idn::cli {

const std::string_view USAGE =
    "Usage: idnlist encode [-k] [FILE...]\n"
    "       idnlist decode [-k] [FILE...]\n";

const std::string_view HELP =
    "Converts lists of domain names, one per line, between Unicode and ACE form.\n"
    "\n"
    "  encode   Unicode names to ACE form:  münchen.de -> xn--mnchen-3ya.de\n"
    "  decode   ACE names to Unicode form:  xn--mnchen-3ya.de -> münchen.de\n"
    "\n"
    "Reads each FILE, or standard input when there is none or FILE is -, and writes\n"
    "the converted names to standard output in UTF-8, one per line; blank lines are\n"
    "dropped. A file with a byte-order mark is read in UTF-8, UTF-16 or UTF-32;\n"
    "otherwise in the locale's encoding.\n"
    "\n"
    "  -k, --keep-going  convert every other line after a line fails\n"
    "  -h, --help        show this help and exit\n"
    "      --version     show the version and exit\n"
    "\n"
    "Exit status: 0 if every line was converted, 1 if a line failed (it is reported\n"
    "on standard error as FILE:LINE: message), 2 for a usage error or a file that\n"
    "cannot be read or written.\n";

namespace {

struct Command {
  std::string_view name;
  void (*apply)(Options&);
};

constexpr Command COMMANDS[] = {
    {"encode", [](Options& options) { options.direction = Direction::Encode; }},
    {"decode", [](Options& options) { options.direction = Direction::Decode; }},
};

struct Flag {
  std::string_view shortName;  // empty for none
  std::string_view longName;
  void (*apply)(Request&);
};

constexpr Flag FLAGS[] = {
    {"-k", "--keep-going", [](Request& request) { request.options.keepGoing = true; }},
    {"-h", "--help", [](Request& request) { request.action = Request::Action::ShowHelp; }},
    {"", "--version", [](Request& request) { request.action = Request::Action::ShowVersion; }},
};

// "encode or decode", "encode, decode or check", ...
std::string commandNames() {
  std::string names;
  for (std::size_t j = 0; j < std::size(COMMANDS); ++j) {
    if (j > 0) names += j + 1 == std::size(COMMANDS) ? " or " : ", ";
    names += COMMANDS[j].name;
  }
  return names;
}

Request refusal(std::string error) {
  Request request;
  request.action = Request::Action::Refuse;
  request.error = std::move(error);
  return request;
}

}  // namespace

Request ParseArguments(const std::vector<std::string>& arguments) {
  Request request;
  bool haveCommand = false;
  bool optionsEnded = false;
  for (const std::string_view argument : arguments) {
    if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--") {
        optionsEnded = true;
        continue;
      }
      const Flag* flag = nullptr;
      for (const Flag& candidate : FLAGS) {
        if (argument == candidate.longName || argument == candidate.shortName) flag = &candidate;
      }
      if (!flag) return refusal("unknown option '" + QuoteArgument(argument) + "'");
      flag->apply(request);
      // Help and version answer at once, whatever follows them.
      if (request.action != Request::Action::Convert) return request;
    } else if (!haveCommand) {
      const Command* command = nullptr;
      for (const Command& candidate : COMMANDS) {
        if (argument == candidate.name) command = &candidate;
      }
      if (!command) {
        return refusal("unknown command '" + QuoteArgument(argument) + "' (use " + commandNames() +
                       ")");
      }
      command->apply(request.options);
      haveCommand = true;
    } else {
      request.options.files.emplace_back(argument);
    }
  }
  if (!haveCommand) return refusal("missing command");
  if (request.options.files.empty()) request.options.files.emplace_back("-");
  return request;
}

}  // namespace idn::cli
