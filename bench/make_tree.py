#!/usr/bin/env python3
"""Builds a deterministic folder tree of about COUNT entries (files and folders) for benchmarks.

Usage: make_tree.py ROOT COUNT [SEED]

The same COUNT and SEED always give the same tree. Names mix common words, numbers and
extensions, a few folders are dot-named, and the word "zephyr" is rare (a few dozen names per
million) so that a search for it finds few base-name matches. Files are empty. A finished tree is
marked by ROOT/.complete and not built again.
"""
import collections
import os
import random
import sys

WORDS = """report budget invoice notes draft summary photo holiday scan letter contract
plan meeting minutes project design spec test data backup archive music album track video
movie clip screenshot resume thesis chapter paper slides lecture homework recipe travel
ticket receipt statement tax bank salary family school garden house car insurance health
doctor passport visa map guide manual readme config setup install build release notes
log debug trace cache index table chart graph sheet form survey result score game level
save profile avatar icon logo banner poster flyer card invite wedding birthday party
""".split()
EXTENSIONS = "txt pdf docx xlsx pptx jpg png mp3 mp4 csv json md log zip odt html".split()
RARE = "zephyr"


def file_name(rng):
    word = rng.choice(WORDS)
    if rng.random() < 0.00004:
        word = RARE
    style = rng.random()
    if style < 0.4:
        stem = f"{word}-{rng.choice(WORDS)}"
    elif style < 0.7:
        stem = f"{word}_{rng.randrange(1, 2000)}"
    elif style < 0.9:
        stem = f"{word.capitalize()} {rng.choice(WORDS)} {rng.randrange(2001, 2027)}"
    else:
        stem = word
    return f"{stem}.{rng.choice(EXTENSIONS)}"


def folder_name(rng):
    if rng.random() < 0.03:
        return "." + rng.choice(WORDS)
    word = rng.choice(WORDS)
    return word.capitalize() if rng.random() < 0.5 else f"{word}{rng.randrange(1, 100)}"


def build(root, count, seed):
    rng = random.Random(seed)
    made = 0
    queue = collections.deque([(root, 0)])
    os.makedirs(root, exist_ok=True)
    while queue and made < count:
        folder, depth = queue.popleft()
        names = set()
        for _ in range(rng.randrange(4, 28)):
            if made >= count:
                break
            name = file_name(rng)
            if name in names:
                continue
            names.add(name)
            os.close(os.open(os.path.join(folder, name), os.O_CREAT | os.O_WRONLY, 0o644))
            made += 1
        subfolders = rng.randrange(1, 5) if depth < 12 else 0
        for _ in range(subfolders):
            if made >= count:
                break
            name = folder_name(rng)
            if name in names:
                continue
            names.add(name)
            path = os.path.join(folder, name)
            os.mkdir(path)
            made += 1
            queue.append((path, depth + 1))
    return made


def main():
    root, count = sys.argv[1], int(sys.argv[2])
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20261217
    marker = os.path.join(root, ".complete")
    if os.path.exists(marker):
        return
    if os.path.exists(root):
        sys.exit(f"{root} exists but is incomplete; remove it first")
    made = build(root, count, seed)
    with open(marker, "w") as out:
        out.write(f"{made} entries, seed {seed}\n")
    print(f"built {root}: {made} entries")


if __name__ == "__main__":
    main()
