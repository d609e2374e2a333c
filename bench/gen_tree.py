#!/usr/bin/env python3
"""Builds a deterministic folder tree of about N entries for the benchmarks.

Names mix upper and lower case, spaces, digits and non-ASCII letters; some folders are dot-folders
and node_modules, as in a real home folder. The same seed always gives the same tree.
Usage: gen_tree.py DIR [ENTRIES]
"""
import os
import random
import sys

WORDS = ["report", "Budget", "notes", "Photo", "invoice", "draft", "Final", "backup", "music",
         "Project", "data", "scan", "résumé", "Übersicht", "straße", "日本語", "Ζήτα", "año",
         "meeting", "Quarterly", "tax", "holiday", "img", "README", "src", "build", "test"]
EXTS = [".txt", ".pdf", ".jpg", ".PNG", ".docx", ".xlsx", ".mp3", ".md", ".py", ".js", ".c", ""]
SPECIAL_DIRS = [".cache", ".git", "node_modules", ".config", ".local"]


def name(rng, folder):
    parts = [rng.choice(WORDS) for _ in range(rng.randint(1, 3))]
    text = rng.choice([" ", "_", "-", ""]).join(parts)
    if rng.random() < 0.5:
        text += str(rng.randint(1, 2026))
    return text if folder else text + rng.choice(EXTS)


def build(root, total, seed=1):
    rng = random.Random(seed)
    made = 0
    stack = [(root, 0)]
    while made < total:
        if not stack:
            stack = [(root, 0)]
        folder, depth = stack.pop(rng.randrange(len(stack)) if rng.random() < 0.1 else -1)
        files = rng.randint(5, 40)
        subfolders = rng.randint(1, 6) if depth < 7 else 0
        for _ in range(files):
            path = os.path.join(folder, name(rng, False))
            try:
                os.close(os.open(path, os.O_CREAT | os.O_WRONLY, 0o644))
                made += 1
            except OSError:
                pass
        for _ in range(subfolders):
            special = rng.random() < 0.04
            sub = os.path.join(folder, rng.choice(SPECIAL_DIRS) if special else name(rng, True))
            try:
                os.mkdir(sub)
                made += 1
                stack.append((sub, depth + 1))
            except FileExistsError:
                pass
        if made >= total:
            break
    return made


if __name__ == "__main__":
    root = sys.argv[1]
    total = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    os.makedirs(root, exist_ok=True)
    print(build(root, total))
