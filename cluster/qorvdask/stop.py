# SPDX-License-Identifier: Apache-2.0
"""The first SIGTERM, SIGINT or SIGHUP asks the run to stop; wherever the run waits, it waits on
this, so that it sees the stop within a fraction of a second. Anything that might block for good
(the cluster's start, a connection) runs on a thread of its own that the run can leave behind."""
import signal
import threading
import time

STOP_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


def release_to_default():
    """Before the driver becomes another program: the stop signals as that program would get them,
    a signal held while the driver loaded ending it at once."""
    for number in STOP_SIGNALS:
        signal.signal(number, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, STOP_SIGNALS)


class Stopped(Exception):
    """A stop signal came while the run waited."""


class TimedOut(Exception):
    """What the run waited for did not come in time."""


class StopSignals:
    def __init__(self):
        self.event = threading.Event()
        self.count = 0
        for number in STOP_SIGNALS:
            signal.signal(number, self._note)
        # A signal held while the driver loaded comes now, to its handler.
        signal.pthread_sigmask(signal.SIG_UNBLOCK, STOP_SIGNALS)

    def _note(self, number, frame):
        self.count += 1
        self.event.set()

    @property
    def asked(self):
        return self.event.is_set()

    def sleep(self, seconds):
        """Sleeps, up to a stop; True when one came."""
        return self.event.wait(seconds)


def call_bounded(function, seconds, stop=None):
    """function() on a thread of its own: its result, or TimedOut once `seconds` have passed, or
    Stopped at a stop signal (when `stop` is given), the thread then left to itself (it is a
    daemon)."""
    box = {}
    done = threading.Event()

    def run():
        try:
            box["value"] = function()
        except BaseException as error:  # handed to the caller
            box["error"] = error
        done.set()

    threading.Thread(target=run, daemon=True).start()
    deadline = time.monotonic() + seconds
    while not done.wait(0.05):
        if stop is not None and stop.asked:
            raise Stopped()
        if time.monotonic() > deadline:
            raise TimedOut()
    if "error" in box:
        raise box["error"]
    return box["value"]
