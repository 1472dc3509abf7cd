# zsh -f zsh_complete.zsh FOLDER LINE: the words zsh's completion system offers on Tab after
# LINE, sorted, one line, with the completion functions of FOLDER. An interactive zsh on a
# terminal of its own (zpty) writes each word it would offer to a file, then exits.
zmodload zsh/zpty || exit 2
work=$(mktemp -d)
zpty shell zsh -f -i
zpty -w shell "fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -d $work/dump"
zpty -w shell "compadd() { if [[ \${@[1,(i)(-|--)]} == *-(O|A|D)\\ * ]]; then builtin compadd \"\$@\"; return; fi; local -a hits; builtin compadd -A hits \"\$@\"; print -l -- \$hits >> $work/offered }"
zpty -w shell "finished() { : > $work/finished; exit }; comppostfuncs=(finished)"
zpty -w shell "bindkey '^I' complete-word; cd $work"
zpty -w -n shell "$2"$'\t'
# Wait for the completion to finish, not for a time; the bound only stops a hung shell.
for i in {1..600}; do
  [[ -e $work/finished ]] && break
  zpty -r -t shell unused 2>/dev/null
  sleep 0.05
done
zpty -d shell 2>/dev/null
[[ -e $work/finished ]] || print -u2 "zsh did not finish completing '$2'"
touch $work/offered
print -r -- ${(j: :)${(ou)${(f)"$(<$work/offered)"}}}
rm -rf $work
