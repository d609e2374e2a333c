#!/usr/bin/env python3
"""Writes the deterministic duplicate tree of the clean-up benchmark: about 20,000 files of random
content in 500 folders, sizes from 1 KiB to 8 MiB; about 3,000 of them in sets of 2 to 4 copies;
and 200 pairs of same-size near-twins (one byte apart, half inside a sampled window, half
outside). Usage: gen_dupes.py TREE"""
import os
import random
import sys

tree = sys.argv[1]
rng = random.Random(20261217)
POOL = rng.randbytes(16 << 20)
FOLDERS = [os.path.join(tree, f"top{i:02d}", f"sub{j:02d}") for i in range(25) for j in range(20)]
KIB, MIB = 1024, 1 << 20
serial = 0


def content(size):
    """Random bytes of `size`, made unique by a serial number at the start, middle and end."""
    global serial
    serial += 1
    offset = rng.randrange(0, len(POOL) - size) if size < len(POOL) else 0
    data = bytearray(POOL[offset:offset + size])
    stamp = serial.to_bytes(8, "little")
    for at in (0, size // 2, size - 8):
        if size >= 8:
            data[at:at + 8] = stamp
    return data


def write(data):
    folder = rng.choice(FOLDERS)
    path = os.path.join(folder, f"f{serial:06d}_{rng.randrange(1 << 30):08x}.bin")
    with open(path, "wb") as out:
        out.write(data)
    return path


def single_size():
    if rng.random() < 0.92:
        return int(KIB * 2 ** (5 * rng.random()))           # 1 KiB to 32 KiB
    return int(64 * KIB * 2 ** (7 * rng.random() ** 4))     # 64 KiB to 8 MiB, mostly small


def copy_size():
    if rng.random() < 0.9:
        return int(256 * KIB * 2 ** (5 * rng.random() ** 8))  # 256 KiB to 8 MiB
    return int(KIB * 2 ** (8 * rng.random()))                # below the minimum the scan compares


for folder in FOLDERS:
    os.makedirs(folder, exist_ok=True)

copies = 0
while copies < 3000:
    data = content(copy_size())
    count = rng.choice((2, 3, 4))
    for _ in range(count):
        write(data)
    copies += count

for twin in range(200):
    size = 256 * KIB + rng.randrange(4 * MIB)
    data = content(size)
    write(data)
    # Even pairs differ inside the middle window, odd ones between the windows.
    at = size // 2 if twin % 2 == 0 else 16384 + rng.randrange(size // 2 - 16384 - 8192)
    data[at] ^= 0xFF
    write(data)

for _ in range(20000 - copies - 400):
    write(content(single_size()))
print(f"{serial} contents written to {tree}")
