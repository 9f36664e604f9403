#!/usr/bin/env bash
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
# Installs the build into a temporary DESTDIR and runs the installed programs from there, then
# uninstalls; checks the man pages with groff and the Debian package's files and fields.
set -u
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The programs keep their state under a data folder of this run, never the user's own.
export XDG_DATA_HOME=$work/data
passed=0
failed=0

check() {  # check NAME COMMAND...: one named case, passed when the command succeeds
  local name=$1
  shift
  if "$@" >"$work/out" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
    sed 's/^/  /' "$work/out" | head -n 20
  fi
}

contains() {  # contains TEXT COMMAND...: the command succeeds and prints TEXT
  local text=$1
  shift
  local output
  output=$("$@" 2>&1) || { echo "status $? from: $*"; echo "$output"; return 1; }
  grep -qF -- "$text" <<<"$output" || { echo "no \"$text\" in:"; echo "$output"; return 1; }
}

# --- install into a DESTDIR ---
stage=$work/stage
mkdir -p "$stage"
check "install" env DESTDIR="$stage" cmake --install "$build" --prefix /usr/local
prefix=$stage/usr/local
for path in bin/vorn bin/vorn-dis share/vorn/VORN32DEMO.HLP share/vorn/VORN.XLT share/vorn/VORN.CHV \
            share/man/man1/vorn.1 share/man/man1/vorn-dis.1 share/doc/vorn/README.md; do
  check "installed $path" test -s "$prefix/$path"
done

# --- the installed programs ---
check "vorn --version" contains "vorn 0." "$prefix/bin/vorn" --version
check "vorn --help" contains "Usage: vorn" "$prefix/bin/vorn" --help
check "vorn-dis --version" contains "vorn-dis 0." "$prefix/bin/vorn-dis" --version
check "vorn-dis --help" contains "Usage: vorn-dis" "$prefix/bin/vorn-dis" --help
# The viewer itself on the headless backend: vorn-script is the same program, placed beside the
# installed vorn so that it looks for its data where vorn does (../share/vorn); nothing is
# beside it in bin/, so what it finds comes from there.
cp "$build/bin/vorn-script" "$prefix/bin/"
printf 'hello\n' >"$work/text"
check "help file found" contains "Text view: the file as lines of characters" \
  "$prefix/bin/vorn-script" --size 80x25 --keys 'F1' -- "$work/text"
check "translation tables found" contains "KOI8-R" "$prefix/bin/vorn-script" --size 80x25 --keys 'F8' -- "$work/text"
mv "$prefix/share/vorn/VORN32DEMO.HLP" "$work/"
check "a missing help file is reported" contains "Help file not available" \
  "$prefix/bin/vorn-script" --size 80x25 --keys 'F1' -- "$work/text"
mv "$work/VORN32DEMO.HLP" "$prefix/share/vorn/"
rm "$prefix/bin/vorn-script"

# --- uninstall leaves the DESTDIR as it was: empty ---
check "uninstall" env DESTDIR="$stage" cmake -DMANIFEST="$build/install_manifest.txt" -P "$source/cmake/Uninstall.cmake"
check "DESTDIR empty after uninstall" test -z "$(find "$stage" -mindepth 1 -print -quit)"
check "DESTDIR kept" test -d "$stage"

# --- man pages render without a warning ---
for page in vorn.1 vorn-dis.1; do
  check "groff $page" bash -c "groff -ww -z -man '$source/doc/$page' 2>&1 | tee /dev/stderr | (! grep -q .)"
done

# --- the Debian package ---
if (cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1); then
  deb=$(ls "$work"/package/vorn_*.deb 2>/dev/null | head -n 1)
  check "package built" test -n "$deb"
  if [ -n "$deb" ]; then
    check "package name" contains "vorn" dpkg-deb -f "$deb" Package
    check "package version" contains "0." dpkg-deb -f "$deb" Version
    check "package maintainer" contains "@" dpkg-deb -f "$deb" Maintainer
    check "package section" contains "utils" dpkg-deb -f "$deb" Section
    check "package description" contains "x86" dpkg-deb -f "$deb" Description
    check "package depends on the C library" contains "libc6" dpkg-deb -f "$deb" Depends
    for path in ./usr/bin/vorn ./usr/bin/vorn-dis ./usr/share/vorn/VORN32DEMO.HLP ./usr/share/vorn/VORN.XLT \
                ./usr/share/vorn/VORN.CHV ./usr/share/man/man1/vorn.1 ./usr/share/doc/vorn/README.md; do
      check "package holds $path" contains "$path" dpkg-deb -c "$deb"
    done
  fi
else
  failed=$((failed + 1))
  echo "FAILED: cpack"
  tail -n 20 "$work/cpack.log"
fi

echo "install: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
