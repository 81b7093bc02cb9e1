#!/usr/bin/env bash
# Byte-identity guard of the engine: formats a fixed set of inputs under many
# option sets (and the token dump) with the differential driver and compares a
# hash of every output, status text and result with tests/data/golden-output.txt.
#
#   golden_output.sh DRIVER            compare (exit 1 on any difference)
#   golden_output.sh DRIVER --update   write the expected file anew
#
# Inputs: tests/data/corpus/*, examples/orders.sql, and the inputs that
# bench/differential_inputs.py generates from them with a fixed seed (slices,
# mutations, CR LF and NUL variants, tokens near the read and match limits,
# deep nesting, token soups). Only an intended change of the output may
# rewrite the expected file.
set -euo pipefail
driver=$1
mode=${2:-check}
root=$(cd "$(dirname "$0")/../.." && pwd)
expected=$root/tests/data/golden-output.txt
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-golden-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"

sources=("$root"/tests/data/corpus/{ddl.sql,dml.sql,embedded.pc,queries.sql,report.cob}
         "$root"/examples/orders.sql)
n=0
for f in "${sources[@]}"; do
  cp "$f" "$work/in/real$n"
  n=$((n + 1))
done
python3 "$root/bench/differential_inputs.py" "$work/in" 11 240 "${sources[@]}"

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
  "column=7 wrapLength=20 newLineOnSelect=1"
  "mode=dump"
)

jobs=$work/jobs
source "$root/bench/differential_jobs.sh"
write_jobs "$work/in" "$jobs"

one() {  # one INPUT SETNUMBER OPTIONS...: "INPUT SET HASH"
  local name=$1 set=$2
  shift 2
  local base=$WORK/$name.$set rc=0
  "$DRIVER" "$@" "$WORK/in/$name" "$base.out" 2> "$base.err" || rc=$?
  if [ "$rc" = 3 ]; then  # the driver refused its arguments
    echo "$name $set bad-arguments"
    return
  fi
  local hash
  hash=$( { echo "exit $rc"; cat "$base.err"; for o in "$base".out*; do echo "== ${o##*.out}"; cat "$o"; done; } |
          sha256sum | cut -c1-16)
  rm -f "$base".*
  echo "$name $set $hash"
}
export -f one
export WORK=$work DRIVER=$driver
xargs -P 4 -L 1 bash -c 'one "$@"' _ < "$jobs" | LC_ALL=C sort -k1,1 -k2,2n > "$work/actual"
[ "$(wc -l < "$work/actual")" = "$(wc -l < "$jobs")" ] || { echo "some runs gave no hash" >&2; exit 1; }
if grep bad-arguments "$work/actual" >&2; then exit 1; fi

if [ "$mode" = --update ]; then
  cp "$work/actual" "$expected"
  echo "wrote $(wc -l < "$expected") hashes to $expected"
  exit 0
fi
if ! diff "$expected" "$work/actual" > "$work/diff"; then
  echo "output differs from tests/data/golden-output.txt (input, option set, hash):" >&2
  grep '^[<>]' "$work/diff" | head -40 >&2
  exit 1
fi
echo "golden output: $(wc -l < "$work/actual") runs identical"
