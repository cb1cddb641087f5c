#include "program/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console_io/fatal_diagnostic.h"

namespace jkspecies {

namespace {

// A path is shown whole, however long: only its bytes are escaped.
constexpr std::size_t kLongestPath = 4096;

int openForReading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    throw InputError(describeInput(path) + ": " + errorText(error));
  }
  // A directory opens, but reading it fails later with a less helpful cause.
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    throw InputError(describeInput(path) + ": " + errorText(EISDIR));
  }
  return fd;
}

}  // namespace

std::string describeInput(const std::string& path) {
  return namesStandardInput(path) ? "standard input" : quoteForDiagnostic(path, kLongestPath);
}

InputFile::InputFile(const std::string& path, ByteSource& standardInput)
    : fd_(namesStandardInput(path) ? -1 : openForReading(path)),
      owned_(!namesStandardInput(path)),
      file_(fd_),
      standardInput_(standardInput) {}

InputFile::~InputFile() {
  if (owned_) ::close(fd_);
}

}  // namespace jkspecies
