#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# install-test.sh DEB CAPTION_CHECK: installs the package as a new user would, into a minimal
# Debian 12 root (debootstrap --variant=minbase, from the archive the machine's apt uses) with
# `apt-get install --no-install-recommends`, and checks inside it: --version of the three programs,
# the sample converted byte-exact from the examples folder, every manual page rendered by man at 80
# columns without a warning, and the window under Xvfb with every caption's character in the font
# it is drawn with (CAPTION_CHECK, copied into the root only), which must fail once the Japanese
# font is removed. The window's pictures (with and without the font) and the logs are kept in
# build/install-test/. The minimal root and the downloaded packages are cached in
# $QORV_INSTALL_CACHE (default /var/cache/qorv-install-test); every run works on a fresh copy.
# Needs root (debootstrap, chroot).
set -euo pipefail
export LC_ALL=C.UTF-8
deb=$(realpath "$1")
caption_check=$(realpath "$2")
project=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
version=$(sed -n 's/^project(qorv VERSION \([0-9.]*\).*/\1/p' "$project/CMakeLists.txt")
suite=bookworm
cache=${QORV_INSTALL_CACHE:-/var/cache/qorv-install-test}
artefacts="$project/build/install-test"
# The tools the checks need, installed after the package so that they cannot hide a dependency it
# lacks.
check_tools=(man-db xvfb)
# Changing how the root is made: raise the recipe, and every cached root is made again.
recipe=1
started=$SECONDS
phase() { echo "install test: $* ($((SECONDS - started)) s)"; }
die() { echo "install test: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap and chroot)"

# The machine's apt sources, one "URI SUITE" line per Debian source of type deb with component main,
# from both the one-line (.list) and the deb822 (.sources) forms.
apt_sources() {
  local lists=() stanzas=()
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do [ -f "$file" ] && lists+=("$file"); done
  for file in /etc/apt/sources.list.d/*.sources; do [ -f "$file" ] && stanzas+=("$file"); done
  [ ${#lists[@]} -eq 0 ] ||
    sed -E 's/#.*//; s/\[[^]]*\]//' "${lists[@]}" |
    awk '$1 == "deb" { for (i = 4; i <= NF; i++) if ($i == "main") { print $2, $3; break } }'
  [ ${#stanzas[@]} -eq 0 ] ||
    awk 'function flush() {
           if (types ~ /(^| )deb( |$)/ && components ~ /(^| )main( |$)/ && enabled != "no") {
             n = split(uris, u, " "); m = split(suites, s, " ")
             for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print u[i], s[j]
           }
           types = uris = suites = components = enabled = ""
         }
         /^[ \t]*#/ { next }
         /^[ \t]*$/ { flush(); next }
         { key = tolower($1); sub(/^[^:]*:[ \t]*/, "") }
         key == "types:" { types = $0 } key == "uris:" { uris = $0 } key == "suites:" { suites = $0 }
         key == "components:" { components = $0 } key == "enabled:" { enabled = tolower($0) }
         END { flush() }' "${stanzas[@]}"
}
sources=$(apt_sources | sed -E 's|/+ | |' | sort -u)
mirror=$(awk -v s="$suite" '$2 == s { print $1; exit }' <<<"$sources")
if [ -z "$mirror" ]; then
  # A machine of another release: the archive that serves its own release serves Debian 12 too.
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  mirror=$(awk -v s="$codename" '$2 == s { print $1; exit }' <<<"$sources")
fi
[ -n "$mirror" ] || die "no Debian archive among the machine's apt sources"
# The root's sources: the release, and its updates and security suites where the machine has them.
root_sources="deb $mirror $suite main"
while read -r uri source_suite; do
  case $source_suite in "$suite-updates" | "$suite-security") root_sources+=$'\n'"deb $uri $source_suite main" ;; esac
done <<<"$sources"

