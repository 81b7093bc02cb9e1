#!/usr/bin/env bash
# In-place formatting of 5,000 files with one job and with one job per
# processor (whole process, wall time, best of 3, each on a fresh copy):
# seconds, the speed-up and MB/s. The files are the SQL files that Debian's
# postgresql-15 package ships (installed when missing), repeated to 5,000.
set -euo pipefail
cd "$(dirname "$0")/.."
out=bench/out
files=${VORN_BENCH_FILES:-5000}
mkdir -p "$out"
bash scripts/deps >&2
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_DESKTOP=OFF -DVORN_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" --target vorn-format >/dev/null
exe=$PWD/build-bench/cli/vorn-format

src=/usr/share/postgresql/15
if [ ! -d "$src" ]; then
  sudo=; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends postgresql-15
fi

base=$out/inplace-base
if [ "$(find "$base" -name '*.sql' 2>/dev/null | wc -l)" -ne "$files" ]; then
  rm -rf "$base"
  mkdir -p "$base"
  mapfile -d '' sources < <(find "$src" -name '*.sql' -type f -print0 | LC_ALL=C sort -z)
  [ "${#sources[@]}" -gt 0 ] || { echo "no SQL files under $src" >&2; exit 1; }
  for ((i = 0; i < files; i++)); do
    cp "${sources[i % ${#sources[@]}]}" "$base/$(printf 'f%05d' "$i").sql"
  done
fi
bytes=$(find "$base" -name '*.sql' -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
mb=$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')

work=$out/inplace-work
run() {  # best wall time of 3 runs of vorn-format -i -j $1 over a fresh copy
  local best= status=0
  for _ in 1 2 3; do
    rm -rf "$work"
    cp -r "$base" "$work"
    sync
    local s e
    s=$(date +%s.%N)
    "$exe" --no-config -q -i -r -j "$1" "$work" || status=$?
    e=$(date +%s.%N)
    best=$(awk -v s="$s" -v e="$e" -v b="$best" 'BEGIN { t = e - s; if (b == "" || t < b) b = t; print b }')
  done
  [ "$status" -eq 0 ] || echo "vorn-format -j $1 ended with exit status $status" >&2
  echo "$best"
}

n=$(nproc)
t1=$(run 1)
tn=$(run "$n")
rm -rf "$work"
printf '%d files, %.1f MB, in place (with backups)\n' "$files" "$mb"
printf '  --jobs 1   %7.2f s  %7.1f MB/s\n' "$t1" "$(awk -v m="$mb" -v t="$t1" 'BEGIN { print m / t }')"
printf '  --jobs %-3d %7.2f s  %7.1f MB/s  speed-up %.1f\n' "$n" "$tn" \
  "$(awk -v m="$mb" -v t="$tn" 'BEGIN { print m / t }')" "$(awk -v a="$t1" -v b="$tn" 'BEGIN { print a / b }')"
