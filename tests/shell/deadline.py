"""A deadline for every test of the window suites, so one hang cannot hold up the rest: a test (with
its set-up and tear-down) still running when its time is up ends in an error that names it, and the
suite goes on with the next test."""

import contextlib
import os
import signal
import sys
import unittest

TEST_SECONDS = 120  # one test with its own set-up and tear-down, on a loaded shared machine
FIXTURE_SECONDS = 120  # a class's shared set-up or tear-down
GRACE_SECONDS = 30  # each step still to run (tear-down, clean-ups) once a deadline has passed


class DeadlinePassed(Exception):
    pass


@contextlib.contextmanager
def deadline(what, seconds):
    """Raises DeadlinePassed in the running code when `what` outlasts `seconds`; from then on every
    further GRACE_SECONDS, so a tear-down that hangs in turn is stopped too."""
    passed = [False]

    def stop(signum, frame):
        signal.alarm(GRACE_SECONDS)
        if passed[0]:
            raise DeadlinePassed("%s: a clean-up step outlasted its %d s; stopped" % (what, GRACE_SECONDS))
        passed[0] = True
        raise DeadlinePassed("%s did not finish within %d s; stopped" % (what, seconds))

    previous = signal.signal(signal.SIGALRM, stop)
    signal.alarm(seconds)
    try:
        yield
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGALRM, previous)


def step_name(cls, step):
    """How a report names one step of a suite: "window_test.py Window.setUpClass"."""
    return "%s %s.%s" % (os.path.basename(sys.argv[0]), cls.__name__, step)


class TimedTest(unittest.TestCase):
    """A test case whose every test (with its set-up and clean-ups) runs under its deadline, and so
    do its class clean-ups; a class's own set-up takes its deadline with `class_deadline`."""

    def run(self, result=None):
        with deadline(step_name(type(self), self._testMethodName), TEST_SECONDS):
            return super().run(result)

    @classmethod
    def class_deadline(cls, step):
        return deadline(step_name(cls, step), FIXTURE_SECONDS)

    @classmethod
    def doClassCleanups(cls):
        with cls.class_deadline("class clean-ups"):
            super().doClassCleanups()
