#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# check-pages.sh SOURCE_ROOT PAGE...: the manual pages render without a warning, qorv-convert(1)
# quotes every message of the engine and qorv-copybook(1) every message of the copybook tool, and
# every Japanese sentence in the pages and the README is a text that the programs really show.
set -uo pipefail
export LC_ALL=C.UTF-8
root=$1
shift
status=0
fail() { echo "$*" >&2; status=1; }

# Rendering: groff with every warning, at its own line length (78 ens, as man lays out a page for
# 80 columns) and at the whole 80, and man as a reader gets it at 80 columns.
for page in "$@"; do
  for length in 78n 80n; do
    warnings=$(groff -ww -z -t -k -man -Tutf8 -rLL=$length "$page" 2>&1)
    [ -z "$warnings" ] || fail "groff warns on $page at LL=$length:"$'\n'"$warnings"
  done
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns on $page:"$'\n'"$warnings"
  # As lintian reads it: 120 columns, pages of the terminal's length.
  warnings=$(env -i PATH="$PATH" LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=120 \
             man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns on $page at 120 columns:"$'\n'"$warnings"
done

# The page's text without its font changes, break points and escapes.
plain() { sed -E 's/\\f(\[[A-Z]*\]|[BIRP])//g; s/\\[&:]//g; s/\\-/-/g; s/\\e/\\/g' "$@"; }

# Every string literal of the programs' sources: the texts they can show.
shown=$(find "$root"/engine -name "*.h" -o -name "*.cpp" | sort | xargs cat; cat "$root"/cli/*.cpp "$root"/ui/*.cpp \
          $(ls "$root"/copybook/*.h "$root"/copybook/*.cpp 2>/dev/null) |
        grep -oP '"(?:[^"\\]|\\.)*"')

# qorv-convert(1) lists every message of the engine.
convert_page=$(printf '%s\n' "$@" | grep '/qorv-convert\.1$') || { echo "no qorv-convert(1) among the pages" >&2; exit 1; }
convert_text=$(plain "$convert_page")
while IFS= read -r message; do
  grep -qF -- "$message" <<<"$convert_text" || fail "qorv-convert(1) lacks the message: $message"
done < <(grep -oP '"\K[^"]*[^\x00-\x7F][^"]*(?=")' "$root/engine/Messages.h")

# qorv-copybook(1) holds every piece of text of the copybook tool's messages.
copybook_messages="$root/copybook/CopybookMessages.h"
if [ -f "$copybook_messages" ]; then
  copybook_page=$(printf '%s\n' "$@" | grep '/qorv-copybook\.1$') ||
    { echo "no qorv-copybook(1) among the pages" >&2; exit 1; }
  copybook_text=$(plain "$copybook_page")
  while IFS= read -r piece; do
    grep -qF -- "$piece" <<<"$copybook_text" || fail "qorv-copybook(1) lacks the text: $piece"
  done < <(grep -oP '"\K[^"]*[^\x00-\x7F][^"]*(?=")' "$copybook_messages")
fi

# Every Japanese sentence of the pages and the README is shown by a program. A word set in italics
# in a page stands for what the program fills in (a number, a name), and so do a number set off by
# spaces, as in the README's examples, and the counts of the closing summary; the text on either
# side of it must be the program's own, and a line-number prefix is a text of its own.
placeholder=$'\x1F'
while IFS= read -r sentence; do
  IFS="$placeholder" read -r -a pieces <<<"$sentence"
  for piece in "${pieces[@]}"; do
    [ -z "${piece// /}" ] && continue
    grep -qF -- "$piece" <<<"$shown" || { fail "not a text the programs show: ${sentence//$placeholder/…}"; break; }
  done
done < <({ sed -E 's/「?\\fI([^\\]|\\[^f])*\\f[PR]」?/\x1F/g' "$@" | plain; cat "$root/README.md"; } |
         grep -oP '[\p{Han}\p{Hiragana}\p{Katakana}\x{FF10}-\x{FF19}][^|`"*<>()（）]*?。' |
         sed -E 's/^入力レコードは [0-9NM]+件，出力レコードは [0-9NM]+件でした。$/入力レコードは \x1F件，出力レコードは \x1F件でした。/;
                 s/ [0-9]+ / \x1F /g; s/行目: /行目: \x1F/g' |
         sort -u)
exit $status
