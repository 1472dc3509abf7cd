#include "cli/shell_completions.h"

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

std::string bash() {
  std::string commands, flags;
  const auto add = [](std::string& words, std::string_view word) {
    if (word.empty()) return;
    if (!words.empty()) words += ' ';
    words += word;
  };
  for (const Command& command : COMMANDS) add(commands, command.name);
  for (const Flag& flag : FLAGS) {
    add(flags, flag.shortName);
    add(flags, flag.longName);
  }
  // Files are left to bash's own completion (-o default), which knows quoting and folders.
  std::string script = "# bash";
  return script.append(HEADER) +
         "_idnlist() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} word command= ended= i\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    word=${COMP_WORDS[i]}\n"
         "    if [[ -z $ended && $word == -- ]]; then\n"
         "      ended=1\n"
         "    elif [[ -n $ended || $word != -?* ]]; then\n"
         "      [[ -n $command ]] || command=$word\n"
         "    fi\n"
         "  done\n"
         "  COMPREPLY=()\n"
         "  if [[ -z $ended && $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W " +
         quoted(flags) +
         " -- \"$cur\"))\n"
         "  elif [[ -z $command ]]; then\n"
         "    COMPREPLY=($(compgen -W " +
         quoted(commands) +
         " -- \"$cur\"))\n"
         "  fi\n"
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
  script +=
      "complete -c idnlist -f\n"
      "complete -c idnlist -n 'not __fish_use_subcommand' -F\n";
  for (const Command& command : COMMANDS) {
    script += "complete -c idnlist -n __fish_use_subcommand -a " + fishQuoted(command.name) +
              " -d " + fishQuoted(command.summary) + "\n";
  }
  for (const Flag& flag : FLAGS) {
    script += "complete -c idnlist";
    if (!flag.shortName.empty()) script += " -s " + std::string(flag.shortName.substr(1));
    script +=
        " -l " + std::string(flag.longName.substr(2)) + " -d " + fishQuoted(flag.summary) + "\n";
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
