// Descriptor-level file access for the conversion run.

#include "files/FileIO.h"

#include <cerrno>
#include <fcntl.h>     // open, fcntl
#include <poll.h>      // poll
#include <sys/stat.h>  // fstat, stat
#include <unistd.h>    // read, write, pread, pwrite, ftruncate, close

namespace qorv {
namespace {

TFileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

TFileIdentity IdentityOfFd(int fd) {
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) return {};
  return IdentityOf(info);
}

bool IsRegularFile(int fd) {
  struct stat info {};
  return fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDirectory(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

// Opens `path` as open(2) does; with `neverBlock`, see the header. The readiness is asked of the
// file for the direction of `flags`, with a zero timeout.
int OpenFile(const std::string& path, int flags, bool neverBlock) {
  flags |= O_CLOEXEC;
  if (!neverBlock) return ::open(path.c_str(), flags, 0666);
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
  if (fd < 0) return fd;
  struct stat info {};
  bool ready = ::fstat(fd, &info) == 0;
  if (ready && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    pollfd poll{fd, static_cast<short>((flags & O_ACCMODE) == O_RDONLY ? POLLIN : POLLOUT), 0};
    // An end of file (POLLHUP) is ready too: the read returns at once.
    ready = ::poll(&poll, 1, 0) == 1 && (poll.revents & (POLLIN | POLLOUT | POLLHUP)) != 0;
  }
  const int status = ready ? ::fcntl(fd, F_GETFL) : -1;
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool IdentifyPath(const std::string& path, TFileIdentity& identity) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  identity = IdentityOf(info);
  return true;
}

bool TInstructionFile::Open(const std::string& path, bool neverBlock) {
  const int fd = OpenFile(path, O_RDONLY, neverBlock);
  if (fd < 0) return false;
  File = ::fdopen(fd, "rb");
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
  if (Fd >= 0 && IsDirectory(Fd)) Close();
  return Fd >= 0;
}

void TInputFile::Close() {
  if (Fd >= 0) ::close(Fd);
  Fd = -1;
}

std::size_t TInputFile::Read(std::uint8_t* buffer, std::size_t size) {
  std::size_t done = 0;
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
  return done;
}

std::int64_t TInputFile::Size() const {
  struct stat info {};
  if (::fstat(Fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::int64_t>(info.st_size);
}

bool TInputFile::Seekable() const { return IsRegularFile(Fd); }

std::size_t TInputFile::ReadAt(std::int64_t offset, std::uint8_t* buffer, std::size_t size,
                               bool& failed) const {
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
  Fd = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, neverBlock);
  return Fd >= 0;
}

bool TOutputFile::Write(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(Fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

std::size_t TOutputFile::WriteAt(std::int64_t offset, const std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::pwrite(Fd, data + done, size - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  return done;
}

bool TOutputFile::Truncate(std::int64_t size) { return ::ftruncate(Fd, static_cast<off_t>(size)) == 0; }

bool TOutputFile::Seekable() const { return IsRegularFile(Fd); }

bool TOutputFile::Close() {
  if (Fd < 0) return true;
  const bool closed = ::close(Fd) == 0;
  Fd = -1;
  return closed;
}

}  // namespace qorv
