#!/usr/bin/env python3
"""Times unscoped file searches through the core host's plocate adapter against plocate itself.

Usage: index_bench.py BUILD DATABASE HOME RUNS TOKEN...

For each token, alternates a `locate` request to one running core host (whose index is DATABASE,
through LOCATE_PATH) with a direct `plocate -d DATABASE -i -l 1600 TOKEN`, and prints the median
wall times and their ratio. The host's time is the round trip of the request, so it holds the
plocate runs, the ranking, the metadata reads and the JSON answer.
"""
import os
import subprocess
import sys
import time

from host import Host, median


def main():
    build, database, home, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    database = os.path.abspath(database)
    home = os.path.abspath(home)
    host = Host(build, {"LOCATE_PATH": database, "HOME": home,
                        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                        "XDG_DATA_HOME": os.path.join(home, ".local/share")})

    def sorvane(token):
        start = time.perf_counter()
        answer = host.call("locate", {"query": token, "sources": ["files"], "limit": 400})
        wall = (time.perf_counter() - start) * 1000
        if answer["errors"]:
            sys.exit(f"the core host failed: {answer['errors']}")
        return wall, answer["ms"], len(answer["hits"])

    def plocate(token):
        start = time.perf_counter()
        done = subprocess.run(["plocate", "-d", database, "-i", "-l", "1600", token],
                              stdout=subprocess.PIPE, check=False)
        return (time.perf_counter() - start) * 1000, done.stdout.count(b"\n")

    for token in sys.argv[5:]:
        for _ in range(3):  # warm the page cache and the host
            sorvane(token)
            plocate(token)
        ours, ours_inner, theirs = [], [], []
        for _ in range(runs):
            wall, inner, hits = sorvane(token)
            ours.append(wall)
            ours_inner.append(inner)
            peer, lines = plocate(token)
            theirs.append(peer)
        ratio = median(ours) / median(theirs)
        verdict = "within" if ratio <= 1.5 else "ABOVE"
        print(f"index: {token!r}: sorvane {median(ours):.2f} ms (answer ms "
              f"{median(ours_inner):.2f}, {hits} hits) vs plocate -l 1600 {median(theirs):.2f} ms "
              f"({lines} lines): ratio {ratio:.2f}, {verdict} the 1.5 target (median of {runs})")
    host.close()


if __name__ == "__main__":
    main()
