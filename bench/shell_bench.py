"""Start-to-first-status of the window, of the core host and of a minimal WebKitGTK window (the peer,
minimal_window.py), and the window's idle memory.

The page asks for `status` as it starts; with no system index that call starts the walk of the home
folder, whose first act is to open the home folder. That opening, seen through inotify on a home
folder nothing else opens, marks the moment the page's first status call reached the core."""

import ctypes
import json
import os
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1])
RUNS = 5
IN_OPEN, IN_ISDIR = 0x20, 0x40000000
libc = ctypes.CDLL(None, use_errno=True)


def wait_for_home_opened(fd, timeout):
    """Seconds until the watched folder itself is opened, or None."""
    deadline = time.monotonic() + timeout
    while True:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return None
        data = os.read(fd, 65536)
        offset = 0
        while offset < len(data):
            _, mask, _, length = struct.unpack_from("iIII", data, offset)
            if mask & IN_OPEN and mask & IN_ISDIR and length == 0:
                return time.monotonic()
            offset += 16 + length


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except FileNotFoundError:
        pass
    return 0


def descendants(pid):
    found = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout.split()
    children = [int(p) for p in found]
    return children + [grand for child in children for grand in descendants(child)]


def one_start(env, home, command, stdin=None):
    fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
    libc.inotify_add_watch(fd, home.encode(), IN_OPEN)
    started = time.monotonic()
    process = subprocess.Popen(command, env=env, stdin=subprocess.PIPE if stdin else None,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if stdin:
        process.stdin.write(stdin)
        process.stdin.flush()
    opened = wait_for_home_opened(fd, 60)
    os.close(fd)
    return process, (opened - started) * 1000 if opened else None


def main():
    root = tempfile.mkdtemp(prefix="sorvane-bench-shell-")
    runtime = os.path.join(root, "run")
    os.makedirs(runtime, mode=0o700)
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as display:
        display = ":" + display.readline().strip()
    app_ms, host_ms, minimal_ms, ui_kb, total_kb = [], [], [], [], []
    minimal = ["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)), "minimal_window.py")]
    try:
        for run in range(RUNS):
            home = os.path.join(root, "home%d" % run)
            os.makedirs(os.path.join(home, "docs"))
            env = dict(os.environ, DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=runtime, NO_AT_BRIDGE="1",
                       PATH="/nonexistent", LOCATE_PATH="")  # no system index: status walks home
            for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
                env.pop(name, None)
            app, ms = one_start(env, home, [os.path.join(BUILD, "sorvane")])
            app_ms.append(ms)
            if run == RUNS - 1:
                time.sleep(5)  # idle
                ui_kb.append(rss_kb(app.pid))
                total_kb.append(sum(rss_kb(p) for p in [app.pid] + descendants(app.pid)))
            app.terminate()
            app.wait()
            shutil.rmtree(home)
            os.makedirs(home)
            host, ms = one_start(env, home, [os.path.join(BUILD, "sorvane-core")],
                                 stdin=b'{"id":1,"cmd":"status"}\n')
            host_ms.append(ms)
            host.stdin.close()
            host.wait()
            peer, ms = one_start(env, home, minimal)
            minimal_ms.append(ms)
            peer.terminate()
            peer.wait()
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(root, ignore_errors=True)
    if None in app_ms or None in host_ms or None in minimal_ms:
        print("the first status call was not seen: app %s, host %s, minimal window %s" % (app_ms, host_ms, minimal_ms))
        return 1
    app_median, host_median = statistics.median(app_ms), statistics.median(host_ms)
    minimal_median = statistics.median(minimal_ms)
    print(json.dumps({
        "start_to_first_status_ms": {"window_median": round(app_median, 1), "core_host_median": round(host_median, 1),
                                     "window_runs": [round(v, 1) for v in app_ms],
                                     "ratio_window_to_core_host": round(app_median / host_median, 1),
                                     "minimal_window_median": round(minimal_median, 1),
                                     "minimal_window_runs": [round(v, 1) for v in minimal_ms],
                                     "ratio_window_to_minimal_window": round(app_median / minimal_median, 2)},
        "idle_resident_memory_mb": {"window_process": round(ui_kb[0] / 1024, 1),
                                    "window_with_web_engine_processes": round(total_kb[0] / 1024, 1)},
    }, indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
