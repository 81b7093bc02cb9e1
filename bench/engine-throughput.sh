#!/usr/bin/env bash
# Whole-engine throughput of vorn-format (whole process) on the real corpus
# (pure SQL) and on a large embedded-SQL input, next to cat of the same file;
# then peak memory on a generated 1 GB input. Nothing here is committed output.
set -euo pipefail
cd "$(dirname "$0")/.."
out=bench/out
mkdir -p "$out"
bash scripts/deps >&2
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_DESKTOP=OFF -DVORN_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" --target vorn-format >/dev/null
exe=build-bench/cli/vorn-format

[ -s "$out/corpus.sql" ] || bash bench/make-corpus.sh >&2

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
      if "$exe" "$out/engine-try.sql" -o /dev/null >/dev/null 2>&1; then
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
repeat_to "$out/engine-corpus.sql" 100000000

# Embedded SQL: every corpus statement inside a C function as EXEC SQL, with
# host lines between them.
if [ ! -s "$out/embedded.pc" ]; then
  awk 'BEGIN { RS = ";"; print "#include <stdio.h>" }
       NF { gsub(/EXEC|exec/, "exe_"); printf "int f%d(void)\n{\n    EXEC SQL %s;\n    return sqlca.sqlcode;\n}\n", NR, $0 }' \
    "$out/engine-corpus.sql" > "$out/embedded.pc"
fi

best() {  # best wall time of 5 runs of "$@", in seconds
  local b=
  for _ in 1 2 3 4 5; do
    local s e
    s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N)
    b=$(awk -v s="$s" -v e="$e" -v b="$b" 'BEGIN { t = e - s; if (b == "" || t < b) b = t; print b }')
  done
  echo "$b"
}

for f in "$out/engine-corpus.sql" "$out/embedded.pc"; do
  "$exe" "$f" -o /dev/null >/dev/null 2>&1 || echo "note: vorn-format exits $? on $f" >&2
  mb=$(awk -v n="$(stat -c %s "$f")" 'BEGIN { print n / 1e6 }')
  tv=$(best "$exe" "$f" -o /dev/null)
  tc=$(best cat "$f")
  printf '%-22s %8.1f MB  vorn-format %7.1f MB/s  cat %8.1f MB/s\n' "$(basename "$f")" "$mb" \
    "$(awk -v m="$mb" -v t="$tv" 'BEGIN { print m / t }')" "$(awk -v m="$mb" -v t="$tc" 'BEGIN { print m / t }')"
done

# Peak memory on 1 GB: the engine streams, so it must not grow with the input.
big=$out/big.sql
repeat_to "$big" 1000000000
/usr/bin/time -f %M -o "$out/rss.txt" "$exe" "$big" -o /dev/null 2>/dev/null || echo "vorn-format failed on $big (exit $?)" >&2
printf '1 GB input: peak RSS %.1f MB\n' "$(awk '{ print $1 / 1024 }' "$out/rss.txt")"
