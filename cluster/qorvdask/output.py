"""The one output file: slices written straight into it, or part files joined in order and removed."""
import errno
import os
import secrets


def part_paths(output_path, count):
    """One part file per slice, hidden beside the output so that a join stays on one filesystem."""
    folder, name = os.path.split(os.path.abspath(output_path))
    token = f"{os.getpid()}-{secrets.token_hex(4)}"
    return [os.path.join(folder, f".{name}.qorv-part-{token}-{index:06d}") for index in range(count)]


def _copy_all(source, target):
    """Appends the whole of one open file to another inside the kernel (no copy through Python)."""
    while True:
        try:
            moved = os.copy_file_range(source, target, 1 << 30)
        except OSError as error:
            if error.errno not in (errno.EXDEV, errno.EINVAL, errno.ENOSYS, errno.EOPNOTSUPP):
                raise
            moved = os.sendfile(target, source, None, 1 << 30)
        if moved == 0:
            return


def join_parts(output_path, parts):
    """Writes the parts one after another into the output, from its start. False when a write
    failed (a full disk)."""
    target = os.open(output_path, os.O_WRONLY | os.O_TRUNC | os.O_CLOEXEC)
    try:
        for part in parts:
            source = os.open(part, os.O_RDONLY | os.O_CLOEXEC)
            try:
                _copy_all(source, target)
            finally:
                os.close(source)
        return True
    except OSError:
        return False
    finally:
        os.close(target)


def remove_parts(parts):
    for part in parts:
        try:
            os.unlink(part)
        except FileNotFoundError:
            pass


def cut_output(output_path, size):
    """Cuts the output at the end of the last record written before the slice that stopped."""
    os.truncate(output_path, size)
