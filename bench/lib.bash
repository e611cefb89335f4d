# What the scripts of bench/ share, sourced by each: the order seed, the
# figures' formatting, callgrind's instruction count and the hyperfine
# rounds. Changes nothing.

# The seed of every random order of a run: BENCH_SEED where it is set, a new
# one otherwise, exported so that the scripts a run calls draw from it too,
# and told on standard error so that the orders can be drawn again.
bench_seed() {  # SCRIPT
    BENCH_SEED=${BENCH_SEED:-$((SRANDOM % 1000000))}
    export BENCH_SEED
    echo "$1: order seed $BENCH_SEED (BENCH_SEED=$BENCH_SEED repeats the orders)" >&2
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
thousands() { sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta' <<<"$1"; }

# User-space instructions of one run of COMMAND, from its start to its exit,
# the dynamic loader included: callgrind's "Collected" total. PROFILE keeps
# callgrind's profile (/dev/null for none). RUNNER (words up to --, none for
# none) runs valgrind, e.g. in another root, in a mount namespace of its own
# or with an empty environment.
instructions() {  # PROFILE [RUNNER...] -- COMMAND...
    local profile=$1
    local -a runner=()
    shift
    while [[ $1 != -- ]]; do runner+=("$1"); shift; done
    shift
    ${runner[@]+"${runner[@]}"} valgrind --tool=callgrind --callgrind-out-file="$profile" "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

# The array named put in a random order (Fisher-Yates, from bash's
# RANDOM). No subshell: bash seeds a subshell's RANDOM anew.
shuffle() {  # ARRAY
    local -n words=$1
    local i j t
    for ((i = ${#words[@]} - 1; i > 0; i--)); do
        j=$((RANDOM % (i + 1)))
        t=${words[i]} words[i]=${words[j]} words[j]=$t
    done
}

# Wall time: every command in each of ROUNDS hyperfine runs of RUNS runs,
# in a fresh random order each round, so that a slow spell of a shared
# machine weighs on all commands alike and none always follows the same one.
# Prints each command's median over the rounds of its medians, in µs, one a
# line in the order given, or fails where hyperfine fails. RUNNER (words up to --, none for none) runs
# hyperfine, e.g. in another root; WORK is a folder it can write to.
wall_rounds() {  # WORK ROUNDS RUNS WARMUP [RUNNER...] -- COMMAND...
    local work=$1 rounds=$2 runs=$3 warmup=$4 round command
    local -a runner=() commands order
    shift 4
    while [[ $1 != -- ]]; do runner+=("$1"); shift; done
    shift
    commands=("$@")
    RANDOM=$BENCH_SEED
    for ((round = 0; round < rounds; round++)); do
        order=("${commands[@]}")
        shuffle order
        ${runner[@]+"${runner[@]}"} hyperfine -N --style none --warmup "$warmup" --runs "$runs" \
            --export-csv "$work/wall-$round.csv" "${order[@]}" >/dev/null 2>>"$work/hyperfine.log" ||
            { echo "hyperfine failed; see $work/hyperfine.log" >&2; return 1; }
    done
    for command in "${commands[@]}"; do
        for ((round = 0; round < rounds; round++)); do
            awk -F, -v command="$command" '$1 == command { print $4 * 1e6 }' "$work/wall-$round.csv"
        done | median
    done
}
