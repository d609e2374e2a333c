#!/usr/bin/env bash
# Starts Sorvane from a build folder: the window when it has been built, else the core host.
set -euo pipefail
build=${1:-build}
if [[ -x "$build/sorvane" ]]; then
  exec "$build/sorvane"
fi
cat >&2 <<TXT
The window is not built yet, so this starts the core host on the terminal.
Type one request per line, for example:
  {"id":1,"cmd":"locate","args":{"query":"report","sources":["files"],"scope":{"path":"$HOME","indexed":false}}}
End with Ctrl+D.
TXT
exec "$build/sorvane-core"
