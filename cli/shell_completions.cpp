#include "cli/shell_completions.h"

#include <span>
#include <vector>

#include "cli/arguments.h"

namespace idn::cli {

namespace {

constexpr std::string_view HEADER =
    " completion for idnlist, written from the table its arguments are parsed by.\n";

// `text` between single quotes for bash and zsh, where only a quote itself needs care.
std::string quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// `text` with a backslash before each of the characters in `special`.
std::string escaped(std::string_view text, std::string_view special) {
  std::string out;
  for (char c : text) {
    if (special.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// Fish reads a backslash inside single quotes too.
std::string fishQuoted(std::string_view text) {
  std::string out = "'";
  return out.append(escaped(text, "'\\")) + "'";
}

// `words` joined by spaces.
std::string joined(std::span<const std::string_view> words) {
  std::string out;
  for (std::string_view word : words) {
    if (word.empty()) continue;
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

std::string bash() {
  std::vector<std::string_view> commands, flags;
  std::string valueFlags = " ", valueCases;
  for (const Command& command : COMMANDS) commands.push_back(command.name);
  for (const Flag& flag : FLAGS) {
    flags.push_back(flag.shortName);
    flags.push_back(flag.longName);
    if (flag.valueName.empty()) continue;
    valueFlags.append(flag.longName) += ' ';
    valueCases += "    " + std::string(flag.longName) +
                  ") COMPREPLY=($(compgen -P \"$prefix\" -W " + quoted(joined(flag.choices)) +
                  " -- \"$cur\")) ;;\n";
  }
  // Files are left to bash's own completion (-o default), which knows quoting and folders. The
  // word after a flag that takes a value is that value, not the command; and bash makes a word of
  // its own of the '=' in --format=tsv (COMP_WORDBREAKS).
  std::string script = "# bash";
  return script.append(HEADER) +
         "_idnlist() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} word command= ended= flag= prefix= i\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    word=${COMP_WORDS[i]}\n"
         "    if [[ -n $flag ]]; then\n"
         "      [[ $word == = ]] || flag=\n"
         "    elif [[ -z $ended && $word == -- ]]; then\n"
         "      ended=1\n"
         "    elif [[ -z $ended && $word == -?* ]]; then\n"
         "      [[ " +
         quoted(valueFlags) +
         " != *\" $word \"* ]] || flag=$word\n"
         "    else\n"
         "      [[ -n $command ]] || command=$word\n"
         "    fi\n"
         "  done\n"
         "  if [[ -n $flag ]]; then\n"
         "    [[ $cur != = ]] || cur=\n"
         "  elif [[ -z $ended && $cur == --*=* && " +
         quoted(valueFlags) +
         " == *\" ${cur%%=*} \"* ]]; then\n"
         "    flag=${cur%%=*} prefix=${cur%%=*}= cur=${cur#*=}\n"
         "  fi\n"
         "  COMPREPLY=()\n"
         "  case $flag in\n" +
         valueCases +
         "    *)\n"
         "      if [[ -z $ended && $cur == -* ]]; then\n"
         "        COMPREPLY=($(compgen -W " +
         quoted(joined(flags)) +
         " -- \"$cur\"))\n"
         "      elif [[ -z $command ]]; then\n"
         "        COMPREPLY=($(compgen -W " +
         quoted(joined(commands)) +
         " -- \"$cur\"))\n"
         "      fi ;;\n"
         "  esac\n"
         "}\n"
         "complete -o default -F _idnlist idnlist\n";
}

// Escaped in descriptions is what zsh reads as markup: a colon ends a menu item's name, brackets
// an option's description.
std::string zsh() {
  std::string script = "#compdef idnlist\n# zsh";
  script.append(HEADER);
  script +=
      "_idnlist_commands() {\n"
      "  local -a commands\n"
      "  commands=(\n";
  for (const Command& command : COMMANDS) {
    script +=
        "    " + quoted(std::string(command.name) + ":" + escaped(command.summary, ":\\")) + "\n";
  }
  script +=
      "  )\n"
      "  _describe -t commands command commands\n"
      "}\n"
      "\n"
      "_arguments -s -S \\\n";
  for (const Flag& flag : FLAGS) {
    std::string description = "[";
    description += escaped(flag.summary, "[]\\") += "]";
    // "--format=[...]:FORMAT:(text tsv)": the value after '=' or in the next word.
    if (!flag.valueName.empty()) {
      description =
          "=" + description + ":" + std::string(flag.valueName) + ":(" + joined(flag.choices) + ")";
    }
    if (flag.shortName.empty()) {
      script += "  " + quoted(std::string(flag.longName) + description) + " \\\n";
    } else {
      // Either spelling once: "(-k --keep-going)"{-k,--keep-going}"[...]".
      std::string exclusive = "(";
      exclusive.append(flag.shortName).append(" ").append(flag.longName).append(")");
      script.append("  ").append(quoted(exclusive)).append("{").append(flag.shortName);
      script.append(",").append(flag.longName).append("}").append(quoted(description));
      script += " \\\n";
    }
  }
  return script +
         "  '1:command:_idnlist_commands' \\\n"
         "  '*:file:_files'\n";
}

std::string fish() {
  std::string script = "# fish";
  script.append(HEADER);
  // The command is whichever of the commands stands on the line: fish's __fish_use_subcommand
  // would take the value of --profile for it.
  std::vector<std::string_view> names;
  for (const Command& command : COMMANDS) names.push_back(command.name);
  const std::string seen = fishQuoted("__fish_seen_subcommand_from " + joined(names));
  script += "complete -c idnlist -f\ncomplete -c idnlist -n " + seen + " -F\n";
  for (const Command& command : COMMANDS) {
    script += "complete -c idnlist -n " +
              fishQuoted("not __fish_seen_subcommand_from " + joined(names)) + " -a " +
              fishQuoted(command.name) + " -d " + fishQuoted(command.summary) + "\n";
  }
  for (const Flag& flag : FLAGS) {
    script += "complete -c idnlist";
    if (!flag.shortName.empty()) script += " -s " + std::string(flag.shortName.substr(1));
    script += " -l " + std::string(flag.longName.substr(2));
    if (!flag.valueName.empty()) script += " -x -a " + fishQuoted(joined(flag.choices));
    script += " -d " + fishQuoted(flag.summary) + "\n";
  }
  return script;
}

}  // namespace

std::optional<Shell> ShellNamed(std::string_view name) {
  if (name == "bash") return Shell::Bash;
  if (name == "zsh") return Shell::Zsh;
  if (name == "fish") return Shell::Fish;
  return std::nullopt;
}

std::string CompletionScript(Shell shell) {
  switch (shell) {
    case Shell::Bash:
      return bash();
    case Shell::Zsh:
      return zsh();
    case Shell::Fish:
      return fish();
  }
  return {};
}

}  // namespace idn::cli
