// The output named on the command line (-o FILE): a file created or
// truncated for the results, or standard output for "-" or when none is named.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console_io/fd_streams.h"

namespace jkspecies {

class OutputFile {
 public:
  // Opens `path` for writing, created (mode 0666 less the umask) or
  // truncated, or takes standard output when it is empty or "-". Refuses a
  // path that names a regular file among `inputs` (as the command line gives
  // them, "-" standard input), which truncating would destroy before it is
  // read. Throws OutputError with "cannot open \"PATH\" for writing: reason"
  // (the path quoted and escaped).
  OutputFile(const std::optional<std::string>& path, const std::vector<std::string>& inputs);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Where the results go; a failure there names the file.
  ByteSink& sink() { return sink_; }
  // Whether that is a file of its own rather than standard output.
  bool isFile() const { return file_; }
  // The descriptor written to.
  int fd() const { return fd_; }
  // Closes the file, so that a failure the system reports only then (on a
  // network file system, say) is not lost: throws OutputError. Nothing for
  // standard output.
  void close();

 private:
  std::string name_;  // as diagnostics name it
  int fd_;
  bool file_;
  bool open_;
  FileDescriptorSink sink_;
};

}  // namespace jkspecies
