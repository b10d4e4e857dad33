#!/usr/bin/env bash
# scripts/install-deps run by a user who is not root, on a system without
# sudo, with a package missing: one line saying what to do, and status 1
# (not "sudo: command not found"). A copy of the script is given a package
# that is never installed; the test is skipped (77) where it cannot run so.
set -euo pipefail
source_dir=$1
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then exit 77; fi
work=$(mktemp -d /tmp/korvedia-deps-XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
sed 's/^    build-essential /    korvedia-never-a-package build-essential /' \
    "$source_dir/scripts/install-deps" >"$work/install-deps"
chmod 755 "$work/install-deps"
# A PATH without sudo, whatever this system has.
mkdir "$work/bin"
for tool in bash env id dpkg-query grep; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
status=0
message=$(setpriv --reuid=65534 --regid=65534 --clear-groups env PATH="$work/bin" \
    bash "$work/install-deps" 2>&1) || status=$?
expected_start="install-deps: missing Debian packages (korvedia-never-a-package"
expected_end="): run this as root, or install sudo"
if [ "$status" -ne 1 ] || [[ $message != "$expected_start"*"$expected_end" ]] ||
    [ "$(wc -l <<<"$message")" -ne 1 ]; then
    echo "install-deps without sudo: status $status, said: $message" >&2
    exit 1
fi
