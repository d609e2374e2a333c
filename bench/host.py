"""Drives build/sorvane-core from the benchmarks: one JSON request per line, one answer per line."""
import json
import os
import subprocess


class Host:
    def __init__(self, build, env=None):
        full_env = dict(os.environ)
        full_env.update(env or {})
        self.proc = subprocess.Popen([os.path.join(build, "sorvane-core")], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, env=full_env, text=True, bufsize=1)
        self.next_id = 0

    def call(self, cmd, args=None):
        self.next_id += 1
        self.proc.stdin.write(json.dumps({"id": self.next_id, "cmd": cmd, "args": args or {}}) + "\n")
        self.proc.stdin.flush()
        while True:
            answer = json.loads(self.proc.stdout.readline())
            if answer.get("id") == self.next_id:
                if "err" in answer:
                    raise RuntimeError(answer["err"])
                return answer["ok"]

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2
