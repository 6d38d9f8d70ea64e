#!/usr/bin/env bash
# Shows what each plug-in binary exports: the compressor engine's classes, in single and double
# precision (construction, destruction, every public operation, the virtual table and the type
# information of the engine and of its abstract base), and the format's entry points; nothing
# else. Anything more (the pictures' BinaryData, the framework's classes, the standard library's
# template code) would be shared with every other plug-in that a host loads with global symbol
# scope, which could bind one plug-in's names to another's code or data.
#
# usage: check_exported_symbols.sh FORMAT=BINARY...   (FORMAT: vst3 or lv2)
set -uo pipefail

if ! command -v nm >/dev/null; then
    echo "FAIL: nm not found (Debian package binutils)" >&2
    exit 1
fi

if (($# == 0)); then
    echo "usage: $0 FORMAT=BINARY... (FORMAT: vst3 or lv2)" >&2
    exit 2
fi

entry_points() {
    case $1 in
        vst3) printf '%s\n' GetPluginFactory ModuleEntry ModuleExit ;;
        lv2) printf '%s\n' lv2_descriptor lv2ui_descriptor ;;
        *) return 1 ;;
    esac
}

expected_engine_symbols() {
    local t=$1
    local vca="Wendrake::Compressor::Vca<$t>"
    local base="Wendrake::Processor<$t>"
    cat <<EOT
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
EOT
}

# A member, virtual table or type information of the engine or its base, in either precision.
# The engine's implementation class and building blocks do not match.
engine_class_pattern='^((vtable|typeinfo|typeinfo name) for )?Wendrake::(Compressor::Vca|Processor)<(float|double)>(::.*)?$'

status=0

for argument in "$@"; do
    format=${argument%%=*}
    binary=${argument#*=}

    if [[ $argument != *=* ]] || ! entry_points "$format" >/dev/null; then
        echo "FAIL: '$argument' is not FORMAT=BINARY with FORMAT vst3 or lv2" >&2
        status=1
        continue
    fi

    if [[ ! -f $binary ]]; then
        echo "FAIL: $binary does not exist (build the plug-in first)" >&2
        status=1
        continue
    fi

    # Defined dynamic symbols, demangled, without address and type letter.
    exported=$(nm -D --defined-only --demangle "$binary" | sed -E 's/^[0-9a-fA-F]* +[A-Za-z] +//' | sort -u)
    faults=0

    while IFS= read -r symbol; do
        if ! grep -qxF -- "$symbol" <<<"$exported"; then
            echo "FAIL: $format binary does not export: $symbol" >&2
            faults=$((faults + 1))
        fi
    done < <(expected_engine_symbols float; expected_engine_symbols double; entry_points "$format")

    unexpected=$(grep -vxF -f <(entry_points "$format") <<<"$exported" | grep -vE -- "$engine_class_pattern")

    if [[ -n $unexpected ]]; then
        echo "FAIL: $format binary exports $(wc -l <<<"$unexpected") symbols that are neither the engine's" \
            "classes nor the format's entry points:" >&2
        sed 's/^/    /' <<<"$unexpected" >&2
        faults=$((faults + 1))
    fi

    if ((faults == 0)); then
        echo "ok: $binary exports the engine's classes and the $format entry points, nothing else:"
        sed 's/^/    /' <<<"$exported"
    else
        status=1
    fi
done

exit $status
