#!/usr/bin/env python3
"""Times unscoped file searches through the core host's plocate adapter against plocate itself.

Usage: index_bench.py CORE_HOST DATABASE HOME RUNS TOKEN...

For each token, alternates a `locate` request to one running core host (whose index is DATABASE,
through LOCATE_PATH) with a direct `plocate -d DATABASE -i -l 1600 TOKEN`, and prints the median
wall times and their ratio. The host's time is the round trip of the request, so it holds the
plocate runs, ranking, metadata reads and the JSON answer.
"""
import json
import os
import statistics
import subprocess
import sys
import time


def main():
    host_path, database, home, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    tokens = sys.argv[5:]
    env = dict(os.environ, LOCATE_PATH=database, HOME=home,
               XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"))
    host = subprocess.Popen([host_path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env,
                            text=True)
    next_id = 0

    def sorvane(token):
        nonlocal next_id
        next_id += 1
        request = {"id": next_id, "cmd": "locate",
                   "args": {"query": token, "sources": ["files"], "limit": 400}}
        start = time.perf_counter()
        host.stdin.write(json.dumps(request) + "\n")
        host.stdin.flush()
        answer = json.loads(host.stdout.readline())
        wall = (time.perf_counter() - start) * 1000
        if answer["ok"]["errors"]:
            sys.exit(f"the core host failed: {answer['ok']['errors']}")
        return wall, answer["ok"]["ms"], len(answer["ok"]["hits"])

    def plocate(token):
        start = time.perf_counter()
        done = subprocess.run(["plocate", "-d", database, "-i", "-l", "1600", token],
                              stdout=subprocess.PIPE, check=False)
        wall = (time.perf_counter() - start) * 1000
        return wall, done.stdout.count(b"\n")

    for token in tokens:
        for _ in range(3):  # warm the page cache and the host
            sorvane(token)
            plocate(token)
        ours, ours_inner, theirs = [], [], []
        for _ in range(runs):
            wall, inner, hits = sorvane(token)
            ours.append(wall)
            ours_inner.append(inner)
            peer_wall, lines = plocate(token)
            theirs.append(peer_wall)
        ratio = statistics.median(ours) / statistics.median(theirs)
        verdict = "within" if ratio <= 1.5 else "ABOVE"
        print(f"index: {token!r}: sorvane {statistics.median(ours):.2f} ms "
              f"(answer ms {statistics.median(ours_inner):.2f}, {hits} hits) vs "
              f"plocate -l 1600 {statistics.median(theirs):.2f} ms ({lines} lines): "
              f"ratio {ratio:.2f}, {verdict} the 1.5 target (median of {runs})")
    host.stdin.close()
    host.wait()


if __name__ == "__main__":
    main()
