# Sourced by the benchmark scripts that time one vorn-format.
#
#   release_vorn_format   sets exe to VORN_FORMAT's absolute path when it is
#                         given, else builds (or brings up to date) a Release
#                         vorn-format in build-bench/ and names that
release_vorn_format() {
  if [ -z "${VORN_FORMAT:-}" ]; then
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_DESKTOP=OFF -DVORN_BUILD_TESTS=OFF >/dev/null
    cmake --build build-bench -j "$(nproc)" --target vorn-format >/dev/null
  fi
  exe=$(realpath "${VORN_FORMAT:-build-bench/cli/vorn-format}")
}
