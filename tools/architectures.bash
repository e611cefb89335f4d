#!/usr/bin/env bash
# Sourced by the scripts that need the release architectures: reads
# packaging/release-architectures into release_arches (Debian's names, in the
# list's order) and, by Debian name, arch_triplet, arch_qemu, arch_rpm,
# arch_multiarch, arch_musl, arch_loader and arch_machine (a - of the list
# read as empty; the columns of the PKGBUILD and the README are for the
# tests). Exits where a row lacks a column. Changes nothing.
# shellcheck disable=SC2034 # the arrays are for the script that sources this

release_arches=()
declare -A arch_triplet=() arch_qemu=() arch_rpm=() arch_multiarch=() arch_musl=() arch_loader=() arch_machine=()
read_release_architectures() {
    local debian triplet qemu rpm multiarch musl loader archlinux deb machine
    while read -r debian triplet qemu rpm multiarch musl loader archlinux deb machine; do
        [[ -n $debian && $debian != \#* ]] || continue
        # The ELF machine ends at the | before the README's name.
        if [[ ! $multiarch =~ ^(yes|no)$ || ! $machine =~ ^(.*[^ ])\ *\|\ *([^ ]) ]]; then
            echo "packaging/release-architectures: the row of $debian lacks a column" >&2
            return 1
        fi
        release_arches+=("$debian")
        arch_triplet[$debian]=$triplet arch_rpm[$debian]=$rpm arch_multiarch[$debian]=$multiarch
        arch_qemu[$debian]=${qemu#-} arch_musl[$debian]=${musl#-} arch_loader[$debian]=${loader#-}
        arch_machine[$debian]=${BASH_REMATCH[1]}
    done <"$(dirname "${BASH_SOURCE[0]}")/../packaging/release-architectures"
}
read_release_architectures || exit 1
