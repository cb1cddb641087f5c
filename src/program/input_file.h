// The input named on the command line: a file opened for reading, or standard
// input for "-" or when none is named.
#pragma once

#include <optional>
#include <string>

#include "console_io/fd_streams.h"

namespace jkspecies {

class InputFile {
 public:
  // Opens `path`, or takes standard input when it is empty or "-". A file that
  // cannot be opened for reading, a directory included, throws InputError
  // with "PATH: reason".
  explicit InputFile(const std::optional<std::string>& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  ByteSource& source() { return source_; }
  // The descriptor read from.
  int fd() const { return fd_; }

 private:
  int fd_;
  bool owned_;
  FileDescriptorSource source_;
};

}  // namespace jkspecies
