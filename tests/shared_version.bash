#!/usr/bin/env bash
# The choice of .ci/setup's multiarch versions (.ci/shared-version.bash) on
# archive listings as apt-cache madison prints them, a case a row: the
# newest version every architecture has, the machine's own included, and a
# stop that names each architecture's versions where they share none.
#
#   bash tests/shared_version.bash
set -uo pipefail
# shellcheck source=.ci/shared-version.bash
. "$(dirname "${BASH_SOURCE[0]}")/../.ci/shared-version.bash"

main=http://deb.debian.org/debian
security=http://deb.debian.org/debian-security
# A madison line: PACKAGE ARCH VERSION SUITE. The machine's own architecture
# is left out of the name, as madison does.
line() {
    local name=$1:$2 uri=$main
    [[ $2 != amd64 ]] || name=$1
    [[ $4 != *-security ]] || uri=$security
    printf '%10s | %s | %s %s/main %s Packages\n' "$name" "$3" "$uri" "$4" "$2"
}

failed=0
# expect NAME ARCHS WANTED LISTING: WANTED is the version printed, or
# "stops: TEXT" for a failure whose message holds TEXT.
expect() {
    local name=$1 wanted=$3 listing=$4 got status
    local -a arches
    read -r -a arches <<<"$2"
    got=$(shared_version libc6 "${arches[@]}" <<<"$listing" 2>&1)
    status=$?
    if [[ $wanted == stops:* ]]; then
        [[ $status != 0 && $got == *"${wanted#stops: }"* ]] && return
    else
        [[ $status == 0 && $got == "$wanted" ]] && return
    fi
    echo "FAILED $name: wanted $wanted, got status $status and: $got"
    failed=1
}

all="amd64 arm64 armhf i386 ppc64el s390x"
clean=$(for arch in $all; do line libc6 "$arch" 2.36-9+deb12u14 bookworm; done)
# A security update built for every architecture but s390x.
skew=$(for arch in $all; do
    [[ $arch == s390x ]] || line libc6 "$arch" 2.36-9+deb12u15 bookworm-security
    line libc6 "$arch" 2.36-9+deb12u14 bookworm
done)
# The update everywhere: the newest wins, whatever the order of the lines.
updated=$(for arch in $all; do
    line libc6 "$arch" 2.36-9+deb12u14 bookworm
    line libc6 "$arch" 2.36-9+deb12u15 bookworm-security
done)
# Versions that compare otherwise than as text: ~ sorts before the release.
tilde=$(for arch in amd64 arm64; do
    line libc6 "$arch" 2.36-9+deb12u9 bookworm
    line libc6 "$arch" 2.36-9+deb12u10~rc1 bookworm-security
done)
# What madison printed on a Debian 12 machine with the security suite, the
# day s390x lagged.
lagging=$(cat <<'EOF'
     libc6 | 2.36-9+deb12u15 | http://deb.debian.org/debian-security bookworm-security/main amd64 Packages
     libc6 | 2.36-9+deb12u14 | http://deb.debian.org/debian bookworm/main amd64 Packages
libc6:arm64 | 2.36-9+deb12u15 | http://deb.debian.org/debian-security bookworm-security/main arm64 Packages
libc6:arm64 | 2.36-9+deb12u14 | http://deb.debian.org/debian bookworm/main arm64 Packages
libc6:armhf | 2.36-9+deb12u15 | http://deb.debian.org/debian-security bookworm-security/main armhf Packages
libc6:armhf | 2.36-9+deb12u14 | http://deb.debian.org/debian bookworm/main armhf Packages
libc6:i386 | 2.36-9+deb12u15 | http://deb.debian.org/debian-security bookworm-security/main i386 Packages
libc6:i386 | 2.36-9+deb12u14 | http://deb.debian.org/debian bookworm/main i386 Packages
libc6:ppc64el | 2.36-9+deb12u15 | http://deb.debian.org/debian-security bookworm-security/main ppc64el Packages
libc6:ppc64el | 2.36-9+deb12u14 | http://deb.debian.org/debian bookworm/main ppc64el Packages
libc6:s390x | 2.36-9+deb12u14 | http://deb.debian.org/debian bookworm/main s390x Packages
EOF
)
apart="$(line libc6 amd64 2.36-9+deb12u15 bookworm-security)
$(line libc6 arm64 2.36-9+deb12u15 bookworm-security)
$(line libc6 s390x 2.36-9+deb12u14 bookworm)"

expect "a clean archive" "$all" 2.36-9+deb12u14 "$clean"
expect "one architecture behind the others" "$all" 2.36-9+deb12u14 "$skew"
expect "as madison printed it" "$all" 2.36-9+deb12u14 "$lagging"
expect "the architectures it lacks are not asked" "amd64 arm64 i386" 2.36-9+deb12u15 "$skew"
expect "the newest of two that all have" "$all" 2.36-9+deb12u15 "$updated"
expect "versions compared as Debian's" "amd64 arm64" 2.36-9+deb12u10~rc1 "$tilde"
expect "no version in common" "amd64 arm64 s390x" \
    "stops: no version of libc6 is in the archive for every architecture that needs it (amd64: 2.36-9+deb12u15 arm64: 2.36-9+deb12u15 s390x: 2.36-9+deb12u14)" "$apart"
expect "an architecture the archive lacks" "amd64 riscv64" "stops: riscv64: none" "$clean"
expect "an empty listing" "amd64" "stops: amd64: none" ""
exit "$failed"
