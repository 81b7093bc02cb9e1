#!/usr/bin/env bash
# How vorn-format's cost grows with its input: the input doubles from size to
# size, and time and instructions must double with it (nothing quadratic),
# while peak memory stays flat (the engine streams). Two shapes:
#   - lines: SQL statements over many lines, from 256 MB up to VORN_SCALING_MAX
#     (default 4 GB), wall time beside cat and peak memory;
#   - one line: the same statements with no line break, from 128 MB up to 1 GB;
#   - instructions (valgrind) on three doublings of each shape, from 4 MB.
#
#   bash bench/input-scaling.sh
#
# VORN_FORMAT names another vorn-format (default: a Release build in
# build-bench/); VORN_RUNS the runs per hyperfine median (default 3).
# Inputs go to bench/out/, which is not committed; each is removed once
# measured.
set -euo pipefail
cd "$(dirname "$0")/.."
out=bench/out
mkdir -p "$out"
bash scripts/deps >&2
source bench/release-build.sh
release_vorn_format
runs=${VORN_RUNS:-3}
max=${VORN_SCALING_MAX:-4294967296}
vf="$exe --no-config -q"

# One block of statements (comments, strings, sub-queries, host variables),
# repeated to 1 MB.
block=$out/scaling-block.sql
: > "$block.tmp"
for i in $(seq 0 99); do
  cat >> "$block.tmp" <<EOF
/* report $i */ select a$i, b as "B$i", count(*) from orders o, lines l
 where o.id = l.order_id and o.status in ('open', 'held; see note') -- due
   and l.qty > (select avg(qty) from lines where part = :part$i)
 group by a$i, b order by 1;
update stock set qty = qty - $i where part in (select part from lines where id = $i);
EOF
done
while [ "$(stat -c %s "$block.tmp")" -lt 1048576 ]; do cat "$block.tmp" "$block.tmp" > "$block.2"; mv "$block.2" "$block.tmp"; done
# A double-dash comment runs to the end of its line: drop it for the one-line shape.
sed 's/ -- due//' "$block.tmp" > "$block"
tr '\n' ' ' < "$block" > "$out/scaling-line-block.sql"
rm -f "$block.tmp"

median() {  # median wall time in seconds of the command line $1 (hyperfine)
  hyperfine -N -w 1 -r "$runs" --export-json "$out/hf.json" "$1" >/dev/null 2>&1
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$out/hf.json"
}
peak_kb() { /usr/bin/time -f %M -o "$out/rss.txt" "$@" >/dev/null 2>&1; cat "$out/rss.txt"; }
# grow FILE BLOCK BYTES: FILE doubled (from BLOCK) until it holds BYTES
grow() {
  [ -s "$1" ] || cp "$2" "$1"
  while [ "$(stat -c %s "$1")" -lt "$3" ]; do cat "$1" "$1" > "$1.2"; mv "$1.2" "$1"; done
}

scale() {  # scale NAME BLOCK FROM TO: BLOCK doubled from FROM bytes up to TO
  local name=$1 f=$out/scaling-$1.sql previous=
  rm -f "$f"
  grow "$f" "$2" "$3"
  printf '%s: median of %d runs (hyperfine), -o /dev/null\n' "$name" "$runs"
  printf '  %9s  %10s %6s %9s  %10s  %12s\n' size vorn-format ratio MB/s cat "peak memory"
  while [ "$(stat -c %s "$f")" -le "$4" ]; do
    local size tv tc kb
    size=$(stat -c %s "$f")
    tv=$(median "$vf $f -o /dev/null")
    tc=$(median "cat $f")
    kb=$(peak_kb $vf "$f" -o /dev/null)
    printf '  %6.0f MB  %8.2f s %6s %9.1f  %8.2f s  %9.1f MB\n' "$(awk -v n="$size" 'BEGIN { print n / 1048576 }')" \
      "$tv" "${previous:+$(awk -v a="$tv" -v b="$previous" 'BEGIN { printf "%.2f", a / b }')}" \
      "$(awk -v n="$size" -v t="$tv" 'BEGIN { print n / 1048576 / t }')" "$tc" \
      "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')"
    previous=$tv
    cat "$f" "$f" > "$f.2"
    mv "$f.2" "$f"
  done
  rm -f "$f"
}

scale lines "$block" 268435456 "$max"
scale one-line "$out/scaling-line-block.sql" 134217728 1073741824

printf 'instructions (valgrind), start-up included\n'
for shape in lines one-line; do
  src=$block
  [ "$shape" = one-line ] && src=$out/scaling-line-block.sql
  f=$out/scaling-instr.sql
  rm -f "$f"
  previous=
  for mb in 4 8 16; do
    grow "$f" "$src" $((mb * 1048576))
    n=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null $vf "$f" -o /dev/null 2>&1 >/dev/null |
      awk '/Collected/ { print $NF }')
    printf '  %-8s %4.0f MB  %14d %s\n' "$shape" "$(awk -v n="$(stat -c %s "$f")" 'BEGIN { print n / 1048576 }')" "$n" \
      "${previous:+ratio $(awk -v a="$n" -v b="$previous" 'BEGIN { printf "%.3f", a / b }')}"
    previous=$n
  done
  rm -f "$f"
done
