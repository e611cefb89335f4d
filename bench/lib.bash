# What the scripts of bench/ share, sourced by each: the C programs' flags,
# the order seed, the figures' formatting and Markdown tables, and the
# start-up measurements.
# Changes nothing but the folders it is given.

# How bench/'s C programs are built: the floors, and the shell's start-up
# timer of bench/shell-start.
c_flags=(-O2 -std=gnu11 -Wall -Wextra)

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
# A count and its ratio to BASE (dashes for no count), or a time in µs and
# its ratio, as two cells.
counted() {  # VALUE BASE
    [[ -n $1 ]] || { echo "— | —"; return; }
    echo "$(thousands "$1") | $(ratio "$1" "$2")"
}
timed() { echo "$(awk -v v="$1" 'BEGIN { printf "%.0f", v }') µs | $(ratio "$1" "$2")"; }  # VALUE BASE

# A row of a Markdown table; a table's head is its row of titles and a row
# of alignments, l or r for each column.
row() { printf '| %s ' "$@"; echo '|'; }
table_head() {  # ALIGNMENTS TITLE...
    local k
    row "${@:2}"
    printf '|'
    for ((k = 0; k < ${#1}; k++)); do
        [[ ${1:k:1} == r ]] && printf -- '---:|' || printf -- '---|'
    done
    echo
}

# Splits "[RUNNER...] -- COMMAND..." into the arrays runner and command, which
# the caller declares. A runner runs the command, e.g. in another root, in a
# mount namespace of its own or with an empty environment; none runs it here.
split_runner() {
    runner=()
    while [[ $1 != -- ]]; do runner+=("$1"); shift; done
    shift
    command=("$@")
}

# User-space instructions of one run of COMMAND, from its start to its exit,
# the dynamic loader included: callgrind's "Collected" total. PROFILE keeps
# callgrind's profile (/dev/null for none).
instructions() {  # PROFILE [RUNNER...] -- COMMAND...
    local profile=$1
    local -a runner command
    split_runner "${@:2}"
    "${runner[@]}" valgrind --tool=callgrind --callgrind-out-file="$profile" "${command[@]}" 2>&1 >/dev/null |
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

# The start-up figures of each command, a program and its words: its output
# must not be empty (/bin/true aside), then its instructions with callgrind's
# profile kept as DIR/callgrind-K, the median peak RSS of MEMORY_RUNS runs of
# /usr/bin/time, and its wall time: every command in each of ROUNDS hyperfine
# runs of RUNS runs, in a fresh random order each round drawn from BENCH_SEED,
# so that a slow spell of a shared machine weighs on all alike and none always
# follows the same one; the median over the rounds of its medians, in µs.
# Sets the arrays NAME_ir, NAME_rss and NAME_wall, in the commands' order.
startup() {  # NAME DIR ROUNDS RUNS WARMUP MEMORY_RUNS [RUNNER...] -- COMMAND...
    local -n ir=$1_ir rss=$1_rss wall=$1_wall
    local dir=$2 rounds=$3 runs=$4 warmup=$5 memory_runs=$6 i k round
    local -a runner command order
    split_runner "${@:7}"
    mkdir -p "$dir"
    # A command's words are split where it is given unquoted. Its output is
    # kept in a file: grep -q on a pipe would end the writer early.
    # shellcheck disable=SC2086 # the words of a command are meant to split
    for i in "${!command[@]}"; do
        if [[ ${command[i]} != /bin/true ]] &&
            ! { "${runner[@]}" ${command[i]} >"$dir/output" && [[ -s $dir/output ]]; }; then
            echo "$0: no output from ${command[i]}" >&2
            exit 1
        fi
        ir[i]=$(instructions "$dir/callgrind-$i" "${runner[@]}" -- ${command[i]})
        rss[i]=$(for ((k = 0; k < memory_runs; k++)); do
            "${runner[@]}" /usr/bin/time -f %M ${command[i]} 2>&1 >/dev/null | tail -n 1
        done | median)
    done
    RANDOM=$BENCH_SEED
    for ((round = 0; round < rounds; round++)); do
        order=("${command[@]}")
        shuffle order
        "${runner[@]}" hyperfine -N --style none --warmup "$warmup" --runs "$runs" \
            --export-csv "$dir/wall-$round.csv" "${order[@]}" >/dev/null 2>>"$dir/hyperfine.log" ||
            { echo "$0: hyperfine failed; see $dir/hyperfine.log" >&2; exit 1; }
    done
    for i in "${!command[@]}"; do
        wall[i]=$(for ((round = 0; round < rounds; round++)); do
            awk -F, -v command="${command[i]}" '$1 == command { print $4 * 1e6 }' "$dir/wall-$round.csv"
        done | median)
    done
}
