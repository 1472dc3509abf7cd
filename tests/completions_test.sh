#!/usr/bin/env bash
# Installs the build into a scratch prefix and asks the installed completions what a user would
# get on pressing Tab: bash's, fish's and zsh's (on a terminal of its own) for partial commands,
# flags and their values. Every flag offered must be one idnlist takes, and every option --help
# lists offered.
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
# A flag's value is offered from its choices, and is no command; bash makes a word of its own of
# the '=' in --format=tsv, so each case stands both ways. Once the value was taken for the
# command, and files were offered where a format was wanted.
expect_bash "tsv" idnlist encode --format ts
expect_bash "--format=tsv" idnlist encode --format=ts
expect_bash "tsv" idnlist encode --format = ts
expect_bash "plain lookup registration transitional whatwg" idnlist --profile = ""
expect_bash "encode" idnlist --format tsv en
expect_bash "encode" idnlist --format = tsv en
expect_bash "decode" idnlist --profile=lookup -k de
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
  expect_fish() {
    local got
    got=$(HOME=$prefix fish --no-config -c "source '$share/fish/vendor_completions.d/idnlist.fish'
      complete -C '$1'" | cut -f1 | tr '\n' ' ' | sed 's/ $//')
    [ "$got" = "$2" ] || fail "fish on '$1': got '$got', want '$2'"
  }
  expect_fish "idnlist encode --ke" "--keep-going"
  expect_fish "idnlist de" "decode"
  expect_fish "idnlist encode --format=t" "--format=text --format=tsv"
  expect_fish "idnlist --profile lookup en" "encode"
else
  echo "fish is not installed: its completions are not tried"
fi
if command -v zsh >/dev/null; then
  zsh -n "$share/zsh/vendor-completions/_idnlist" || fail "zsh cannot parse its completions"
  # zsh's own completion system, on a terminal of its own (zpty), pressing Tab.
  expect_zsh() {
    local got
    got=$(zsh -f "$(dirname "$0")/zsh_complete.zsh" "$share/zsh/vendor-completions" "$1")
    [ "$got" = "$2" ] || fail "zsh on '$1': got '$got', want '$2'"
  }
  expect_zsh "idnlist encode --ke" "--keep-going"
  expect_zsh "idnlist de" "decode"
  expect_zsh "idnlist encode --format=t" "text tsv"
  expect_zsh "idnlist --profile lookup en" "encode"
else
  echo "zsh is not installed: its completions are not tried"
fi
exit "$failed"
