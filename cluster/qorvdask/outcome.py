# SPDX-License-Identifier: Apache-2.0
"""What the slices showed, put together as one run shows it: each slice's messages in slice order
(without the instruction file's messages that every slice repeats), up to the slice that ended
the run, then one summary with the sums."""
import re

# The output could not be written: the run's own text, for a join that fails (a full disk).
# qorv-convert shows the same text; a test holds the two together.
WRITE_FAILED = "出力ファイルに書き込めませんでした。\n".encode()
# A run ended by a stop signal: the run's own text, before the summary.
STOPPED = "変換を中止しました。\n".encode()
# The summary, in the run's words around the two counts.
SUMMARY = ("入力レコードは ".encode(), "件，出力レコードは ".encode(), "件でした。".encode())

# A summary line holds two counts and no other digit.
_SUMMARY = re.compile(rb"(\D*)\d+(\D*)\d+(\D*)")

# How a slice ended, as its counts line says; "finished" and "read-failed" end in a summary.
ENDS_WITH_SUMMARY = ("finished", "read-failed")


class Outcome:
    def __init__(self, preamble):
        self.preamble = preamble.splitlines(keepends=True)
        self.summary_pattern = None
        self.read = 0
        self.written = 0
        self.failed = False  # some slice exited 1 though it finished

    def messages_of(self, messages, end):
        """The lines of one slice to show, and its summary taken aside as the pattern of the last."""
        lines = messages.splitlines(keepends=True)
        if lines[:len(self.preamble)] == self.preamble:
            lines = lines[len(self.preamble):]
        if end in ENDS_WITH_SUMMARY and lines and _SUMMARY.fullmatch(lines[-1].rstrip(b"\n")):
            self.summary_pattern = _SUMMARY.fullmatch(lines[-1].rstrip(b"\n"))
            lines = lines[:-1]
        return b"".join(lines)

    def add(self, counts):
        self.read += counts.get("read", 0)
        self.written += counts.get("written", 0)

    def summary(self):
        """The summary of the whole run, in the words of the slices' own summaries."""
        head, middle, tail = SUMMARY if self.summary_pattern is None else self.summary_pattern.groups()
        return head + str(self.read).encode() + middle + str(self.written).encode() + tail + b"\n"
