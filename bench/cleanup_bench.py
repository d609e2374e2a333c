#!/usr/bin/env python3
"""Times cleanup_scan through the core host against jdupes, fdupes, rmlint and duff on the same
tree with a warm cache, compares the duplicate sets with jdupes', then times a cleanup_trash of
1,000 copies (every one checked in full against its keep) and puts the copies back."""
import os
import shutil
import subprocess
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(__file__))
from host import Host, median  # noqa: E402

build, tree, out = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
RUNS = 5
DUP_MIN_SIZE = 262144
PEERS = {
    "jdupes": ["jdupes", "-r", "-q", tree],
    "fdupes": ["fdupes", "-r", "-q", tree],
    "rmlint": ["rmlint", "-T", "df", "-o", "fdupes:stdout", "--no-with-color", tree],
    "duff": ["duff", "-r", tree],
}


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return (time.perf_counter() - start) * 1000


def scan_once():
    """Wall time of one scan through a fresh host, start-up included, and its answer."""
    start = time.perf_counter()
    host = Host(build)
    answer = host.call("cleanup_scan", {"path": tree})
    elapsed = (time.perf_counter() - start) * 1000
    host.close()
    return elapsed, answer


def jdupes_sets():
    text = subprocess.run(PEERS["jdupes"], capture_output=True, text=True).stdout
    sets, current = [], []
    for line in text.splitlines() + [""]:
        if line:
            current.append(line)
        elif current:
            sets.append(frozenset(current))
            current = []
    return sets


# Warm the cache with every reader once.
for command in PEERS.values():
    timed(command)
scan_once()

peer_ms = {name: median([timed(command) for _ in range(RUNS)]) for name, command in PEERS.items()}
scans = [scan_once() for _ in range(RUNS)]
scan_ms = median([elapsed for elapsed, _ in scans])
answer = scans[-1][1]
fastest = min(peer_ms, key=peer_ms.get)
print(f"scan: {answer['files']} files, {len(answer['groups'])} groups in {scan_ms:.0f} ms "
      f"(core's own ms {answer['ms']:.0f})")
for name, ms in peer_ms.items():
    print(f"  {name}: {ms:.0f} ms, ratio {name}/sorvane {ms / scan_ms:.1f}")
print(f"  fastest peer {fastest}: {peer_ms[fastest] / scan_ms:.1f}x slower than sorvane "
      f"(target at least 3x)")

# The sets, against jdupes'.
ours = [frozenset(f["path"] for f in g["files"]) for g in answer["groups"]]
theirs = jdupes_sets()
size_of = {f["path"]: f["size"] for g in answer["groups"] for f in g["files"]}
big = [s for s in theirs if os.path.getsize(next(iter(s))) >= DUP_MIN_SIZE]
ours_set, big_set = set(ours), set(big)
print(f"sets: jdupes {len(theirs)} ({len(big)} of at least 256 KiB, "
      f"{len(theirs) - len(big)} smaller, which the scan does not look for); sorvane {len(ours)} "
      f"(at most 500, the most wasted bytes first)")
print(f"  sorvane's sets also in jdupes': {len(ours_set & big_set)}; "
      f"only in sorvane's (equal in the sampled windows, differ elsewhere): "
      f"{len(ours_set - big_set)}")
cut = min(g["wasted"] for g in answer["groups"]) if answer["groups"] else 0
above_cut = [s for s in big_set - ours_set
             if (len(s) - 1) * os.path.getsize(next(iter(s))) > cut]
print(f"  jdupes' sets of at least 256 KiB left out: {len(big_set - ours_set)}, of which "
      f"{len(above_cut)} waste more than the smallest reported group ({cut} bytes)")


def put_back(data_home):
    """Moves every item of the benchmark's trash back where it came from."""
    info_dir = os.path.join(data_home, "Trash", "info")
    if os.path.isdir(info_dir):
        for info in os.listdir(info_dir):
            with open(os.path.join(info_dir, info)) as lines:
                origin = next(line[5:].strip() for line in lines if line.startswith("Path="))
            os.rename(os.path.join(data_home, "Trash", "files", info[: -len(".trashinfo")]),
                      urllib.parse.unquote(origin))
            os.remove(os.path.join(info_dir, info))
    shutil.rmtree(data_home, ignore_errors=True)


# cleanup_trash of 1,000 copies: each is checked in full against the copy that stays, then moved.
data_home = os.path.join(out, "cleanup-trash-data")
put_back(data_home)  # after an interrupted run
os.makedirs(data_home)
items = []
for group in answer["groups"]:
    keep = group["files"][0]["path"]
    items += [[f["path"], keep] for f in group["files"][1:]]
items = items[:1000]
checked_bytes = 2 * sum(size_of[path] for path, _ in items)
host = Host(build, {"XDG_DATA_HOME": data_home})
host.call("cleanup_scan", {"path": tree})
start = time.perf_counter()
result = host.call("cleanup_trash", {"items": items})
trash_ms = (time.perf_counter() - start) * 1000
host.close()
print(f"cleanup_trash: {len(items)} copies, {len(result['moved'])} moved, "
      f"{len(result['skipped'])} skipped, up to {checked_bytes / 1e9:.2f} GB compared in {trash_ms:.0f} ms "
      f"({checked_bytes / 1e6 / (trash_ms / 1000):.0f} MB/s)")

put_back(data_home)
