#!/usr/bin/env bash
# Checks a PDF made from an exported conclusion by another program (a word processor, a
# browser): check_rendered_pdf.sh <pdf> <expected.txt> <who made it>
# expected.txt holds the tester's name, the start of the conclusion and then every word of
# every table cell, one a line. Each line must be found: the name and the conclusion in the
# text, the cell words as whole words, as often as the tables hold them (a number broken across
# lines would be missing). The PDF must hold the three chart pictures at 620x200, 620x200 and
# 620x380 pixels. Not a test on its own (no test_ prefix): the test scripts call it.
set -euo pipefail
pdf="$1"
expected="$2"
who="$3"
status=0
text="$(pdftotext "$pdf" - | tr '\n' ' ' | tr -s ' ')"
name="$(sed -n 1p "$expected")"
conclusion="$(sed -n 2p "$expected")"
for line in "$name" "$conclusion"; do
    grep -qF "$line" <<<"$text" || { echo "missing in $who's view: $line"; status=1; }
done
missing="$(tail -n +3 "$expected" | TEXT="$text" awk '
    BEGIN { n = split(ENVIRON["TEXT"], words, /[ \t\f]+/); for (i = 1; i <= n; i++) have[words[i]]++ }
    { want[$0]++ }
    END { for (w in want) if (have[w] < want[w]) printf "%s (%d of %d) ", w, have[w] + 0, want[w] }')"
[ -z "$missing" ] || { echo "table words missing or broken in $who's view: $missing"; status=1; }
pictures="$(pdfimages -list "$pdf" | tail -n +3 | awk '{print $4 "x" $5}' | sort | tr '\n' ' ')"
[ "$pictures" = "620x200 620x200 620x380 " ] || { echo "pictures in $who's view: $pictures"; status=1; }
exit $status
