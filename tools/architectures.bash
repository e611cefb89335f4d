#!/usr/bin/env bash
# Sourced by the scripts that need the release's architectures or its files.
# Reads packaging/release-architectures (its head tells the columns) into
# release_arches, Debian's names in the list's order, and by Debian name
# arch_triplet, arch_qemu, arch_rpm, arch_multiarch, arch_musl, arch_loader
# and arch_machine, a - read as empty; and arch_qemu_ld_prefix, where qemu-user
# finds the architecture's libraries: /usr/TRIPLET where the machine has no
# multiarch copy of them, else empty, as a prefix there would make qemu load
# the cross compiler's copies over the multiarch ones. The test
# ReleaseArchitectures holds the cross presets to it. host_arch is this
# machine's (dpkg's) and foreign_arches the list's others. Exits where a row
# lacks a column. Changes nothing.
# shellcheck disable=SC2034 # the arrays are for the script that sources this

release_arches=() foreign_arches=()
host_arch=$(dpkg --print-architecture)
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
        [[ $debian == "$host_arch" ]] || foreign_arches+=("$debian")
        arch_triplet[$debian]=$triplet arch_rpm[$debian]=$rpm arch_multiarch[$debian]=$multiarch
        arch_qemu[$debian]=${qemu#-} arch_musl[$debian]=${musl#-} arch_loader[$debian]=${loader#-}
        arch_machine[$debian]=${BASH_REMATCH[1]}
        arch_qemu_ld_prefix[$debian]=
        [[ $multiarch == yes ]] || arch_qemu_ld_prefix[$debian]=/usr/$triplet
    done <"$(dirname "${BASH_SOURCE[0]}")/../packaging/release-architectures"
}
read_release_architectures || exit 1

# chosen_arches: arches, the architectures SYSGLINT_RELEASE_ARCHES names, by
# default all; fails, saying so, at one the list lacks.
chosen_arches() {
    local arch
    read -r -a arches <<<"${SYSGLINT_RELEASE_ARCHES:-${release_arches[*]}}"
    for arch in "${arches[@]}"; do
        [[ -n ${arch_triplet[$arch]:-} ]] ||
            { echo "SYSGLINT_RELEASE_ARCHES: unknown architecture $arch" >&2; return 1; }
    done
}

# make_source_tarball DIR VERSION: HEAD's source as the release has it, in
# DIR/sysglint-VERSION.tar.gz. git archive gives every entry the commit's
# time; gzip -n leaves out its own.
make_source_tarball() {
    local top
    top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    git -c "safe.directory=$top" -C "$top" archive --format=tar --prefix="sysglint-$2/" HEAD |
        gzip -9n >"$1/sysglint-$2.tar.gz"
}

# release_files VERSION ARCH...: the names of the release's files, one a line,
# as the README's Download table gives them: the source tarball, then each
# ARCH's (SHA256SUMS aside).
release_files() {
    local arch
    echo "sysglint-$1.tar.gz"
    for arch in "${@:2}"; do
        printf '%s\n' "sysglint-$1-linux-$arch.tar.gz" "sysglint_$1_$arch.deb" "sysglint-$1-1.${arch_rpm[$arch]}.rpm"
        [[ -z ${arch_musl[$arch]} ]] || echo "sysglint-$1-linux-$arch-static.tar.gz"
    done
}

# release_version DIR: the version of the release folder DIR, read from the
# name of its source tarball; fails, saying so, where it has none.
release_version() {
    local tarball
    for tarball in "$1"/sysglint-*.tar.gz; do
        [[ ! ${tarball##*/} =~ ^sysglint-([0-9]+\.[0-9]+\.[0-9]+)\.tar\.gz$ ]] || { echo "${BASH_REMATCH[1]}"; return; }
    done
    echo "no source tarball sysglint-VERSION.tar.gz in $1" >&2
    return 1
}
