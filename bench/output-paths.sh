#!/usr/bin/env bash
# Where vorn-format writes, whole process, hyperfine medians side by side:
#   - 50 MB of real SQL to /dev/null, to a file (-o, flushed to disk before
#     it takes the file's name), and to standard output read through a pipe,
#     beside cat of the same file through the same pipe
#   - a tree of 3,000 small files to standard output, --jobs 1 and the default
#
#   bash bench/output-paths.sh
#
# VORN_FORMAT names the vorn-format to time (default: a Release build in
# build-bench/); VORN_FORMAT_BEFORE another one timed beside it (a build of
# an earlier commit); VORN_RUNS the runs per measurement (default 7). The
# inputs are the ones bench/engine-throughput.sh makes in bench/out/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=bench/out
[ -n "${VORN_FORMAT:-}" ] || bash scripts/deps >&2
source bench/release-build.sh
release_vorn_format
before=${VORN_FORMAT_BEFORE:+$(realpath "$VORN_FORMAT_BEFORE")}
runs=${VORN_RUNS:-7}
corpus=$out/engine-50mb.sql
tree=$out/tree-3000
if [ ! -s "$corpus" ] || [ ! -d "$tree" ]; then
  echo "bench/out has no engine-50mb.sql or tree-3000: run bash bench/engine-throughput.sh once" >&2
  exit 1
fi

median() {  # median wall seconds of the command line $1; $2: hyperfine's --output
  hyperfine -N -w 1 -r "$runs" --output="${2:-null}" --export-json "$out/hf-paths.json" "$1" >/dev/null 2>&1 ||
    hyperfine -N -w 1 -r "$runs" -i --output="${2:-null}" --export-json "$out/hf-paths.json" "$1" >/dev/null 2>&1
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$out/hf-paths.json"
}
row() {  # row LABEL ARGS [OUTPUT]: vorn-format (and the one before) with ARGS
  local a b=
  a=$(median "$exe --no-config -q $2" "${3:-}")
  [ -n "$before" ] && b=$(median "$before --no-config -q $2" "${3:-}")
  printf '  %-34s %7.3f s' "$1" "$a"
  [ -n "$b" ] && printf '   before %7.3f s' "$b"
  printf '\n'
}

mb=$(awk -v n="$(stat -c %s "$corpus")" 'BEGIN { print n / 1e6 }')
printf 'whole process, medians of %d runs (hyperfine); %.1f MB of SQL\n' "$runs" "$mb"
row "-o /dev/null" "$corpus -o /dev/null"
row "-o FILE" "$corpus -o $out/paths-out.sql"
row "standard output (a pipe)" "$corpus" pipe
printf '  %-34s %7.3f s\n' "cat, standard output (a pipe)" "$(median "cat $corpus" pipe)"
rm -f "$out/paths-out.sql"
echo "3,000 files to standard output (a pipe)"
row "--jobs 1" "-r -j 1 $tree" pipe
row "default --jobs ($(nproc) processors)" "-r $tree" pipe
