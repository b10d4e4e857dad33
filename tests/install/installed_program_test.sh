#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed program
# from there: the program, the machine files and the manual page are where
# the prefix says (the diskette image with the FreeDOS kernel's source beside
# it, which the kernel's licence asks for), the manual describes every option --help lists and every
# key of the default machine file, and the installed machine files run.
#
#   installed_program_test.sh CMAKE BUILD_DIR VERSION
set -euo pipefail
cmake=$1
build=$2
version=$3

prefix=$(mktemp -d /tmp/korvedia-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
fail() {
    echo "installed program: $*" >&2
    exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

program=$prefix/bin/korvedia
machines=$prefix/share/korvedia/machines
manual=$prefix/share/man/man1/korvedia.1
[ -x "$program" ] || fail "no program at $program"
[ -f "$machines/default.toml" ] || fail "no machine files in $machines"
[ -f "$manual" ] || fail "no manual page at $manual"
[ -f "$prefix/share/korvedia/KORVEDIA.IMG" ] || fail "no diskette image in share/korvedia"
tar -tf "$prefix/share/korvedia/freedos-kernel-2046-src.tar.xz" | grep '/hdr/version.h$' >/dev/null ||
    fail "no FreeDOS kernel source beside the diskette image"

# The version, and a run of an installed machine file.
first_line=$("$program" --version | head -n 1)
[[ $first_line == "korvedia $version "* ]] || fail "--version says: $first_line"
"$program" --list-machines | grep -q '^xt ' || fail "--list-machines has no xt"
status=0
output=$("$program" --machine "$machines/xt.toml" --keys "snap Esc" --snap-dir "$prefix/snaps") ||
    status=$?
[ "$status" -eq 1 ] || fail "a run of xt.toml ended with $status"
[[ $output == *": Finished"* ]] || fail "a run of xt.toml printed: $output"
[ -f "$prefix/snaps/01.json" ] || fail "the run wrote no snapshot"

# The manual: clean to groff, naming the installed machine files, and
# describing every option and every machine-file key.
if command -v groff >/dev/null; then
    warnings=$(groff -man -ww -z "$manual" 2>&1)
    [ -z "$warnings" ] || fail "groff warns about the manual: $warnings"
    text=$(MANWIDTH=200 groff -man -Tutf8 -P-cbou -rLL=200n -rHY=0 "$manual" 2>/dev/null |
        sed 's/\xe2\x80\x90//g')
else
    text=$(sed 's/^\.SH //; s/\\-/-/g; s/\\f[BIRP]//g' "$manual")
fi
grep -q "$machines" "$manual" || fail "the manual does not name $machines"
for named in $(grep -oE "$prefix/[^ ,;]*" <<<"$text" | sed "s/[.]$//" | sort -u); do
    [ -e "$named" ] || fail "the manual names $named, which is not installed"
done
for section in OPTIONS "DOS ARGUMENTS" "KEY SCRIPTS" "MACHINE FILES" "EXIT STATUS" EXAMPLES; do
    grep -q "^$section" <<<"$text" || fail "the manual has no $section section"
done
for option in $("$program" --help | grep -oE '^ +(-h,)?--[a-z-]+' | sed 's/.*--/--/'); do
    grep -qe "$option" <<<"$text" || fail "the manual does not describe $option"
done
for key in $(grep -oE '^[a-z_]+ =' "$machines/default.toml" | sed 's/ =//'); do
    grep -qw -e "$key" <<<"$text" || fail "the manual does not describe the machine-file key $key"
done
echo "installed program: all good in $prefix"
