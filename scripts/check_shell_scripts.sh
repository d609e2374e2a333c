#!/usr/bin/env bash
# Every shell script of the repository through shellcheck (its settings in .shellcheckrc): files named
# *.sh or *.bash, and any other file whose first line runs a shell.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v shellcheck >/dev/null || { echo "shellcheck is missing; run scripts/deps.sh test" >&2; exit 1; }
scripts=()
while IFS= read -r -d '' file; do
  if [[ $file == *.sh || $file == *.bash ]] || head -n 1 "$file" | grep -qE '^#!.*\b(ba|da|k)?sh\b'; then
    scripts+=("$file")
  fi
done < <(find . \( -name .git -o -name node_modules -o -name artifacts -o -path './build*' -o -path ./bench/out \) \
  -prune -o -type f -print0 | sort -z)
shellcheck "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts clean"
