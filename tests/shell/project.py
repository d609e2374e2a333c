"""Facts of the project that the window tests check against, read from the one place each is set."""
import os
import re

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake:
    VERSION = re.search(r"project\(sorvane VERSION (\S+)", cmake.read()).group(1)
