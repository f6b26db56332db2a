# SPDX-License-Identifier: Apache-2.0
"""The one output file: slices written straight into it, or part files appended to it in slice
order as each is done, from a folder of the run's own."""
import contextlib
import errno
import os
import shutil
import tempfile


class PartFolder:
    """The slices' part files, in a folder beside the output (one filesystem, so the appends stay
    inside the kernel) that mkdtemp makes for this user alone: no other user can put a file or a
    link at a part's name, and once the folder is gone no late writer can make a part again."""

    def __init__(self, output_path):
        folder, name = os.path.split(os.path.abspath(output_path))
        self.path = tempfile.mkdtemp(prefix=f".{name}.qorv-parts-", dir=folder)

    def part(self, index):
        return os.path.join(self.path, f"{index:06d}")

    def remove(self):
        """Removes the folder and every part in it, a part made meanwhile by a slice still
        running included."""
        for _ in range(100):
            shutil.rmtree(self.path, ignore_errors=True)
            if not os.path.lexists(self.path):
                return


def _copy_all(source, target):
    """Appends the whole of one open file at the other's position inside the kernel."""
    while True:
        try:
            moved = os.copy_file_range(source, target, 1 << 26)
        except OSError as error:
            if error.errno not in (errno.EXDEV, errno.EINVAL, errno.ENOSYS, errno.EOPNOTSUPP):
                raise
            moved = os.sendfile(target, source, None, 1 << 26)
        if moved == 0:
            return


class Joiner:
    """Appends parts to the output one after another from its start; the output always ends at
    the end of the last part appended whole."""

    def __init__(self, output_path):
        self.target = os.open(output_path, os.O_WRONLY | os.O_CLOEXEC)
        self.size = 0

    def append(self, part_path):
        """False when the part could not be appended (a full disk); the output is cut back to the
        parts before it."""
        try:
            source = os.open(part_path, os.O_RDONLY | os.O_CLOEXEC | os.O_NOFOLLOW)
        except FileNotFoundError:  # a slice that wrote nothing made no part
            return True
        except OSError:
            return False
        try:
            os.lseek(self.target, self.size, os.SEEK_SET)
            _copy_all(source, self.target)
            self.size = os.lseek(self.target, 0, os.SEEK_CUR)
            return True
        except OSError:
            self.cut()
            return False
        finally:
            os.close(source)
            with contextlib.suppress(OSError):
                os.unlink(part_path)

    def cut(self):
        try:
            os.ftruncate(self.target, self.size)
        except OSError:
            pass

    def close(self):
        self.cut()
        os.close(self.target)


def cut_output(output_path, size):
    """Cuts the output at the end of the last record in place."""
    os.truncate(output_path, size)
