#!/usr/bin/env python3
"""In-memory walk of a 1,000,000-entry tree: listing time against find, scoped search time against
grep -F -i over the same path list, and the walk's bytes per path."""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from host import Host, median  # noqa: E402

build, tree = sys.argv[1], sys.argv[2]
RUNS = 5


def timed(command, **kwargs):
    start = time.perf_counter()
    subprocess.run(command, check=False, **kwargs)
    return (time.perf_counter() - start) * 1000


def walk_once():
    host = Host(build)
    scope = {"path": tree, "indexed": False}
    start = time.perf_counter()
    host.call("locate", {"query": "warmup", "sources": [], "scope": scope})
    while True:
        count, complete = host.call("place_progress", {"path": tree})
        if complete:
            break
        time.sleep(0.002)
    elapsed = (time.perf_counter() - start) * 1000
    return host, elapsed, count


subprocess.run(["find", tree, "-printf", "%p\n"], stdout=subprocess.DEVNULL)  # warm the cache
find_ms = median([timed(["find", tree, "-printf", "%p\n"], stdout=subprocess.DEVNULL) for _ in range(RUNS)])
walks = []
for _ in range(RUNS):
    host, ms, count = walk_once()
    walks.append(ms)
    host.close()
walk_ms = median(walks)
print(f"walk: {count} paths in {walk_ms:.0f} ms; find {find_ms:.0f} ms; ratio sorvane/find {walk_ms / find_ms:.2f}")

listing = os.path.join(os.environ.get("SORVANE_BENCH_OUT", "/tmp"), "tree-paths.txt")
with open(listing, "w") as out:
    subprocess.run(["find", tree, "-printf", "%p\n"], stdout=out)

host, _, _ = walk_once()
scope = {"path": tree, "indexed": False}
# Many matches, two words, a word with a letter outside ASCII, and no match. grep's output goes to a
# pipe, as a search's answer does: to /dev/null it would stop at the first match.
for query in ["budget", "budget 2021", "kyoto img_", "müller", "zzqx"]:
    core_ms, round_trip = [], []
    for _ in range(21):
        start = time.perf_counter()
        answer = host.call("locate", {"query": query, "sources": [], "scope": scope})
        round_trip.append((time.perf_counter() - start) * 1000)
        core_ms.append(answer["ms"])
    words = query.split()
    pipeline = " | ".join([f"grep -F -i -- '{words[0]}' '{listing}'"] +
                          [f"grep -F -i -- '{word}'" for word in words[1:]]) + " | cat >/dev/null"
    grep_ms = median([timed(["sh", "-c", pipeline]) for _ in range(RUNS * 2)])
    hits = len(answer["hits"])
    print(f"search '{query}': core {median(core_ms):.1f} ms (round trip {median(round_trip):.1f} ms, "
          f"{hits} hits); grep {grep_ms:.1f} ms; ratio sorvane/grep {median(round_trip) / grep_ms:.3f}")
host.close()

memory = json.loads(subprocess.run([os.path.join(build, "sorvane-bench-walk"), tree],
                                   capture_output=True, text=True, check=True).stdout)
print(f"memory: {memory['bytes_per_path']:.1f} bytes per path held for {memory['path_bytes_per_path']:.1f} "
      f"path bytes per path ({memory['held_bytes'] / memory['path_bytes']:.3f} x path bytes, "
      f"{memory['overhead_per_path']:.1f} bytes per path over them)")
