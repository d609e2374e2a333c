"""Facts of the project that the window tests check against, read from the one place each is set."""
import os
import re

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake:
    _CMAKE = cmake.read()
VERSION = re.search(r"project\(sorvane VERSION (\S+)", _CMAKE).group(1)
APP_ID = re.search(r"set\(SORVANE_APP_ID (\S+)\)", _CMAKE).group(1)
