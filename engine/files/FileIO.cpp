// SPDX-License-Identifier: Apache-2.0
// Descriptor-level file access for the conversion run.

#include "files/FileIO.h"

#include "SameFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <cerrno>
#include <fcntl.h>     // open, fcntl
#include <poll.h>      // poll
#include <sys/stat.h>  // fstat, stat
#include <unistd.h>    // read, write, pread, pwrite, ftruncate, lseek, close

namespace qorv {
namespace {

// An inode number is unique only within its device, so the two are kept and compared together.
TFileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// No open file, or a failed fstat, gives the all-zero identity. Two of those compare equal, so one
// side of a same-file test should come from an IdentifyPath that returned true.
TFileIdentity IdentityOfFd(int fd) {
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) return {};
  return IdentityOf(info);
}

// The size of the regular file open as `fd`; -1 for anything else (a device, a pipe, no file).
std::int64_t RegularFileSize(int fd) {
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

// An empty regular file has size 0 and still counts; only -1 means another kind of file.
bool IsRegularFile(int fd) { return RegularFileSize(fd) >= 0; }

bool IsDirectory(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

// Opens `path` as open(2) does; with `neverBlock`, see the header. The readiness is asked of the
// file for the direction of `flags`, with a zero timeout.
int OpenFile(const std::string& path, int flags, bool neverBlock) {
  // Close-on-exec keeps the descriptor from being inherited by a program this process starts.
  flags |= O_CLOEXEC;
  if (!neverBlock) return ::open(path.c_str(), flags, 0666);
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
  if (fd < 0) return fd;
  struct stat info {};
  bool ready = ::fstat(fd, &info) == 0;
  // Regular files and directories need no readiness test. A directory passes here so that the Open
  // methods for reading can refuse it themselves.
  if (ready && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    // The access mode is masked out first because `flags` also carries bits such as O_CREAT:
    // O_WRONLY | O_CREAT asks for POLLOUT.
    pollfd poll{fd, static_cast<short>((flags & O_ACCMODE) == O_RDONLY ? POLLIN : POLLOUT), 0};
    // An end of file (POLLHUP) is ready too: the read returns at once.
    ready = ::poll(&poll, 1, 0) == 1 && (poll.revents & (POLLIN | POLLOUT | POLLHUP)) != 0;
  }
  // A file that is not ready takes the same way out as a failed fcntl. O_NONBLOCK is cleared again
  // because the read and write loops retry only EINTR and would take EAGAIN for a real error.
  const int status = ready ? ::fcntl(fd, F_GETFL) : -1;
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// stat follows symbolic links, so a link and its target have one identity. On false, `identity` is
// left as it was.
bool IdentifyPath(const std::string& path, TFileIdentity& identity) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  identity = IdentityOf(info);
  return true;
}

// Two paths that do not exist are not the same file, even when they are spelled alike.
bool SameExistingFile(const std::string& first, const std::string& second) {
  TFileIdentity a, b;
  return IdentifyPath(first, a) && IdentifyPath(second, b) && a == b;
}

// Follows the links at the end of the path by hand, since weakly_canonical leaves a link whose
// target does not exist yet unresolved. The limit of 40 hops ends a circle of links.
std::filesystem::path WriteTarget(const std::filesystem::path& path) {
  std::filesystem::path target = path;
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(target, error)) break;
    const std::filesystem::path link = std::filesystem::read_symlink(target, error);
    if (error) break;
    // A relative link counts from the directory that holds it: /data/out pointing to new/x becomes
    // /data/new/x.
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
  return error ? target.lexically_normal() : resolved;
}

bool TInstructionFile::Open(const std::string& path, bool neverBlock) {
  const int fd = OpenFile(path, O_RDONLY, neverBlock);
  if (fd < 0) return false;
  File = ::fdopen(fd, "rb");
  // After a successful fdopen the stream owns the descriptor and fclose closes both; only when
  // fdopen fails must it be closed here.
  if (File == nullptr) ::close(fd);
  if (File != nullptr && IsDirectory(fileno(File))) Close();
  return File != nullptr;
}

void TInstructionFile::Close() {
  if (File != nullptr) std::fclose(File);
  File = nullptr;
}

TFileIdentity TInstructionFile::Identity() const {
  return File == nullptr ? TFileIdentity{} : IdentityOfFd(fileno(File));
}

bool TInputFile::Open(const std::string& path, bool neverBlock) {
  Fd = OpenFile(path, O_RDONLY, neverBlock);
  // open(2) accepts a directory for reading and only the later read would fail, so it is refused
  // here.
  if (Fd >= 0 && IsDirectory(Fd)) Close();
  return Fd >= 0;
}

void TInputFile::Close() {
  if (Fd >= 0) ::close(Fd);
  Fd = -1;
}

bool TInputFile::Restrict(std::int64_t from, std::int64_t to) {
  // No seek is made for byte 0, which lets a pipe be restricted to its first bytes.
  if (from > 0 && ::lseek(Fd, static_cast<off_t>(from), SEEK_SET) != static_cast<off_t>(from))
    return false;
  Base = Position = from;
  // A `to` below `from` gives an empty part, so End - Position cannot start out negative.
  End = to < 0 ? -1 : std::max(from, to);
  return true;
}

std::size_t TInputFile::Read(std::uint8_t* buffer, std::size_t size) {
  // The end of a restricted part reads as the end of the file.
  bool capped = false;
  // Equality counts as capped too, so the read that takes the last byte of the part also sets Eof.
  // With part [200, 500) and Position 200, a read of 300 or more takes 300 bytes and ends the
  // file.
  if (End >= 0 && static_cast<std::int64_t>(size) >= End - Position) {
    size = static_cast<std::size_t>(End - Position);
    capped = true;
  }
  std::size_t done = 0;
  // A read may return fewer bytes than asked, as pipes do, so it is repeated. Once Eof or Error is
  // set, later calls return 0 without touching the file.
  while (done < size && !Eof && !Error) {
    const ssize_t got = ::read(Fd, buffer + done, size - done);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got == 0) {
      Eof = true;
    } else if (errno != EINTR) {
      Error = true;
    }
  }
  Position += static_cast<std::int64_t>(done);
  if (capped && done == size) Eof = true;
  return done;
}

std::int64_t TInputFile::Size() const {
  std::int64_t size = RegularFileSize(Fd);
  if (size < 0) return 0;
  // For a file of 1000 bytes restricted to [200, 500) this gives min(1000, 500) - 200 = 300.
  if (End >= 0) size = std::min(size, End);
  return std::max<std::int64_t>(0, size - Base);
}

bool TInputFile::Seekable() const { return IsRegularFile(Fd); }

std::size_t TInputFile::ReadAt(std::int64_t offset, std::uint8_t* buffer, std::size_t size,
                               bool& failed) const {
  offset += Base;
  // In part [200, 500), 100 bytes at offset 250 start at file byte 450 and are cut to 50; an
  // offset past the part gives 0.
  if (End >= 0) size = static_cast<std::size_t>(std::clamp<std::int64_t>(End - offset, 0, static_cast<std::int64_t>(size)));
  std::size_t done = 0;
  failed = false;
  while (done < size) {
    const ssize_t got = ::pread(Fd, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      failed = true;
      break;
    }
  }
  return done;
}

TFileIdentity TInputFile::Identity() const { return IdentityOfFd(Fd); }

bool TOutputFile::Open(const std::string& path, bool neverBlock) {
  // There is no O_TRUNC here: the old content stays until Empty() cuts it.
  Fd = OpenFile(path, O_WRONLY | O_CREAT, neverBlock);
  return Fd >= 0;
}

bool TOutputFile::OpenAt(const std::string& path, std::int64_t offset) {
  Fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (Fd >= 0 && offset > 0 && ::lseek(Fd, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset))
    Close();
  Shared = true;
  Base = std::max<std::int64_t>(0, offset);
  return Fd >= 0;
}

bool TOutputFile::Empty() {
  if (Discarding || Shared) return true;
  // Only a regular file that holds bytes is cut; a device or a pipe is written as it is. A new,
  // empty file is left alone: on ext4, cutting a file to nothing marks it to have all its pages
  // written back at its close, which made the close of every new output wait for the disk.
  std::call_once(EmptyOnce, [this] { Emptied = RegularFileSize(Fd) <= 0 || ::ftruncate(Fd, 0) == 0; });
  // call_once makes a second thread wait until the cut is done. A failed cut is remembered and not
  // tried again, so later writes of data fail too.
  return Emptied;
}

bool TOutputFile::WriteBytes(const std::uint8_t* data, std::size_t size) {
  if (Discarding) return true;
  // A write of no bytes leaves an existing file uncut.
  if (size > 0 && !Empty()) return false;
  while (size > 0) {
    const ssize_t put = ::write(Fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    // A write that returns 0 counts as a failure as well, or the loop could spin without end.
    if (put <= 0) return Fail(Position), false;
    data += put;
    size -= static_cast<std::size_t>(put);
    Position += put;
    Reach(Position);
  }
  return true;
}

std::size_t TOutputFile::WriteAt(std::int64_t offset, const std::uint8_t* data, std::size_t size) {
  if (Discarding) return size;
  if (size > 0 && !Empty()) return 0;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put =
        ::pwrite(Fd, data + done, size - done, static_cast<off_t>(Base + offset + static_cast<std::int64_t>(done)));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  // What a short write did put down still counts: 200 of 500 bytes at offset 1000 set both the
  // furthest end and the failure to 1200.
  Reach(offset + static_cast<std::int64_t>(done));
  if (done < size) Fail(offset + static_cast<std::int64_t>(done));
  return done;
}

void TOutputFile::Reach(std::int64_t end) {
  // An atomic maximum: a failed exchange reloads `furthest`, so the loop ends once another thread
  // has gone as far.
  std::int64_t furthest = Furthest.load();
  while (end > furthest && !Furthest.compare_exchange_weak(furthest, end)) {
  }
}

void TOutputFile::Fail(std::int64_t at) {
  // The same loop as a minimum: failures at 1200 and 800 leave 800, in whichever order they come.
  // NoFailure is the largest value, so a first failure replaces it.
  std::int64_t first = FirstFailure.load();
  while (at < first && !FirstFailure.compare_exchange_weak(first, at)) {
  }
}

bool TOutputFile::IsRegularFileOpen() const { return IsRegularFile(Fd); }

bool TOutputFile::Truncate(std::int64_t size) {
  // The count is only lowered, as a cut beyond the furthest write adds no written bytes.
  if (size < Furthest.load()) Furthest = size;
  if (Shared || Discarding) return true;
  return ::ftruncate(Fd, static_cast<off_t>(size)) == 0;
}

bool TOutputFile::Seekable() const { return Filter == nullptr && (Discarding || IsRegularFile(Fd)); }

bool TOutputFile::Close() {
  // A discarding output has no descriptor, and a closed one has none left; both close with
  // success.
  if (Fd < 0) return true;
  const bool closed = ::close(Fd) == 0;
  // Reset even after a failed close, so the destructor cannot close a number that may by then
  // belong to another file.
  Fd = -1;
  return closed;
}

}  // namespace qorv
