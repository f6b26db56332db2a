# SPDX-License-Identifier: Apache-2.0
"""The progress bar of a run on a terminal: records done of records planned."""
import os


class ProgressBar:
    WIDTH = 40

    def __init__(self, stream, total):
        self.stream = stream
        self.total = total
        self.shown = False
        self.terminal = os.isatty(stream.fileno())

    def show(self, done):
        if not self.terminal:
            return
        filled = self.WIDTH * done // self.total if self.total > 0 else self.WIDTH
        self.stream.write(f"\r[{'#' * filled}{' ' * (self.WIDTH - filled)}] {done}/{self.total}".encode())
        self.stream.flush()
        self.shown = True

    def clear(self):
        if self.shown:
            self.stream.write(b"\r\033[K")
            self.stream.flush()
        self.shown = False
