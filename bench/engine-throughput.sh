#!/usr/bin/env bash
# Whole-process figures of vorn-format, each beside cat of the same input
# (wall times are hyperfine medians; instruction counts are valgrind's, which
# stay put where wall time on a shared machine does not):
#   - MB/s on 50 MB of real pure SQL (-o /dev/null) and on an embedded-SQL file
#   - the engine alone (FormatFile in one process, vorn_bench) on the 50 MB
#     file with the matching pipelined and on one thread
#   - instructions per input byte on a 5 MB slice (the start-up subtracted),
#     all threads together and the busiest thread alone
#   - start-up: a 10-byte file
#   - a tree of 3,000 small files to standard output, --jobs 1 and the default
#   - peak memory on 1 GB
#
#   bash bench/engine-throughput.sh
#
# VORN_FORMAT names another vorn-format to time (default: a Release build in
# build-bench/); VORN_RUNS the runs per hyperfine measurement (default 7).
# Inputs go to bench/out/, which is not committed.
set -euo pipefail
cd "$(dirname "$0")/.."
out=bench/out
mkdir -p "$out"
bash scripts/deps >&2
source bench/release-build.sh
release_vorn_format
# The engine benchmarks come from build-bench/ (or VORN_BENCH, another build's).
bench_exe=${VORN_BENCH:-build-bench/bench/vorn_bench}
[ -n "${VORN_BENCH:-}" ] || cmake --build build-bench -j "$(nproc)" --target vorn_bench >/dev/null 2>&1 || true
runs=${VORN_RUNS:-7}

src=/usr/share/postgresql/15
if [ ! -d "$src" ]; then
  sudo=; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends postgresql-15
fi

# The classification pass pairs quotes differently from the formatting pass
# (a keyword phrase swallows the character after its blanks), so a plain
# concatenation of real scripts can pair two far-apart quotes into one token
# over the scanner's limit. The engine corpus takes each PostgreSQL script in
# path order only when the text so far still formats, then repeats that.
if [ ! -s "$out/engine-once.sql" ]; then
  : > "$out/engine-once.sql"
  find /usr/share/postgresql -name '*.sql' -type f -print0 | LC_ALL=C sort -z |
    while IFS= read -r -d '' f; do
      cat "$out/engine-once.sql" "$f" > "$out/engine-try.sql"
      if "$exe" --no-config "$out/engine-try.sql" -o /dev/null >/dev/null 2>&1; then
        mv "$out/engine-try.sql" "$out/engine-once.sql"
      fi
    done
  rm -f "$out/engine-try.sql"
fi
repeat_to() {  # repeat_to FILE BYTES: engine-once.sql repeated to at least BYTES
  local n
  n=$(stat -c %s "$1" 2>/dev/null || echo 0)
  [ "$n" -ge "$2" ] && return
  : > "$1"
  while [ "$(stat -c %s "$1")" -lt "$2" ]; do cat "$out/engine-once.sql" >> "$1"; done
}
repeat_to "$out/engine-50mb.sql" 50000000
head -c 5000000 "$out/engine-50mb.sql" > "$out/engine-5mb.sql"
printf 'SELECT 1;\n' > "$out/tiny.sql"

# Embedded SQL: every corpus statement inside a C function as EXEC SQL, with
# host lines between them.
if [ ! -s "$out/embedded.pc" ]; then
  awk 'BEGIN { RS = ";"; print "#include <stdio.h>" }
       NF { gsub(/EXEC|exec/, "exe_"); printf "int f%d(void)\n{\n    EXEC SQL %s;\n    return sqlca.sqlcode;\n}\n", NR, $0 }' \
    "$out/engine-50mb.sql" > "$out/embedded.pc"
fi

# The 3,000-file tree: the PostgreSQL scripts repeated, 30 folders of 100.
tree=$out/tree-3000
if [ "$(find "$tree" -name '*.sql' 2>/dev/null | wc -l)" -ne 3000 ]; then
  rm -rf "$tree"
  mapfile -d '' sources < <(find "$src" -name '*.sql' -type f -print0 | LC_ALL=C sort -z)
  for ((i = 0; i < 3000; i++)); do
    mkdir -p "$tree/$(printf 'd%02d' $((i % 30)))"
    cp "${sources[i % ${#sources[@]}]}" "$tree/$(printf 'd%02d/f%04d.sql' $((i % 30)) "$i")"
  done
fi

median() {  # median wall time in seconds of the command line $1 (hyperfine)
  hyperfine -N -w 2 -r "$runs" --export-json "$out/hf.json" "$1" >/dev/null 2>&1 ||
    hyperfine -N -w 2 -r "$runs" -i --export-json "$out/hf.json" "$1" >/dev/null 2>&1
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$out/hf.json"
}
size_mb() { awk -v n="$(stat -c %s "$1")" 'BEGIN { print n / 1e6 }'; }
vf="$exe --no-config -q"

rate() { awk -v m="$1" -v t="$2" 'BEGIN { print m / t }'; }
echo "whole process, medians of $runs runs (hyperfine)"
for f in "$out/engine-50mb.sql" "$out/embedded.pc"; do
  mb=$(size_mb "$f")
  tv=$(median "$vf $f -o /dev/null")
  tc=$(median "cat $f")
  printf '  %-16s %6.1f MB  vorn-format %6.3f s %7.1f MB/s   cat %6.3f s %8.1f MB/s\n' \
    "$(basename "$f")" "$mb" "$tv" "$(rate "$mb" "$tv")" "$tc" "$(rate "$mb" "$tc")"
