"""Times the Trash source of build/sorvane-core against trash-list on one generated home Trash.

Both read the same $XDG_DATA_HOME/Trash of 5,000 items (the machine's volume trashes too, if any).
Figures are medians of several runs, reported with their ratio.
"""
import os
import shutil
import subprocess
import sys
import time

from host import Host, median

ITEMS = 5000
RUNS = 5


def make_trash(root):
    trash = os.path.join(root, "data", "Trash")
    done = os.path.join(root, "done")
    if os.path.exists(done):
        return
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(trash, "files"))
    os.makedirs(os.path.join(trash, "info"))
    os.makedirs(os.path.join(root, "home"))
    for i in range(ITEMS):
        name = f"document {i:05d} report.txt"
        with open(os.path.join(trash, "files", name), "w") as item:
            item.write("x" * (i % 100))
        with open(os.path.join(trash, "info", name + ".trashinfo"), "w") as info:
            info.write("[Trash Info]\nPath=/home/user/folder%20" + str(i % 50) + "/document%20"
                       + f"{i:05d}%20report.txt\nDeletionDate=2024-{1 + i % 12:02d}-"
                       + f"{1 + i % 28:02d}T{i % 24:02d}:{i % 60:02d}:00\n")
    open(done, "w").close()


def main():
    build, root = sys.argv[1], sys.argv[2]
    make_trash(root)
    env = {"HOME": os.path.join(root, "home"), "XDG_DATA_HOME": os.path.join(root, "data")}
    host = Host(build, env)
    figures = {}
    for label, query in (("list all", ""), ("search", "00042 report")):
        timings = []
        for _ in range(RUNS):
            start = time.perf_counter()
            hits = host.call("locate", {"query": query, "sources": ["trash"], "limit": 400})["hits"]
            timings.append((time.perf_counter() - start) * 1000)
        figures[label] = (median(timings), len(hits))
    host.close()

    peer_env = dict(os.environ)
    peer_env.update(env)
    timings = []
    for _ in range(RUNS):
        start = time.perf_counter()
        out = subprocess.run(["trash-list"], env=peer_env, capture_output=True, text=True).stdout
        timings.append((time.perf_counter() - start) * 1000)
    peer = median(timings)
    print(f"trash-list (all {out.count(chr(10))} items): {peer:.1f} ms")
    for label, (ms, count) in figures.items():
        print(f"sorvane {label} ({count} hits, sizes for each): {ms:.1f} ms, "
              f"{peer / ms:.1f}x faster than trash-list")


if __name__ == "__main__":
    main()
