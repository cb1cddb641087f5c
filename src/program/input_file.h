// An input named on the command line: a file opened for reading, or standard
// input for "-".
#pragma once

#include <optional>
#include <string>

#include "console_io/fd_streams.h"

namespace jkspecies {

// Whether `path` stands for standard input ("-").
inline bool namesStandardInput(const std::string& path) { return path == "-"; }

// How messages name the input `path`: "standard input", or the path in
// quotes, escaped as every quoted text is.
std::string describeInput(const std::string& path);

// The title of an ungrouped table read from `path`: the path as given, or
// "standard input".
inline std::string inputTitle(const std::string& path) {
  return namesStandardInput(path) ? "standard input" : path;
}

class InputFile {
 public:
  // Opens `path`, or takes `standardInput` for "-". A file that cannot be
  // opened for reading, a directory included, throws InputError with
  // "describeInput(PATH): reason".
  InputFile(const std::string& path, ByteSource& standardInput);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  ByteSource& source() { return owned_ ? file_ : standardInput_; }

 private:
  int fd_;
  bool owned_;
  FileDescriptorSource file_;
  ByteSource& standardInput_;
};

}  // namespace jkspecies