done

# The whole process held to one processor, where the engine runs no thread
# of its own (taskset; the figure also carries that processor's load).
if command -v taskset >/dev/null; then
  f=$out/engine-50mb.sql
  mb=$(size_mb "$f")
  cpu=$(taskset -pc $$ | awk -F'[ ,:-]+' '{ print $(NF) }')
  tv=$(median "taskset -c $cpu $vf $f -o /dev/null")
  tc=$(median "taskset -c $cpu cat $f")
  printf '  %-16s %6.1f MB  vorn-format %6.3f s %7.1f MB/s   cat %6.3f s %8.1f MB/s  (one processor)\n' \
    "$(basename "$f")" "$mb" "$tv" "$(rate "$mb" "$tv")" "$tc" "$(rate "$mb" "$tc")"
fi

# One thread against pipelined, in one process, by the engine's own switch
# (pinning the whole process to one processor measures that processor's
# load as much as the engine on a shared machine).
if [ -x "$bench_exe" ]; then
  echo "engine alone on $(basename "$out/engine-50mb.sql"), medians of $runs runs (vorn_bench, FormatFile)"
  VORN_BENCH_CORPUS=$out/engine-50mb.sql "$bench_exe" \
    --benchmark_filter='BM_FormatCorpus/|BM_ClassifyCorpus|BM_RecordCorpus' \
    --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true 2>/dev/null |
    awk -v mb="$(size_mb "$out/engine-50mb.sql")" '/_median/ {
      n = $1; sub(/_median$/, "", n)
      name = n == "BM_FormatCorpus/0" ? "one thread" : n == "BM_FormatCorpus/1" ? "pipelined" : \
             n == "BM_ClassifyCorpus" ? "  of one thread: the classification pass" : \
             "  of one thread: the SQL matching"
      printf "  %-42s %6.3f s %7.1f MB/s\n", name, $2 / 1000, mb * 1000 / $2 }'
fi

# Instructions: valgrind counts every instruction of the process; the count
# of the tiny file is the start-up, taken off before dividing by the bytes.
# A pipelined run counts on two threads: the sum is the work, the busiest
# thread bounds the wall time (the start-up is taken off it too when it is
# the thread that started the process).
instr() {  # "ALL BUSIEST FIRST": instructions of the command "$@": all threads, the
           # busiest, and 1 when the busiest is the first thread
  local d
  d=$(mktemp -d "$out/callgrind-XXXXXX")
  valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$d/cg" "$@" >/dev/null 2>&1
  awk '/^summary:/ { s += $2; if ($2 > m) { m = $2; f = (FNR == NR) } } END { print s, m, f + 0 }' \
    "$d"/cg-01 $(ls "$d"/cg-* | tail -n +2)
  rm -rf "$d"
}
slice=$out/engine-5mb.sql
bytes=$(stat -c %s "$slice")
read -r iv ivm ivfirst < <(instr $vf "$slice" -o /dev/null)
read -r iv0 _ _ < <(instr $vf "$out/tiny.sql" -o /dev/null)
read -r ic _ _ < <(instr cat "$slice")
read -r ic0 _ _ < <(instr cat "$out/tiny.sql")
per_byte() { awk -v a="$1" -v b="$2" -v n="$bytes" 'BEGIN { print (a - b) / n }'; }
printf 'instructions per byte (5 MB slice, start-up taken off)\n'
printf '  vorn-format %6.1f (busiest thread %.1f)   cat %6.2f   start-up: vorn-format %.2f M, cat %.2f M\n' \
  "$(per_byte "$iv" "$iv0")" "$(per_byte "$ivm" "$((ivfirst ? iv0 : 0))")" "$(per_byte "$ic" "$ic0")" \
  "$(awk -v a="$iv0" 'BEGIN { print a / 1e6 }')" "$(awk -v a="$ic0" 'BEGIN { print a / 1e6 }')"

tt=$(median "$vf $out/tiny.sql -o /dev/null")
tc=$(median "cat $out/tiny.sql")
printf 'start-up (10-byte file)\n  vorn-format %6.2f ms   cat %6.2f ms\n' \
  "$(awk -v t="$tt" 'BEGIN { print t * 1000 }')" "$(awk -v t="$tc" 'BEGIN { print t * 1000 }')"

tmb=$(find "$tree" -name '*.sql' -type f -printf '%s\n' | awk '{ s += $1 } END { print s / 1e6 }')
t1=$(median "$vf -r -j 1 $tree")
tn=$(median "$vf -r $tree")
tc=$(median "find $tree -name *.sql -type f -exec cat {} +")
printf '3,000 files (%.1f MB) to standard output\n' "$tmb"
printf '  --jobs 1 %6.3f s   default (%d processors) %6.3f s   cat %6.3f s\n' "$t1" "$(nproc)" "$tn" "$tc"

# Peak memory on 1 GB: the engine streams, so it must not grow with the input.
big=$out/big.sql
repeat_to "$big" 1000000000
/usr/bin/time -f %M -o "$out/rss.txt" $vf "$big" -o /dev/null 2>/dev/null ||
  echo "vorn-format failed on $big (exit $?)" >&2
/usr/bin/time -f %M -o "$out/rss-cat.txt" cat "$big" >/dev/null
printf 'peak memory on 1 GB\n  vorn-format %6.1f MB   cat %6.1f MB\n' \
  "$(awk '{ print $1 / 1024 }' "$out/rss.txt")" "$(awk '{ print $1 / 1024 }' "$out/rss-cat.txt")"
