/*
 * Turns the command line into one Request: what to do, the options to do it with, or the reason
 * for refusing. ParseArguments first reads the arguments in order, looking each up in
 * COMMAND_TABLE or FLAG_TABLE and letting the entry's function change the request. Only then does
 * it check how the options go together, so a conflict is found whichever option came first.
 * Options that later checks must know were given, and not merely left at a default, leave a mark
 * such as zoneAsked or switchAsked. The first fault found ends the work.
 */
#include "cli/arguments.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "cli/messages.h"

namespace idn::cli {

namespace {

// encode and decode set only the direction, check and unique only the work. The checks in
// ParseArguments therefore test both members where an option is for decode alone.
constexpr Command COMMAND_TABLE[] = {
    {"encode", "Unicode names to ACE form",
     [](Options& options) { options.direction = Direction::Encode; }},
    {"decode", "ACE names to Unicode form",
     [](Options& options) { options.direction = Direction::Decode; }},
    {"check", "warn of names that could pass for others",
     [](Options& options) { options.work = Options::Work::CheckLookalikes; }},
    {"unique", "each name once, the same in either form or case",
     [](Options& options) { options.work = Options::Work::Unique; }},
};

// Same order as FORMAT_VALUES in applyFormat, which pairs the two by index.
constexpr std::string_view FORMATS[] = {"text", "tsv", "csv", "jsonl"};

// Marks the request and returns to the caller; parsing stops because ParseArguments looks at the
// action after each option it applies.
void refuse(Request& request, std::string error) {
  request.action = Request::Action::Refuse;
  request.error = std::move(error);
}

// "text, tsv, csv or jsonl"
std::string listed(std::span<const std::string_view> words) {
  std::string list;
  for (std::size_t j = 0; j < words.size(); ++j) {
    // With four words, j = 1 and 2 put ", " before the word and j = 3 puts " or ". Two words give
    // "all or safe", and one word stands alone.
    if (j > 0) list += j + 1 == words.size() ? " or " : ", ";
    list += words[j];
  }
  return list;
}

// Paired by index with PROFILE_VALUES below: a new name needs its value at the same place there,
// or the loop would read past the end or pick the wrong profile.
constexpr std::string_view PROFILES[] = {"plain", "lookup", "registration", "transitional",
                                         "whatwg"};

void applyProfile(Request& request, std::string_view value) {
  constexpr Profile PROFILE_VALUES[] = {Profile::Plain, Profile::Lookup, Profile::Registration,
                                        Profile::Transitional, Profile::Whatwg};
  for (std::size_t j = 0; j < std::size(PROFILES); ++j) {
    if (value == PROFILES[j]) {
      // Only the profile member changes, so rules switched off earlier on the line are not reset
      // here.
      request.options.rules.profile = PROFILE_VALUES[j];
      return;
    }
  }
  refuse(request, "unknown profile '" + QuoteArgument(value) + "' (use " + listed(PROFILES) + ")");
}

constexpr std::string_view ON_ERROR[] = {"stop", "keep", "empty", "skip"};

void applyOnError(Request& request, std::string_view value) {
  constexpr InPlaceOfFailure IN_PLACE[] = {InPlaceOfFailure::ModeDefault,
                                           InPlaceOfFailure::Unchanged,
                                           InPlaceOfFailure::EmptyLine, InPlaceOfFailure::Nothing};
  for (std::size_t j = 0; j < std::size(ON_ERROR); ++j) {
    if (value == ON_ERROR[j]) {
      // "stop" must remain first: index 0 is the one choice that does not go on past a failure.
      // Both members are set each time, so of several --on-error and -k options the last one
      // decides.
      request.options.keepGoing = j > 0;
      request.options.inPlaceOfFailure = IN_PLACE[j];
      return;
    }
  }
  refuse(request, "unknown --on-error value '" + QuoteArgument(value) + "' (use " +
                      listed(ON_ERROR) + ")");
}

constexpr std::string_view DISPLAYS[] = {"all", "safe"};

void applyDisplay(Request& request, std::string_view value) {
  if (value == DISPLAYS[0] || value == DISPLAYS[1]) {
    request.options.display = value == DISPLAYS[1] ? Display::Safe : Display::Decoded;
    // Needed because --display=all may leave the same value as no --display at all, and the check
    // at the end must refuse both spellings where the option has no use.
    request.displayAsked = true;
    return;
  }
  refuse(request, "unknown display '" + QuoteArgument(value) + "' (use " + listed(DISPLAYS) + ")");
}

// The rule is a template argument because a table entry's function receives only the request and
// the value, and these switches take no value.
template <Rule rule>
void switchOff(Request& request, std::string_view) {
  request.options.rules = request.options.rules.without(rule);
  request.switchAsked = true;
}

void applyFormat(Request& request, std::string_view value) {
  constexpr OutputFormat FORMAT_VALUES[] = {OutputFormat::Text, OutputFormat::Tsv,
                                            OutputFormat::Csv, OutputFormat::Jsonl};
  for (std::size_t j = 0; j < std::size(FORMATS); ++j) {
    if (value == FORMATS[j]) {
      request.options.format = FORMAT_VALUES[j];
      return;
    }
  }
  refuse(request, "unknown format '" + QuoteArgument(value) + "' (use " + listed(FORMATS) + ")");
}

void applyField(Request& request, std::string_view value) {
  FieldChoice& field = request.options.field;
  request.fieldAsked = true;
  // Digits alone make a number, anything else a name: "007" is field 7, while "2nd" and "-1" are
  // header names. A header made up only of digits cannot be chosen by name.
  const bool number = !value.empty() && value.find_first_not_of("0123456789") == value.npos;
  if (!number) {
    if (value.empty()) refuse(request, "--field needs a number or a name");
    field.name = value;
    return;
  }
  // Leading zeros count for nothing. A number too big to hold names a field past the end of any
  // row that memory can hold, and such a row is left as it is, as a row short of field 9 is.
  const std::from_chars_result read =
      std::from_chars(value.data(), value.data() + value.size(), field.number);
  // from_chars leaves its target unchanged when the number does not fit, so the large value has to
  // be set here.
  if (read.ec == std::errc::result_out_of_range) field.number = SIZE_MAX;
  if (field.number == 0) refuse(request, "--field counts fields from 1");
}

void applySeparator(Request& request, std::string_view value) {
  request.separatorAsked = true;
  // The size is in bytes, so a character such as "§", two bytes in UTF-8, is refused. Quotes and
  // line breaks already have a meaning in CSV and could not be told from a separator.
  if (value.size() != 1 || value == "\"" || value == "\r" || value == "\n") {
    refuse(request, "--separator takes one byte, not a quote or a line break");
    return;
  }
  request.options.field.separator = value[0];
}

// Each entry holds the short name, long name, help text, name of the value, allowed values and the
// function that applies it. An empty value name means the option takes no value, and the parser
// relies on that. The lists of allowed values are the ones the functions check against, so the two
// cannot drift apart.
constexpr Flag FLAG_TABLE[] = {
    {"", "--uts46", "the rules browsers and registries apply (UTS #46)", {}, {},
     [](Request& request, std::string_view) { request.options.rules.profile = Profile::Lookup; }},
    {"-k", "--keep-going", "convert every other line after a line fails", {}, {},
     [](Request& request, std::string_view) {
       // Also undoes an earlier --on-error=keep, empty or skip.
       request.options.keepGoing = true;
       request.options.inPlaceOfFailure = InPlaceOfFailure::ModeDefault;
     }},
    {"", "--on-error", "what a failing line leaves: stop, keep it, an empty line, skip it",
     "WHAT", ON_ERROR, applyOnError},
    {"-t", "--text", "convert the names inside text and keep the rest", {}, {},
     [](Request& request, std::string_view) { request.options.lines = LineHolds::Text; }},
    {"", "--zone", "the files are DNS zone files: convert their name fields", {}, {},
     [](Request& request, std::string_view) { request.zoneAsked = true; }},
    {"", "--escape", "with decode --zone: write bytes outside ASCII as escapes", {}, {},
     [](Request& request, std::string_view) { request.options.zoneOutput = ZoneOutput::Escaped; }},
    {"", "--display", "with decode: all labels, or only those safe to show", "SHOWN", DISPLAYS,
     applyDisplay},
    {"-v", "--verbose", "say why a label stays in ACE form (--display=safe)", {}, {},
     [](Request& request, std::string_view) { request.options.verbose = true; }},
    {"", "--watch", "with check: flag the names that read as one of FILE's", "FILE", {},
     [](Request& request, std::string_view value) {
       request.options.watchFile = value;
       // An empty watchFile stands for no --watch in the later check, so an empty value must be
       // refused here.
       if (value.empty()) refuse(request, "--watch needs a file (--watch=FILE)");
     }},
    {"", "--profile", "the rules a name is converted by", "PROFILE", PROFILES, applyProfile},
    {"", "--no-std3", "allow what the STD3 rules refuse (_ and other ASCII)", {}, {},
     switchOff<Rule::Std3>},
    {"", "--no-check-hyphens", "allow hyphens at either end and in places 3 and 4", {}, {},
     switchOff<Rule::CheckHyphens>},
    {"", "--no-bidi", "do not apply the bidi rule", {}, {}, switchOff<Rule::Bidi>},
    {"", "--no-joiners", "do not apply the joiner rules (CONTEXTJ)", {}, {},
     switchOff<Rule::Joiners>},
    {"", "--no-dns-length", "allow labels and names longer than DNS takes, and empty labels", {},
     {}, switchOff<Rule::DnsLength>},
    {"", "--transitional", "the old mapping on top of the profile: ß -> ss, ς -> σ", {}, {},
     [](Request& request, std::string_view) {
       // Counts as a switch, so --transitional too is refused without a standard profile.
       request.options.rules.transitional = true;
       request.switchAsked = true;
     }},
    {"", "--format", "what to write: the converted text, or records of both forms", "FORMAT",
     FORMATS, applyFormat},
    {"", "--field", "convert only this field (a number from 1, or a header's name)",
     "N|NAME", {}, applyField},
    {"", "--csv", "with --field: the input is CSV (RFC 4180)", {}, {},
     [](Request& request, std::string_view) {
       request.options.field.table = FieldChoice::Table::Csv;
       // A count, because table keeps only the last choice and would hide that both --csv and
       // --tsv were given.
       ++request.tablesAsked;
     }},
    {"", "--tsv", "with --field: the input is TSV (tab-separated)", {}, {},
     [](Request& request, std::string_view) {
       request.options.field.table = FieldChoice::Table::Tsv;
       ++request.tablesAsked;
     }},
    {"", "--separator", "with --csv: the byte between fields (default ,)", "C", {},
     applySeparator},
    {"-h", "--help", "show the help and exit", {}, {},
     [](Request& request, std::string_view) { request.action = Request::Action::ShowHelp; }},
    {"", "--version", "show the version and exit", {}, {},
     [](Request& request, std::string_view) { request.action = Request::Action::ShowVersion; }},
};

// "encode or decode", "encode, decode or check", ...
std::string commandNames() {
  std::vector<std::string_view> names;
  for (const Command& command : COMMAND_TABLE) names.push_back(command.name);
  return listed(names);
}

// Starts from a fresh Request, so the options read so far are dropped and only the action and the
// error are set.
Request refusal(std::string error) {
  Request request;
  request.action = Request::Action::Refuse;
  request.error = std::move(error);
  return request;
}

}  // namespace

const std::span<const Command> COMMANDS = COMMAND_TABLE;
const std::span<const Flag> FLAGS = FLAG_TABLE;

Request ParseArguments(const std::vector<std::string>& arguments) {
  Request request;
  bool haveCommand = false;
  bool optionsEnded = false;
  for (std::size_t a = 0; a < arguments.size(); ++a) {
    const std::string_view argument = arguments[a];
    // A lone "-" has size 1 and so counts as a word, not an option. After "--" every argument
    // does, but the command may still come first: "-- encode -x" encodes a file named "-x".
    if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--") {
        optionsEnded = true;
        continue;
      }
      const Flag* flag = nullptr;
      // Splits at the first "=" only, so "--watch=a=b" has the value "a=b". Without "=", find
      // gives npos and substr keeps the whole argument.
      const std::string_view spelled = argument.substr(0, argument.find('='));
      for (const Flag& candidate : FLAGS) {
        // Options without a short form hold "", which cannot match, since the argument has at
        // least two characters. Short names match only whole arguments: "-kt" and "-k=1" are
        // unknown.
        if (spelled == candidate.longName || argument == candidate.shortName) flag = &candidate;
      }
      // The second test refuses a value given to an option that takes none, as in "--csv=x".
      if (!flag || (spelled != argument && flag->valueName.empty())) {
        return refusal("unknown option '" + QuoteArgument(argument) + "'");
      }
      std::string_view value;
      if (spelled != argument) {
        value = argument.substr(spelled.size() + 1);
      } else if (!flag->valueName.empty()) {
        if (a + 1 == arguments.size()) {
          return refusal(std::string(flag->longName) + " needs a value (" +
                         std::string(flag->longName) + "=" + std::string(flag->valueName) + ")");
        }
        // The next argument is the value even if it starts with a dash: "--field -x" names the
        // field "-x". Moving a on keeps the loop from reading it again as an option.
        value = arguments[++a];
      }
      flag->apply(request, value);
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
      // Only the first word is a command, so "encode decode" encodes a file named "decode".
      request.options.files.emplace_back(argument);
    }
  }
  if (!haveCommand) return refusal("missing command");
  Options& options = request.options;
  // --zone is put into lines only now; set at once, it and --text would overwrite each other and
  // the conflict would be lost.
  if (request.zoneAsked) {
    if (options.lines == LineHolds::Text) return refusal("--text and --zone exclude each other");
    options.lines = LineHolds::Zone;
  }
  // True when just one side was given: --field without a table, or a table without --field.
  if (request.fieldAsked != (request.tablesAsked > 0)) {
    return refusal(request.fieldAsked ? "--field needs --csv or --tsv"
                                      : "--csv and --tsv need --field");
  }
  if (request.tablesAsked > 1) return refusal("--csv and --tsv exclude each other");
  if (request.separatorAsked && options.field.table != FieldChoice::Table::Csv) {
    return refusal("--separator is for --csv");
  }
  // Comes after the zone step, so one test of lines catches both --text and --zone.
  if (request.fieldAsked) {
    if (options.lines != LineHolds::OneName) {
      return refusal("--field excludes --text and --zone");
    }
    options.lines = LineHolds::Field;
  }
  // At most one of the three is left by now, as the steps above refused any two together, so the
  // message names the right option.
  if (options.work == Options::Work::CheckLookalikes && options.lines != LineHolds::OneName) {
    return refusal(std::string("check takes one name a line; ") +
                   (request.zoneAsked ? "--zone" : request.fieldAsked ? "--field" : "--text") +
                   " is for encode and decode");
  }
  // Waits until every option is read, since --profile may follow the switches it allows or rules
  // out.
  if (request.switchAsked && !options.rules.standard()) {
    return refusal("the switches of the rules need a standard profile (--profile=lookup, ...)");
  }
  if (options.work == Options::Work::Unique &&
      (options.lines != LineHolds::OneName || options.format != OutputFormat::Text)) {
    return refusal("unique takes one name a line and writes the names; it takes no --text, "
                   "--zone, --field or --format");
  }
  // They were taken and did what -k does: the names unique writes are those it kept.
  if (options.work == Options::Work::Unique &&
      (options.inPlaceOfFailure == InPlaceOfFailure::Unchanged ||
       options.inPlaceOfFailure == InPlaceOfFailure::EmptyLine)) {
    return refusal("unique writes no failing name: --on-error=keep and empty are for encode, "
                   "decode and check (-k goes on past a failing name)");
  }
  if (!options.watchFile.empty() && options.work != Options::Work::CheckLookalikes) {
    return refusal("--watch is for check");
  }
  // The direction alone is not enough: check and unique do not set it, so work is tested as well.
  if (request.displayAsked &&
      (options.direction != Direction::Decode || options.work != Options::Work::Convert ||
       options.lines == LineHolds::Zone)) {
    return refusal("--display is for decode, of lists and --text");
  }
  if (options.lines == LineHolds::Zone &&
      (options.inPlaceOfFailure == InPlaceOfFailure::EmptyLine ||
       options.inPlaceOfFailure == InPlaceOfFailure::Nothing)) {
    return refusal("--on-error=empty and skip are for lists and --text; a zone file keeps its "
                   "entries (--on-error=keep)");
  }
  if (options.zoneOutput == ZoneOutput::Escaped &&
      (options.lines != LineHolds::Zone || options.direction != Direction::Decode)) {
    return refusal("--escape is for decode --zone");
  }
  // Comes last and leaves at least one entry in files for whoever runs the request; "-" is the
  // usual spelling of standard input.
  if (options.files.empty()) options.files.emplace_back("-");
  return request;
}

}  // namespace idn::cli
