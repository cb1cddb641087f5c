/*
 * Opens the destination of the results and closes it at most once, throwing OutputError when
 * either fails. The path is compared with the inputs before the open, because O_TRUNC erases the
 * file in that very call. Standard output goes through the same sink but is not closed here.
 */
#include "program/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console_io/fatal_diagnostic.h"

namespace jkspecies {

namespace {

// Long enough for any path a person types; longer ones end in "...".
constexpr std::size_t kLongestPathShown = 256;

bool namesStandardOutput(const std::optional<std::string>& path) { return !path || *path == "-"; }

// Whether `path` is the regular file `input` names (or standard input is,
// for "-"): the same device and inode.
bool isTheInput(const std::string& path, const std::string& input) {
  struct stat read {};
  struct stat output {};
  const int found = input == "-" ? ::fstat(STDIN_FILENO, &read) : ::stat(input.c_str(), &read);
  // A terminal or pipe may be both input and output, as truncation destroys nothing there.
  if (found != 0 || !S_ISREG(read.st_mode)) return false;
  // An output that does not exist yet cannot be an input. stat follows links, so "data", "./data"
  // and a link to it all match.
  if (::stat(path.c_str(), &output) != 0) return false;
  return read.st_dev == output.st_dev && read.st_ino == output.st_ino;
}

bool isAnInput(const std::string& path, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    if (isTheInput(path, input)) return true;
  }
  return false;
}

int openForWriting(const std::string& path, const std::string& name,
                   const std::vector<std::string>& inputs) {
  std::string reason = "it is the input, which it would erase";
  if (!isAnInput(path, inputs)) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    reason = errorText(errno);
  }
  throw OutputError("cannot open " + name + " for writing: " + reason, name);
}

}  // namespace

// The members' declared order matters: name_ is built before openForWriting uses it, and fd_
// before sink_.
OutputFile::OutputFile(const std::optional<std::string>& path,
                       const std::vector<std::string>& inputs)
    : name_(namesStandardOutput(path) ? std::string("standard output")
                                      : quoteForDiagnostic(*path, kLongestPathShown)),
      fd_(namesStandardOutput(path) ? STDOUT_FILENO : openForWriting(*path, name_, inputs)),
      file_(!namesStandardOutput(path)),
      open_(file_),
      sink_(fd_, name_) {}

void OutputFile::close() {
  if (!open_) return;
  // Cleared before the call, so that after a failed close the destructor does not close the
  // descriptor number again.
  open_ = false;
  if (::close(fd_) != 0) {
    const int error = errno;
    throw OutputError(errorText(error), name_);
  }
}

OutputFile::~OutputFile() {
  if (open_) ::close(fd_);
}

}  // namespace jkspecies
