#!/usr/bin/env python3
"""Times `preview` through the core host against head -c 65536 and base64 of the same files.

Usage: preview_bench.py BUILD FOLDER RUNS

Writes a 64 KiB text file and a 10 MiB image (deterministic bytes) into FOLDER, then alternates a
`preview` request to one running core host with the peer, and prints the median wall times and
their ratio. The host's wall time is the round trip: the read, the encoding, the JSON answer on
the pipe and its parsing here; the answer's own `ms` (the read and encoding alone) is shown too.
"""
import os
import random
import subprocess
import sys
import time

from host import Host, median

TEXT_SIZE = 65536
IMAGE_SIZE = 10 * 1024 * 1024


def write_fixtures(folder):
    text = os.path.join(folder, "notes.txt")
    image = os.path.join(folder, "photo.png")
    if not os.path.exists(text) or os.path.getsize(text) != TEXT_SIZE:
        line = "The quick brown fox jumps over the lazy dog; budget 2026, réunion à 9 h.\n"
        body = (line * (TEXT_SIZE // len(line.encode()) + 1)).encode()[:TEXT_SIZE]
        with open(text, "wb") as f:
            f.write(body)
    if not os.path.exists(image) or os.path.getsize(image) != IMAGE_SIZE:
        with open(image, "wb") as f:
            f.write(random.Random(2026).randbytes(IMAGE_SIZE))
    return text, image


def main():
    build, folder, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    text, image = write_fixtures(folder)
    host = Host(build)

    def sorvane(path, kind):
        start = time.perf_counter()
        answer = host.call("preview", {"path": path})
        wall = (time.perf_counter() - start) * 1000
        if answer["kind"] != kind:
            sys.exit(f"the core host answered kind {answer['kind']!r} for {path}")
        return wall, answer["ms"]

    def peer(command):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.PIPE, check=True)
        return (time.perf_counter() - start) * 1000

    cases = [("64 KiB text", text, "text", ["head", "-c", "65536", text], "head -c 65536"),
             ("10 MiB image", image, "image", ["base64", "-w", "0", image], "base64 -w 0")]
    for label, path, kind, command, peer_name in cases:
        for _ in range(3):  # warm the page cache and the host
            sorvane(path, kind)
            peer(command)
        ours, ours_inner, theirs = [], [], []
        for _ in range(runs):
            wall, inner = sorvane(path, kind)
            ours.append(wall)
            ours_inner.append(inner)
            theirs.append(peer(command))
        print(f"preview: {label}: sorvane {median(ours):.2f} ms (answer ms "
              f"{median(ours_inner):.2f}) vs {peer_name} {median(theirs):.2f} ms: "
              f"ratio {median(ours) / median(theirs):.2f} (answer ms ratio "
              f"{median(ours_inner) / median(theirs):.2f}, median of {runs})")
    host.close()


if __name__ == "__main__":
    main()
