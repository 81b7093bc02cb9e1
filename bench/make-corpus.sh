#!/usr/bin/env bash
# Assembles bench/out/corpus.sql, a large real SQL corpus: the SQL files that
# Debian's postgresql-15 package ships (installed when missing), concatenated
# in byte order of their paths and repeated to about 100 MB. The same package
# version gives the same corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
src=/usr/share/postgresql/15
if [ ! -d "$src" ]; then
  sudo=; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends postgresql-15
fi
out=bench/out
mkdir -p "$out"
one=$out/corpus-once.sql
find "$src" -name '*.sql' -type f -print0 | LC_ALL=C sort -z | xargs -0 cat > "$one"
size=$(stat -c %s "$one")
[ "$size" -gt 0 ] || { echo "no SQL files under $src" >&2; exit 1; }
target=${VORN_CORPUS_BYTES:-100000000}
: > "$out/corpus.sql.tmp"
for ((i = 0; i * size < target; i++)); do cat "$one" >> "$out/corpus.sql.tmp"; done
mv "$out/corpus.sql.tmp" "$out/corpus.sql"
rm -f "$one"
echo "$out/corpus.sql: $(stat -c %s "$out/corpus.sql") bytes ($i copies of $size)" >&2
