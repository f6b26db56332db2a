#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# check-package.sh DEB: the package holds every file of an installation under /usr, with the
# project's version and its dependencies (the Japanese font among them); lintian finds no error
# and no warning; its copyright file gives the Apache License 2.0; its programs are hardened; its
# changelog's last entry is the project's version; its desktop entry validates; its manual pages
# render without a warning; and its programs, unpacked into a temporary root (never installed),
# answer --version and convert the sample as the source tree says they must.
set -uo pipefail
export LC_ALL=C.UTF-8
deb=$1
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
version=$(sed -n 's/^project(qorv VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
status=0
fail() { echo "package: $*" >&2; status=1; }

# Control fields.
info=$(dpkg-deb --info "$deb") || { echo "package: dpkg-deb cannot read $deb" >&2; exit 1; }
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = qorv ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project's is $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ "$(basename "$deb")" = "qorv_${version}_$(dpkg --print-architecture).deb" ] || fail "file name $(basename "$deb")"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
grep -q '^ Description: .' <<<"$info" || fail "no Description"
depends=$(field Depends | sed 's/ ([^)]*)//g; s/, */\n/g')
for library in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6; do
  grep -qxF "$library" <<<"$depends" || fail "Depends lacks $library: $(field Depends)"
done
# Without a Japanese font the window's captions are empty boxes; the icon theme holds index.theme.
grep -qxF "fonts-ipafont-gothic | fonts-japanese-gothic" <<<"$depends" ||
  fail "Depends lacks the Japanese gothic font: $(field Depends)"
grep -qxF hicolor-icon-theme <<<"$(field Recommends | sed 's/ ([^)]*)//g; s/, */\n/g')" ||
  fail "Recommends lacks hicolor-icon-theme: '$(field Recommends)'"

# Contents: everything under /usr, and every file an installation needs.
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
outside=$(grep -vE '^\./(usr/.*)?$' <<<"$contents")
[ -z "$outside" ] || fail "files outside /usr:"$'\n'"$outside"
expected=(usr/bin/qorv usr/bin/qorv-convert usr/share/applications/qorv.desktop
          usr/share/man/man1/qorv.1.gz usr/share/man/man1/qorv-convert.1.gz
          usr/share/man/man5/qorv-instructions.5.gz
          usr/share/doc/qorv/README.md usr/share/doc/qorv/instruction-file.txt
          usr/share/doc/qorv/copyright usr/share/doc/qorv/changelog.gz
          usr/share/doc/qorv/examples/sample.txt usr/share/doc/qorv/examples/sample.dat
          usr/share/doc/qorv/examples/sample-expected.txt)
[ -d "$root/copybook" ] && expected+=(usr/bin/qorv-copybook usr/share/man/man1/qorv-copybook.1.gz
                                     usr/share/doc/qorv/examples/customer.cpy
                                     usr/share/doc/qorv/examples/customer.dat)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/qorv.png"); done
for path in "${expected[@]}"; do
  grep -qxF "./$path" <<<"$contents" || fail "missing ./$path"
done

# Debian's rules, as lintian checks them: no error and no warning. A tag kept on purpose would be
# overridden, with its reason, in a file installed as usr/share/lintian/overrides/qorv.
tags=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) ||
  fail "lintian:"$'\n'"$(grep -v 'running with root privileges' <<<"$tags")"

# Unpacked into a temporary root.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp/root" || { echo "package: cannot unpack" >&2; exit 1; }
usr="$tmp/root/usr"

# Released under the Apache License 2.0, in the machine-readable form Debian asks for.
copyright="$usr/share/doc/qorv/copyright"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
  fail "the copyright file is not in Debian's machine-readable format"
grep -qx 'License: Apache-2.0' "$copyright" && ! grep -qi 'all rights reserved' "$copyright" &&
  grep -qF '/usr/share/common-licenses/Apache-2.0' "$copyright" ||
  fail "the copyright file does not release qorv under the Apache License 2.0"
cmp -s "$copyright" "$root/packaging/copyright" || fail "the copyright file is not packaging/copyright"

