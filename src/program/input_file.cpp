#include "program/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace jkspecies {

namespace {

bool namesStandardInput(const std::optional<std::string>& path) { return !path || *path == "-"; }

int openForReading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw InputError(path + ": " + std::strerror(errno));
  // A directory opens, but reading it fails later with a less helpful cause.
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    throw InputError(path + ": " + std::strerror(EISDIR));
  }
  return fd;
}

}  // namespace

InputFile::InputFile(const std::optional<std::string>& path)
    : fd_(namesStandardInput(path) ? STDIN_FILENO : openForReading(*path)),
      owned_(!namesStandardInput(path)),
      source_(fd_) {}

bool InputFile::isTerminal() const { return ::isatty(fd_) == 1; }

InputFile::~InputFile() {
  if (owned_) ::close(fd_);
}

}  // namespace jkspecies
