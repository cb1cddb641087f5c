// Runs TableSource over a file and prints each data set as one line: title,
// S, t, f_1 .. f_n. A stand-in for the program's table input in
// table_input.sh, which it accepts the same arguments as:
//   jkspecies_table_driver --input=incidence|abundance [--group=COLUMN]
//                          [--transpose] [--format=csv] FILE
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "console_io/fatal_diagnostic.h"
#include "console_io/fd_streams.h"
#include "input/table_source.h"

namespace {

// Returns the exit status for a bad command line, so main can return the call itself; 2 keeps it
// apart from the 1 of a file that cannot be opened or read.
int usage() {
  std::fputs(
      "usage: jkspecies_table_driver --input=incidence|abundance [--group=COLUMN] "
      "[--transpose] [--format=csv] FILE\n",
      stderr);
  return 2;
}

void appendDataSet(const jkspecies::DataSet& dataSet, std::string& out) {
  std::string_view title(dataSet.title.data(), dataSet.title.size());
  // Cuts the trailing blanks. For a title of blanks alone the search gives npos, and npos + 1
  // wraps to 0, which leaves an empty title.
  title = title.substr(0, title.find_last_not_of(' ') + 1);
  out.append(title);
  // The cast drops any fraction, so 31.0 prints as 31.
  out += ',' + std::to_string(static_cast<long long>(dataSet.S));
  out += ',' + std::to_string(static_cast<long long>(dataSet.t));
  const int n = jkspecies::classCount(dataSet.t);
  // Classes count from 1: with n = 5 this prints f[1] to f[5] and leaves f[0] out.
  for (int i = 1; i <= n; ++i) {
    out += ',' + std::to_string(static_cast<long long>(dataSet.f[static_cast<std::size_t>(i)]));
  }
  out += '\n';
}

}  // namespace

int main(int argc, char** argv) {
  jkspecies::TableOptions options;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--input=incidence") {
      options.kind = jkspecies::TableKind::kIncidence;
    } else if (argument == "--input=abundance") {
      options.kind = jkspecies::TableKind::kAbundance;
    } else if (argument.starts_with("--group=")) {
      // 8 is the length of "--group=", so "--group=site" gives "site".
      options.groupColumn = std::string(argument.substr(8));
    } else if (argument == "--transpose") {
      options.transposed = true;
    } else if (argument == "--format=csv") {
      // The only format there is.
    } else if (path == nullptr && !argument.starts_with("--")) {
      path = argv[i];
    } else {
      // A second file name ends here too, since path is already set.
      return usage();
    }
  }
  if (path == nullptr) return usage();
  const int fd = open(path, O_RDONLY);
  if (fd < 0) {
    std::perror(path);
    return 1;
  }
  options.inputName = path;
  jkspecies::FileDescriptorSource input(fd);
  jkspecies::TableSource table(input, options);
  jkspecies::DataSet dataSet;
  // Gathers the lines of all data sets until reading ends or fails.
  std::string out;
  try {
    while (table.next(dataSet)) appendDataSet(dataSet, out);
  } catch (const jkspecies::FatalDiagnostic& failure) {
    // The data sets read before the failure are still printed; the diagnostic goes to standard
    // error.
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fprintf(stderr, "%s\n", failure.line().c_str());
    return 1;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  close(fd);
  return 0;
}