base="$cache/$suite-minbase"
archives="$cache/archives"
key="recipe $recipe"$'\n'"$root_sources"
mkdir -p "$cache" "$archives" "$artefacts"
rm -f "$artefacts"/*

work=""
xvfb_pid=""
cleanup() {
  if [ -n "$work" ]; then
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    mountpoint -q "$work/proc" && umount "$work/proc"
    # Never remove a root that still has a file system mounted in it.
    if findmnt -rn -o TARGET | grep -qF "$work/"; then
      echo "install test: $work still has a file system mounted; left in place" >&2
    else
      rm -rf --one-file-system "$work"
    fi
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

in_root() {
  chroot "$work" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME=/root \
    LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

# The cached minimal root: made once, made again when the recipe or the sources change, its package
# lists brought up to date once a day. A lock keeps two runs from making it at the same time.
exec {lock}>"$cache/lock"
flock "$lock"
if [ ! -d "$base" ] || [ "$(cat "$base.key" 2>/dev/null)" != "$key" ]; then
  phase "making a minimal $suite root from $mirror"
  rm -rf --one-file-system "$base" "$base.new" "$base.key"
  debootstrap --variant=minbase --cache-dir="$archives" "$suite" "$base.new" "$mirror" \
    >"$artefacts/debootstrap.log" 2>&1 || { tail -20 "$artefacts/debootstrap.log" >&2; die "debootstrap failed"; }
  echo "$root_sources" >"$base.new/etc/apt/sources.list"
  # Its packages stay in the download cache only.
  find "$base.new/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -delete
  # No service starts inside the root.
  printf '#!/bin/sh\nexit 101\n' >"$base.new/usr/sbin/policy-rc.d"
  chmod 755 "$base.new/usr/sbin/policy-rc.d"
  mv "$base.new" "$base"
  echo "$key" >"$base.key"
  rm -f "$base.updated"
fi
if [ -z "$(find "$base.updated" -mmin -1440 2>/dev/null)" ]; then
  phase "bringing the root's package lists up to date"
  chroot "$base" /usr/bin/env -i PATH=/usr/bin:/bin:/usr/sbin:/sbin apt-get update -qq ||
    die "apt-get update failed in the root"
  touch "$base.updated"
fi
work=$(mktemp -d "$cache/work.XXXXXX")
phase "copying the root"
cp -a "$base/." "$work/"
flock -u "$lock"
mount -t proc proc "$work/proc"
# The copy is thrown away after the run: dpkg need not wait for every file to reach the disk.
echo force-unsafe-io >"$work/etc/dpkg/dpkg.cfg.d/qorv-install-test"
# Packages downloaded by earlier runs, linked in (apt never changes a downloaded file).
find "$archives" -maxdepth 1 -name '*.deb' -exec cp -ln -t "$work/var/cache/apt/archives/" {} +
keep_downloads() {
  find "$work/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec cp -ln -t "$archives/" {} + 2>/dev/null || true
}

phase "installing $(basename "$deb") without recommended packages"
cp "$deb" "$work/tmp/"
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" >"$artefacts/install.log" 2>&1 ||
  { keep_downloads; tail -20 "$artefacts/install.log" >&2; die "the package does not install"; }
keep_downloads
status=0
fail() { echo "install test: $*" >&2; status=1; }

# The programs, as a user finds them on the PATH.
for program in qorv qorv-convert qorv-copybook; do
  answer=$(in_root env -u DISPLAY "$program" --version 2>&1) || true
  [ "$answer" = "$program $version" ] || fail "$program --version says '$answer'"
done
# The sample, as README shows it: the examples copied into a folder of one's own.
in_root sh -c 'mkdir -p /root/try && cp /usr/share/doc/qorv/examples/* /root/try/' || fail "cannot copy the examples"
messages=$(in_root sh -c 'cd /root/try && qorv-convert sample.txt sample.dat out.txt' 2>&1) ||
  fail "the sample does not convert: $messages"
[ "$messages" = "入力レコードは 4件，出力レコードは 3件でした。" ] || fail "sample messages: $messages"
cmp -s "$work/root/try/out.txt" "$project/samples/sample-expected.txt" || fail "the sample's output differs"
messages=$(in_root sh -c 'cd /root/try && qorv-copybook -o customer.txt customer.cpy &&
                          qorv-convert customer.txt customer.dat customer-out.txt' 2>&1) ||
  fail "the copybook sample does not convert: $messages"
# A Japanese font came with the package.
japanese_fonts=$(in_root fc-list -f '%{file}\n' :lang=ja 2>/dev/null) || true
[ -n "$japanese_fonts" ] || fail "no Japanese font was installed with the package"

phase "installing the checks' tools: ${check_tools[*]}"
in_root apt-get install -y -q --no-install-recommends "${check_tools[@]}" >>"$artefacts/install.log" 2>&1 ||
  { keep_downloads; die "cannot install ${check_tools[*]} in the root"; }
keep_downloads

# Every manual page of the package, looked up by name as a reader does.
while read -r page; do
  name=$(basename "$page" .gz)
  warnings=$(in_root env MANWIDTH=80 man --warnings "${name##*.}" "${name%.*}" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns on $name:"$'\n'"$warnings"
done < <(in_root dpkg -L qorv | grep '^/usr/share/man/man./')

phase "the window under Xvfb"
# Xvfb takes the first free display (X servers of the machine share the abstract socket names).
in_root sh -c 'Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>/tmp/xvfb.display >/tmp/xvfb.log 2>&1 &
               echo $!' >"$work/tmp/xvfb.pid"
xvfb_pid=$(cat "$work/tmp/xvfb.pid")
for _ in $(seq 200); do [ -s "$work/tmp/xvfb.display" ] && break; sleep 0.1; done
[ -s "$work/tmp/xvfb.display" ] || die "Xvfb did not start: $(cat "$work/tmp/xvfb.log")"
display=:$(head -n1 "$work/tmp/xvfb.display")
# The window program itself starts and stays open until it is ended.
in_root env DISPLAY="$display" timeout 5 qorv >"$artefacts/window.log" 2>&1 && code=0 || code=$?
[ "$code" -eq 124 ] || fail "the window ended by itself (exit $code): $(cat "$artefacts/window.log")"
cp "$caption_check" "$work/usr/local/bin/qorv-caption-check"
if ! in_root env DISPLAY="$display" qorv-caption-check /tmp/window.png /root/try >"$artefacts/captions.log" 2>&1; then
  fail "the window's captions are not all drawable:"$'\n'"$(cat "$artefacts/captions.log")"
fi
cp "$work/tmp/window.png" "$artefacts/window.png" 2>/dev/null || fail "no picture of the window"
# The check sees a missing font: without the Japanese fonts the same captions must fail it.
font_packages=$(while read -r file; do
                  in_root dpkg-query -S "$(in_root readlink -f "$file")" 2>/dev/null | cut -d: -f1 || true
                done <<<"$japanese_fonts" | sort -u)
# shellcheck disable=SC2086
in_root dpkg --purge --force-depends $font_packages >/dev/null 2>&1 || fail "cannot remove $font_packages"
if in_root env DISPLAY="$display" qorv-caption-check /tmp/no-font.png /root/try >"$artefacts/captions-without-font.log" 2>&1; then
  fail "the caption check passes even without a Japanese font"
fi
cp "$work/tmp/no-font.png" "$artefacts/window-without-font.png" 2>/dev/null || true

# Run through sudo: the pictures and logs belong to the user.
[ -z "${SUDO_UID:-}" ] || chown -R "$SUDO_UID:${SUDO_GID:-$SUDO_UID}" "$artefacts"
phase "done"
[ $status -eq 0 ] && echo "install test: $(basename "$deb") installs and works in a minimal $suite root"
exit $status
