#!/usr/bin/env bash
# Installs the build into a scratch prefix and asks the installed completions what a user would
# get on pressing Tab: bash's for partial commands and flags, fish's likewise; zsh's script must
# parse. Every flag offered must be one idnlist takes, and every option --help lists offered.
#
#   tests/completions_test.sh BUILD_DIR
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
share=$prefix/share
idnlist=$prefix/bin/idnlist
failed=0

fail() {
  echo "$*"
  failed=1
}

# The words bash's completion offers for the command line "$@", the last word being completed.
bash_offers() {
  bash --norc --noprofile -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _idnlist
    printf "%s\n" "${COMPREPLY[@]}"' _ "$share/bash-completion/completions/idnlist" "$@"
}

expect_bash() {
  local want=$1
  shift
  local got
  got=$(bash_offers "$@" | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$want" ] || fail "bash on '$*': got '$got', want '$want'"
}

expect_bash "--keep-going" idnlist encode --ke
expect_bash "--text" idnlist decode -k --te
expect_bash "decode" idnlist --uts46 de
expect_bash "encode decode check unique" idnlist ""
# After the command, and after --, the words are files: bash's own completion offers them.
expect_bash "" idnlist encode ""
expect_bash "" idnlist encode -- --ke
expect_bash "" idnlist -- encode names.txt

for flag in $(bash_offers idnlist encode -); do
  if "$idnlist" encode "$flag" </dev/null 2>&1 | grep -q "unknown option"; then
    fail "bash offers $flag, which idnlist refuses"
  fi
done
offered=" $(bash_offers idnlist encode - | tr '\n' ' ') "
for option in $("$idnlist" --help | grep -oE '(^|[ ,])-(-[a-z][a-z0-9-]*|[a-z])' | tr -d ' ,'); do
  case $offered in
    *" $option "*) ;;
    *) fail "--help lists $option, which bash does not offer" ;;
  esac
done

if command -v fish >/dev/null; then
  got=$(HOME=$prefix fish --no-config -c "source '$share/fish/vendor_completions.d/idnlist.fish'
    complete -C 'idnlist encode --ke'; complete -C 'idnlist de'" | cut -f1 | tr '\n' ' ')
  [ "$got" = "--keep-going decode " ] || fail "fish: got '$got', want '--keep-going decode '"
else
  echo "fish is not installed: its completions are not tried"
fi
if command -v zsh >/dev/null; then
  zsh -n "$share/zsh/vendor-completions/_idnlist" || fail "zsh cannot parse its completions"
else
  echo "zsh is not installed: its completions are not tried"
fi
exit "$failed"
