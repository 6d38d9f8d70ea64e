#!/usr/bin/env bash
# scripts/install and scripts/uninstall as a user runs them, against a small build of their own
# (a CMake project whose install is the plug-in's, cmake/InstallProducts.cmake, with stand-in
# products):
#  1. relative --build and --prefix are taken from the caller's folder, not the repository's;
#  2. the default prefix is the user's own folders (~/.vst3, ~/.lv2, ~/.local/bin);
#  3. run as root, as after `sudo scripts/install --system`, the install leaves the build's
#     install_manifest.txt to the build's owner; and one that root left behind (an older install)
#     does not stop the owner's next install. (Needs root; without it, said and skipped.)
#
# usage: install_scripts_test.sh REPOSITORY
set -uo pipefail

repository=$(cd "${1:?usage: $0 REPOSITORY}" && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/tessaryl-install-scripts-XXXXXX") || fail "cannot create a scratch folder"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# --- the small build: stand-in products, installed by the plug-in's own install code -----------
products="$work/products"
mkdir -p "$products/Tessaryl.vst3/Contents/x86_64-linux" "$products/Tessaryl.lv2" "$work/project"
echo vst3 >"$products/Tessaryl.vst3/Contents/x86_64-linux/Tessaryl.so"
echo lv2 >"$products/Tessaryl.lv2/manifest.ttl"
printf '#!/bin/sh\n' >"$products/Tessaryl" && chmod 755 "$products/Tessaryl"
cat >"$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.22)
project(InstallScriptsTest NONE)
install(CODE "
    set(tessaryl_vst3_bundle \"$products/Tessaryl.vst3\")
    set(tessaryl_lv2_bundle \"$products/Tessaryl.lv2\")
    set(tessaryl_standalone \"$products/Tessaryl\")
    include(\"$repository/cmake/InstallProducts.cmake\")")
CMAKE
cmake -S "$work/project" -B "$work/build" >"$work/configure.log" 2>&1 \
    || { cat "$work/configure.log" >&2; fail "cannot configure the small build"; }

# installed PREFIX_LAYOUT_ROOT: the three products under a system layout root (ROOT/lib/vst3,
# ROOT/lib/lv2, ROOT/bin) or, given "home HOME", under a home's folders
installed() {
    local vst3 lv2 bin
    if [[ $1 == home ]]; then
        vst3="$2/.vst3" lv2="$2/.lv2" bin="$2/.local/bin"
    else
        vst3="$1/lib/vst3" lv2="$1/lib/lv2" bin="$1/bin"
    fi
    [[ -f $vst3/Tessaryl.vst3/Contents/x86_64-linux/Tessaryl.so && -f $lv2/Tessaryl.lv2/manifest.ttl && -x $bin/Tessaryl ]]
}

# --- 1. relative folders from the caller's folder ----------------------------------------------
caller="$work/caller"
mkdir -p "$caller"
ln -s "$work/build" "$caller/my-build"
(cd "$caller" && "$repository/scripts/install" --build my-build --prefix relp) >"$work/install.log" 2>&1 \
    || { cat "$work/install.log" >&2; fail "scripts/install --build my-build --prefix relp failed"; }
installed "$caller/relp" || fail "a relative --prefix did not install under the caller's folder"
[[ ! -e $repository/relp && ! -e $repository/my-build ]] || fail "a relative folder was taken from the repository"
(cd "$caller" && "$repository/scripts/uninstall" --prefix relp) >"$work/uninstall.log" 2>&1 \
    || { cat "$work/uninstall.log" >&2; fail "scripts/uninstall --prefix relp failed"; }
[[ -z $(find "$caller/relp" -type f) ]] || fail "scripts/uninstall --prefix relp left files: $(find "$caller/relp" -type f)"
echo "relative --build and --prefix: installed under and removed from the caller's folder"

# --- 2. the default: the user's own folders ----------------------------------------------------
(cd / && HOME="$work/user" "$repository/scripts/install" --build "$work/build") >"$work/install.log" 2>&1 \
    || { cat "$work/install.log" >&2; fail "scripts/install into the user's folders failed"; }
installed home "$work/user" || fail "the default install did not reach ~/.vst3, ~/.lv2 and ~/.local/bin"
(cd / && HOME="$work/user" "$repository/scripts/uninstall") >"$work/uninstall.log" 2>&1 \
    || { cat "$work/uninstall.log" >&2; fail "scripts/uninstall from the user's folders failed"; }
[[ -z $(find "$work/user" -type f) ]] || fail "scripts/uninstall left files in the user's folders"
echo "the default prefix: the user's ~/.vst3, ~/.lv2 and ~/.local/bin"

# --- 3. a root install in another user's build -------------------------------------------------
if (($(id -u) != 0)); then
    echo "note: not root, so the install as root into another user's build is not tried"
    exit 0
fi

as_owner=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
chown -R nobody:nogroup "$work/build" "$caller"
manifest="$work/build/install_manifest.txt"
rm -f "$manifest"

"$repository/scripts/install" --build "$work/build" --prefix "$work/system" >"$work/install.log" 2>&1 \
    || { cat "$work/install.log" >&2; fail "the install as root failed"; }
[[ $(stat -c %U "$manifest") == nobody ]] \
    || fail "the install as root left the build's install_manifest.txt to $(stat -c %U "$manifest"), not to the build's owner"

# What an older install as root left: its list, owned by root.
chown root:root "$manifest"
(cd "$caller" && "${as_owner[@]}" env HOME="$caller" "$repository/scripts/install" --build my-build --prefix mine) \
    >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "the owner's install after root's failed"; }
installed "$caller/mine" || fail "the owner's install after root's did not install"
echo "after an install as root, the build's owner installs again"

echo "PASS: scripts/install and scripts/uninstall take their folders as a user means them"
