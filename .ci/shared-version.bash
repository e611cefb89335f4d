#!/usr/bin/env bash
# Sourced by .ci/setup and by its test (tests/shared_version.bash): defines
# shared_version, which picks the one version of a Multi-Arch: same package
# that every architecture needing it can have. Changes nothing.
#
#   shared_version PACKAGE ARCH... <LISTING
#
# LISTING is what `apt-cache madison PACKAGE:ARCH` prints for each ARCH, in
# any order ("NAME | VERSION | URI SUITE/COMPONENT ARCH Packages"); the
# architecture is read from the last field, since madison leaves it out of
# the name for the machine's own. Prints the newest version that every ARCH
# is listed with. Where they share none, says so on standard error, naming
# PACKAGE and each ARCH's versions, and returns 1.
shared_version() {
    local package=$1 arch version best="" common
    shift
    declare -A listed=()
    local _ line
    while IFS='|' read -r _ version line; do
        version=${version// /}
        read -r _ _ arch _ <<<"$line"
        [[ -n $version && -n $arch ]] || continue
        listed[$arch]+=" $version"
    done
    for version in ${listed[$1]:-}; do
        common=1
        for arch in "$@"; do
            [[ " ${listed[$arch]:-} " == *" $version "* ]] || { common=0 && break; }
        done
        ((common)) || continue
        if [[ -z $best ]] || dpkg --compare-versions "$version" gt "$best"; then best=$version; fi
    done
    if [[ -z $best ]]; then
        local versions=()
        for arch in "$@"; do versions+=("$arch:${listed[$arch]:- none}"); done
        echo "ci/setup: no version of $package is in the archive for every architecture that needs it (${versions[*]})" >&2
        return 1
    fi
    echo "$best"
}
