#!/usr/bin/env bash
# Shows that each plug-in binary exports the compressor engine's classes, in single and double
# precision: construction, destruction, every public operation, the virtual table and the type
# information of the engine and of its abstract base.
#
# usage: check_engine_exports.sh BINARY...
set -uo pipefail

if ! command -v nm >/dev/null; then
    echo "FAIL: nm not found (Debian package binutils)" >&2
    exit 1
fi

if (($# == 0)); then
    echo "usage: $0 BINARY..." >&2
    exit 2
fi

expected_symbols() {
    local t=$1
    local vca="Wendrake::Compressor::Vca<$t>"
    local base="Wendrake::Processor<$t>"
    cat <<EOF
$vca::Vca()
$vca::~Vca()
$vca::init(float)
$vca::processMono($t&, $t)
$vca::processStereo($t&, $t&, $t)
$vca::setSideChain(bool)
$vca::setAttack($vca::AttackType)
$vca::setRelease($vca::ReleaseType)
$vca::setRatio($vca::RatioType)
$vca::setThreshold($t)
$vca::setMakeUp($t)
$vca::setHpfFrequency($vca::HpfFrequencyType)
$vca::getGainReduction() const
vtable for $vca
typeinfo for $vca
typeinfo name for $vca
typeinfo for $base
typeinfo name for $base
EOF
}

status=0

for binary in "$@"; do
    if [[ ! -f $binary ]]; then
        echo "FAIL: $binary does not exist (build the plug-in first)" >&2
        status=1
        continue
    fi

    # Defined dynamic symbols, demangled, without address and type letter.
    exported=$(nm -D --defined-only --demangle "$binary" | sed -E 's/^[0-9a-fA-F]* +[A-Za-z] +//' | sort -u)
    missing=0

    for t in float double; do
        while IFS= read -r symbol; do
            if ! grep -qxF -- "$symbol" <<<"$exported"; then
                echo "FAIL: $(basename "$binary") does not export: $symbol" >&2
                missing=$((missing + 1))
            fi
        done < <(expected_symbols "$t")
    done

    if ((missing == 0)); then
        echo "ok: $binary exports all $((2 * $(expected_symbols float | wc -l))) engine symbols:"
        grep -F 'Wendrake::' <<<"$exported" | sed 's/^/    /'
    else
        status=1
    fi
done

exit $status
