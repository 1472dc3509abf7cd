#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace idn::cli {

enum class Shell { Bash, Zsh, Fish };

// "bash", "zsh" or "fish"; nothing for another name.
std::optional<Shell> ShellNamed(std::string_view name);

// The completion script for `shell`, written from the table the arguments are parsed by, so a
// new command or flag is offered as soon as idnlist takes it.
std::string CompletionScript(Shell shell);

}  // namespace idn::cli
