#!/usr/bin/env bash
# Process search on this machine: the median time of the processes source inside the core host
# (the "ms" of 51 searches, one after another), and the whole host process against ps(1) listing
# the same facts (id, user, start time, name, command) in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${SORVANE_BUILD:-$PWD/build}
out=${SORVANE_BENCH_OUT:-$PWD/bench/out}/processes
mkdir -p "$out"
export HOME=$out/home
mkdir -p "$HOME"

python3 - "$build/sorvane-core" <<'PY'
import json, statistics, subprocess, sys, os
env = dict(os.environ, PATH="/nonexistent", LOCATE_PATH="")
host = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True)
times, counts = [], []
for i in range(51):
    host.stdin.write(json.dumps({"id": i, "cmd": "locate", "args": {"query": "sh", "sources": ["proc"]}}) + "\n")
    host.stdin.flush()
    answer = json.loads(host.stdout.readline())["ok"]
    times.append(answer["ms"]); counts.append(len(answer["hits"]))
host.stdin.close(); host.wait()
processes = sum(1 for name in os.listdir("/proc") if name.isdigit())
print(f"process search in the core host: median {statistics.median(times):.2f} ms over 51 searches "
      f"({processes} processes listed, {statistics.median(counts):.0f} hits for 'sh')")
PY

echo '{"id":1,"cmd":"locate","args":{"query":"sh","sources":["proc"]}}' > "$out/request.json"
hyperfine --style basic --warmup 3 --runs 30 --export-json "$out/hyperfine.json" \
  -n sorvane "env PATH=/nonexistent LOCATE_PATH= $build/sorvane-core < $out/request.json > /dev/null" \
  -n ps "ps -e -o pid=,user=,lstart=,comm=,args= > /dev/null" >/dev/null
python3 - "$out/hyperfine.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours, peer = results["sorvane"], results["ps"]
print(f"whole process: sorvane-core median {ours['median']*1000:.1f} ms, ps median "
      f"{peer['median']*1000:.1f} ms, ratio {ours['median']/peer['median']:.2f}")
PY
