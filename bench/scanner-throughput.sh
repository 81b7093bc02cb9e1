#!/usr/bin/env bash
# Scanner throughput, whole process: `vorn-format --dump-tokens` of the corpus
# to /dev/null next to `cat` of the same file, best of 5 runs each, in MB/s.
# VORN_FORMAT names another vorn-format to time.
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-bench/out/corpus.sql}
exe=${VORN_FORMAT:-}
if [ -z "$exe" ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_DESKTOP=OFF -DVORN_BUILD_TESTS=OFF >/dev/null
  cmake --build build-bench -j "$(nproc)" --target vorn-format >/dev/null
  exe=build-bench/cli/vorn-format
fi
[ -s "$corpus" ] || bash bench/make-corpus.sh

best() {  # best wall time of 5 runs of "$@", in seconds
  local b= s e
  for _ in 1 2 3 4 5; do
    s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N)
    b=$(awk -v s="$s" -v e="$e" -v b="$b" 'BEGIN { t = e - s; if (b == "" || t < b) b = t; print b }')
  done
  echo "$b"
}

mb=$(awk -v n="$(stat -c %s "$corpus")" 'BEGIN { print n / 1e6 }')
tokens=$("$exe" --dump-tokens "$corpus" | wc -l)
tv=$(best "$exe" --dump-tokens "$corpus")
tc=$(best cat "$corpus")
printf '%s: %.1f MB, %d tokens\n' "$corpus" "$mb" "$tokens"
printf 'vorn-format --dump-tokens %8.1f MB/s (%.3f s)\n' "$(awk -v m="$mb" -v t="$tv" 'BEGIN { print m / t }')" "$tv"
printf 'cat                       %8.1f MB/s (%.3f s)\n' "$(awk -v m="$mb" -v t="$tc" 'BEGIN { print m / t }')" "$tc"
