// The command line, after GNU conventions: `jkspecies [OPTION]... [FILE]...`.
// Long options, each spelled in full, their values as --opt=value or --opt
// value; and three short ones, -h, -V and -o FILE (or -oFILE), for --help,
// --version and --output. --help and --version print to standard output and
// end the run; anything not understood is a usage error.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console_io/byte_stream.h"
#include "program/run_options.h"

namespace jkspecies {

// Exit status for a bad command line.
inline constexpr int kUsageStatus = 2;

// Reads `arguments` (the command line without the program name) into
// `options`. Returns no value when the run should go on with them. Otherwise
// writes the help or the version to `output` and returns 0, or a message and
// the usage line to `errors` and returns kUsageStatus; returns 1 when `output`
// fails (the cause then goes to `errors`).
std::optional<int> handleCommandLine(std::span<const std::string_view> arguments,
                                     RunOptions& options, ByteSink& output, ByteSink& errors);

// The text --version writes: first line "jkspecies X.Y.Z".
std::string versionText();

}  // namespace jkspecies
