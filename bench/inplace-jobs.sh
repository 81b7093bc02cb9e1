#!/usr/bin/env bash
# In-place formatting of 5,000 files with one job and with one job per
# processor (whole process, wall time, best of 3, each on a fresh copy):
# seconds, the speed-up and MB/s. The files are the SQL files that Debian's
# postgresql-15 package ships (installed when missing), repeated to 5,000,
# laid out two ways: 50 folders of 100 files (a project tree), and all in one
# folder, where renames and creations queue on the folder's lock in the kernel.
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

# $1: folder, $2: number of subfolders (1: the files directly in the folder)
make_tree() {
  local base=$1 folders=$2
  if [ "$(find "$base" -name '*.sql' 2>/dev/null | wc -l)" -eq "$files" ]; then return; fi
  rm -rf "$base"
  mkdir -p "$base"
  local i dir
  for ((i = 0; i < files; i++)); do
    dir=$base
    [ "$folders" -gt 1 ] && dir=$base/$(printf 'd%02d' $((i % folders)))
    mkdir -p "$dir"
    cp "${sources[i % ${#sources[@]}]}" "$dir/$(printf 'f%05d' "$i").sql"
  done
}
mapfile -d '' sources < <(find "$src" -name '*.sql' -type f -print0 | LC_ALL=C sort -z)
[ "${#sources[@]}" -gt 0 ] || { echo "no SQL files under $src" >&2; exit 1; }

work=$out/inplace-work
run() {  # best wall time of 3 runs of vorn-format -i -j $2 over a fresh copy of $1
  local best= status=0
  for _ in 1 2 3; do
    rm -rf "$work"
    cp -r "$1" "$work"
    sync
    local s e
    s=$(date +%s.%N)
    "$exe" --no-config -q -i -r -j "$2" "$work" || status=$?
    e=$(date +%s.%N)
    best=$(awk -v s="$s" -v e="$e" -v b="$best" 'BEGIN { t = e - s; if (b == "" || t < b) b = t; print b }')
  done
  # Status 2 here means files the engine refuses (a token over its limit);
  # they are left as they were and counted in the megabytes all the same.
  [ "$status" -eq 0 ] || echo "vorn-format -j $2 ended with exit status $status" >&2
  echo "$best"
}

n=$(nproc)
for layout in "50 folders of 100:50" "one folder:1"; do
  name=${layout%%:*} folders=${layout##*:}
  base=$out/inplace-$folders
  make_tree "$base" "$folders"
  bytes=$(find "$base" -name '*.sql' -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
  mb=$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')
  t1=$(run "$base" 1)
  tn=$(run "$base" "$n")
  printf '%d files in %s, %.1f MB, in place (with backups)\n' "$files" "$name" "$mb"
  printf '  --jobs 1   %7.2f s  %7.1f MB/s\n' "$t1" "$(awk -v m="$mb" -v t="$t1" 'BEGIN { print m / t }')"
  printf '  --jobs %-3d %7.2f s  %7.1f MB/s  speed-up %.1f\n' "$n" "$tn" \
    "$(awk -v m="$mb" -v t="$tn" 'BEGIN { print m / t }')" "$(awk -v a="$t1" -v b="$tn" 'BEGIN { print a / b }')"
done
rm -rf "$work"
