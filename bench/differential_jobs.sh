# Sourced by bench/differential.sh and tests/engine/golden_output.sh: which
# runs they make over their inputs, given the option sets in the array
# optsets (the token dump last).
#
#   write_jobs DIR FILE   a line "INPUT SETNUMBER [OPTIONS]" a run into FILE:
#                         each real* input of DIR under every set, each
#                         generated one under the default set, the dump and
#                         two more chosen by its number
write_jobs() {
  local dir=$1 file=$2 last=$((${#optsets[@]} - 1)) f name num i
  for f in "$dir"/*; do
    name=$(basename "$f")
    if [[ $name == real* ]]; then
      for i in "${!optsets[@]}"; do echo "$name $i${optsets[$i]:+ ${optsets[$i]}}"; done
    else
      num=$((10#${name#gen}))
      for i in 0 "$last" $((1 + num % 12)) $((1 + (num * 7 + 5) % (last - 1))); do
        echo "$name $i${optsets[$i]:+ ${optsets[$i]}}"
      done
    fi
  done > "$file"
}
