#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Converts the bundled sample with qorv-convert and shows the records it wrote.
set -euo pipefail
convert=${1:-qorv-convert}
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp --suffix=.txt)
trap 'rm -f "$out"' EXIT
echo "Instruction file samples/sample.txt:"
sed 's/\r$//; s/^/    /' "$here/sample.txt"
echo "Input samples/sample.dat (EBCDIC, JIS kanji, packed decimal), first records:"
od -A d -t x1 -w20 "$here/sample.dat" | head -n 8 | sed 's/^/    /'
echo "Running: qorv-convert samples/sample.txt samples/sample.dat $out"
"$convert" "$here/sample.txt" "$here/sample.dat" "$out" 2>&1
echo "Output (Shift_JIS, shown as UTF-8):"
iconv -f SHIFT_JIS -t UTF-8 "$out" | sed 's/\r$//; s/^/    /'
echo "Output bytes:"
od -A d -t x1 -w16 "$out" | head -n 6 | sed 's/^/    /'