# Hardened as Debian 12 builds its own packages: each program has the stack protector, fortified
# functions, read-only relocations bound at start (-z relro -z now) and a position-independent
# executable; hardening-check fails on any of them missing. Control-flow protection
# (-fcf-protection) is not among Debian 12's flags. The window makes no C library call whose buffer
# size the compiler knows (read, pread, poll and the mem* functions on buffers sized at run time),
# so it has no fortified call to show though it is built with the same flags as the other two.
for program in "$usr"/bin/*; do
  [ "$(head -c 4 "$program")" = $'\x7fELF' ] || continue
  options=(--nocfprotection)
  [ "$(basename "$program")" = qorv ] && options+=(--nofortify)
  report=$(hardening-check "${options[@]}" "$program" 2>&1) ||
    fail "$(basename "$program") is not hardened:"$'\n'"$report"
done

changelog_version=$(zcat "$usr/share/doc/qorv/changelog.gz" | dpkg-parsechangelog -l - -S Version 2>&1)
[ "$changelog_version" = "$version" ] ||
  fail "the changelog's last entry is for '$changelog_version', the project's version is $version"

desktop-file-validate "$usr/share/applications/qorv.desktop" || fail "desktop entry does not validate"
for size in "${sizes[@]}"; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/qorv.png"
  # The width and height of a PNG stand in its header, as 32-bit big-endian numbers.
  read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$png")
  [ $(( (w1 << 24) + (w2 << 16) + (w3 << 8) + w4 )) -eq "$size" ] &&
    [ $(( (h1 << 24) + (h2 << 16) + (h3 << 8) + h4 )) -eq "$size" ] || fail "$png is not $size x $size"
done

for page in "$usr"/share/man/man*/*.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns on $(basename "$page"):"$'\n'"$warnings"
  for length in 78n 80n; do
    warnings=$(zcat "$page" | groff -ww -z -t -k -man -Tutf8 -rLL=$length 2>&1)
    [ -z "$warnings" ] || fail "groff warns on $(basename "$page") at LL=$length:"$'\n'"$warnings"
  done
done

check_version() {
  local program=$1 answer
  answer=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=no-such-platform "$usr/bin/$program" --version)
  [ "$answer" = "$program $version" ] || fail "$program --version says '$answer'"
}
check_version qorv-convert
check_version qorv
[ -x "$usr/bin/qorv-copybook" ] && check_version qorv-copybook

examples="$usr/share/doc/qorv/examples"
messages=$("$usr/bin/qorv-convert" "$examples/sample.txt" "$examples/sample.dat" "$tmp/out.txt" 2>&1)
[ $? -eq 0 ] || fail "the sample does not convert: $messages"
[ "$messages" = "入力レコードは 4件，出力レコードは 3件でした。" ] || fail "sample messages: $messages"
cmp -s "$tmp/out.txt" "$root/samples/sample-expected.txt" || fail "the sample's output differs"

# The cluster driver's package beside it: its own, for every architecture, on qorv of the same
# version and Dask's scheduler; its program runs from the unpacked tree.
dask_deb="$(dirname "$deb")/qorv-dask_${version}_all.deb"
if [ -f "$dask_deb" ]; then
  [ "$(dpkg-deb --field "$dask_deb" Architecture)" = all ] || fail "qorv-dask is not Architecture: all"
  dask_depends=$(dpkg-deb --field "$dask_deb" Depends)
  for need in "qorv (= $version)" python3-distributed; do
    grep -qF "$need" <<<"$dask_depends" || fail "qorv-dask Depends lacks $need: $dask_depends"
  done
  dpkg-deb -x "$dask_deb" "$tmp/root" || fail "cannot unpack $dask_deb"
  for file in copyright changelog.gz; do
    cmp -s "$usr/share/doc/qorv-dask/$file" "$usr/share/doc/qorv/$file" || fail "qorv-dask lacks qorv's $file"
  done
  page="$usr/share/man/man1/qorv-dask.1.gz"
  [ -f "$page" ] || fail "qorv-dask(1) missing"
  [ -z "$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)" ] || fail "man warns on qorv-dask(1)"
  /usr/bin/python3 "$usr/bin/qorv-dask" --help | grep -q '^usage: qorv-dask' || fail "qorv-dask --help fails"
else
  fail "no $(basename "$dask_deb") beside $(basename "$deb")"
fi

[ $status -eq 0 ] && echo "package: $(basename "$deb") checked"
exit $status
