#!/usr/bin/env bash
# Sourced by the scripts that need the release architectures: reads
# packaging/release-architectures into release_arches (Debian's names, in the
# list's order) and, by Debian name, arch_triplet, arch_qemu, arch_rpm,
# arch_multiarch, arch_musl, arch_loader and arch_machine (a - of the list
# read as empty; the columns of the PKGBUILD and the README are for the
# tests), and arch_qemu_ld_prefix, worked out from them: where qemu-user finds
# the architecture's loader and libraries (QEMU_LD_PREFIX), the cross
# compiler's /usr/TRIPLET where the machine has no multiarch copy of them
# (multiarch no), else empty, as a prefix there would make qemu load the
# cross compiler's copies over the multiarch ones
# (cmake/toolchains/debian-cross.cmake). The test ReleaseArchitectures holds
# the cross presets' QEMU_LD_PREFIX to it. Exits where a row lacks a column.
# Changes nothing.
# shellcheck disable=SC2034 # the arrays are for the script that sources this

release_arches=()
declare -A arch_triplet=() arch_qemu=() arch_rpm=() arch_multiarch=() arch_musl=() arch_loader=() arch_machine=() \
    arch_qemu_ld_prefix=()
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
        arch_qemu_ld_prefix[$debian]=
        [[ $multiarch == yes ]] || arch_qemu_ld_prefix[$debian]=/usr/$triplet
    done <"$(dirname "${BASH_SOURCE[0]}")/../packaging/release-architectures"
}
read_release_architectures || exit 1
