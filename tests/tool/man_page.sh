#!/bin/sh
# The manual page zoracat(1) formats without a warning, has an entry for
# every command and every option that the tool's --help lists, and renders
# each command's text indented below its command line: only the command
# lines stand at the command list's own indentation.
#   man_page.sh TOOL PAGE
set -eu
tool=$1 page=$2
status=0
warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "man_page: groff warns:" >&2
  echo "$warnings" >&2
  status=1
fi
# The words "-x" and "--name" of the option column of a --help text.
options() { sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr ',' '\n' | sed 's/-/\\-/g'; }
# The options that the .B, .BI and .BR lines of a part of the page name.
entries() { sed -n 's/^\.B[IR]* //p' | tr ' ,"' '\n\n\n'; }
global=$(sed -n '/^\.SH GLOBAL OPTIONS/,/^\.SH/p' "$page" | entries)
globalOptions=$("$tool" --help | options)
[ -n "$globalOptions" ] || { echo "man_page: the tool's --help names no option" >&2; status=1; }
for option in $globalOptions; do
  printf '%s\n' "$global" | grep -qxF -- "$option" || { echo "man_page: no entry for $option" >&2; status=1; }
done
commands=$("$tool" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')
[ -n "$commands" ] || { echo "man_page: the tool's --help names no command" >&2; status=1; }
for command in $commands; do
  if ! grep -q "^\.B $command\b" "$page"; then
    echo "man_page: no entry for the command $command" >&2
    status=1
    continue
  fi
  # The command's options must have entries of their own in the command's
  # (up to its .RE).
  entry=$(sed -n "/^\.B $command\b/,/^\.RE/p" "$page" | entries)
  for option in $("$tool" "$command" --help | options); do
    # Options that every command takes are the global ones.
    printf '%s\n' "$globalOptions" | grep -qxF -- "$option" && continue
    printf '%s\n' "$entry" | grep -qxF -- "$option" ||
      { echo "man_page: no $option under the command $command" >&2; status=1; }
  done
done
# The page as man shows it, plain text: the lines of COMMANDS whose
# indentation is the least there must each begin with a command (or go on
# with the command line just above them, where a long one wraps).
commandList=$(printf '%s\n' $commands | tr '\n' ' ')
groff -man -Tutf8 -P-cbou "$page" 2>/dev/null | awk -v commands="$commandList" '
  /^[^ ]/ { inCommands = ($0 == "COMMANDS"); next }
  !inCommands { next }
  { lines[++count] = $0 }
  /^ *$/ { next }
  { indent = match($0, /[^ ]/) - 1; if (least == "" || indent < least) least = indent }
  END {
    split(commands, known, " ")
    for (i = 1; i <= count; i++) {
      line = lines[i]
      atLeast = line !~ /^ *$/ && match(line, /[^ ]/) - 1 == least
      if (!atLeast) { commandLine = 0; continue }
      split(substr(line, least + 1), words, " ")
      found = 0
      for (k in known) if (words[1] == known[k]) found = 1
      if (!found && !commandLine) {
        print "man_page: outdented to the command list in COMMANDS: " substr(line, least + 1)
        bad = 1
      }
      commandLine = found || commandLine
    }
    if (count == 0) { print "man_page: no COMMANDS section rendered"; bad = 1 }
    exit bad
  }' >&2 || status=1
exit $status
