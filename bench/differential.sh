#!/usr/bin/env bash
# Differential check of the engine: runs the driver (differential_driver.cpp)
# built from a reference commit and from this tree over the same inputs and
# option sets, and compares output bytes, status texts and exit status.
#
#   bash bench/differential.sh [COUNT]     COUNT generated inputs (default 1500)
#
# VORN_DIFF_REF names the reference commit (default: the commit the engine's
# speed work started from). Inputs: the real corpus (bench/out/engine-once.sql,
# built by engine-throughput.sh when there), tests/data/corpus/*, examples/*,
# and generated ones (differential_inputs.py). Prints the number of
# comparisons and every difference; exits 1 when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
count=${1:-1500}
ref=${VORN_DIFF_REF:-1be0d05}
jobs=$(nproc)
work=$root/bench/out/diff
rm -rf "$work"
mkdir -p "$work/in" "$work/res"

# The reference driver: the same driver file dropped into a worktree of ref.
refsha=$(git rev-parse --short "$ref")
reftree=${TMPDIR:-/tmp}/vorn-diff-ref-$refsha
if [ ! -d "$reftree" ]; then
  git worktree add --detach "$reftree" "$refsha" >/dev/null 2>&1
fi
cp bench/differential_driver.cpp bench/CMakeLists.txt "$reftree/bench/"
for tree in "$reftree" "$root"; do
  cmake -S "$tree" -B "$tree/build-diff" -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_DESKTOP=OFF \
    -DVORN_BUILD_TESTS=OFF >/dev/null
  cmake --build "$tree/build-diff" -j "$jobs" --target vorn_diff_driver >/dev/null
done
export REF_DRIVER=$reftree/build-diff/bench/vorn_diff_driver
export NEW_DRIVER=$root/build-diff/bench/vorn_diff_driver

# Inputs.
sources=()
for f in bench/out/engine-once.sql bench/out/embedded.pc tests/data/corpus/* examples/*; do
  [ -f "$f" ] && sources+=("$f")
done
n=0
for f in "${sources[@]}"; do
  if [ "$f" = bench/out/embedded.pc ]; then
    head -c 3000000 "$f" > "$work/in/real$n"  # a slice: the whole file is 130 MB
  else
    cp "$f" "$work/in/real$n"
  fi
  n=$((n + 1))
done
python3 bench/differential_inputs.py "$work/in" "${VORN_DIFF_SEED:-7}" "$count" "${sources[@]}"

# Option sets: every value named in the brief of the command line at least once.
optsets=(
  ""
  "alignment=1"
  "alignment=2 keywordCase=2"
  "keywordCase=1 andOrPosition=1"
  "keywordCase=2 andOrPosition=2 multiItem=0"
  "alignment=1 multiItem=0 newLineOnSelect=1"
  "alignment=2 newLineAfterSelect=1 matchParenthesis=0"
  "newLineOnSelect=1 newLineAfterSelect=1 wrapLength=20"
  "wrapLength=20 interval=-2 startIndent=5"
  "interval=-2 andOrPosition=1 tabWidth=8 keywordCase=1"
  "startIndent=5 alignment=1 andOrPosition=2"
  "wrapLines=0 matchParenthesis=0 interval=0"
  "tabWidth=3 wrapLength=40 startIndent=2"
  "runs=2"
  "runs=3 startIndent=5 alignment=2"
  "column=7"
  "column=7 wrapLength=20 newLineOnSelect=1"
  "mode=dump"
)

jobfile=$work/jobs
source bench/differential_jobs.sh
write_jobs "$work/in" "$jobfile"
k=$(find "$work/in" -mindepth 1 -maxdepth 1 | wc -l)

compare() {  # compare INPUT SETNUMBER OPTIONS...: one job, both drivers
  local name=$1 set=$2
  shift 2
  local in=$WORK/in/$name base=$WORK/res/$name.$set
  local rrc=0 nrc=0
  "$REF_DRIVER" "$@" "$in" "$base.ref" 2> "$base.ref.err" || rrc=$?
  "$NEW_DRIVER" "$@" "$in" "$base.new" 2> "$base.new.err" || nrc=$?
  local bad=
  [ "$rrc" = "$nrc" ] || bad="exit $rrc vs $nrc"
  [ "$nrc" != 3 ] || bad="$bad driver-refused-arguments"
  cmp -s "$base.ref.err" "$base.new.err" || bad="$bad status-texts"
  for r in "$base".ref "$base".ref.[0-9]*; do
    [ -e "$r" ] || continue
    cmp -s "$r" "${r/.ref/.new}" || bad="$bad output(${r##*.ref})"
  done
  if [ -n "$bad" ]; then
    echo "DIFF $name [$*]: $bad"
  else
    rm -f "$base".*
  fi
}
export -f compare
export WORK=$work
total=$(wc -l < "$jobfile")
xargs -P "$jobs" -L 1 bash -c 'compare "$@"' _ < "$jobfile" > "$work/report" || true
diffs=$(grep -c '^DIFF' "$work/report" || true)
cat "$work/report"
echo "differential: $total comparisons over $k inputs and ${#optsets[@]} option sets, $diffs differences"
[ "$diffs" = 0 ]
