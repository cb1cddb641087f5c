// The command line: no arguments runs the dialogue; --help and --version
// print to standard output and end the run, after GNU conventions; anything
// else is a usage error.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "console_io/byte_stream.h"

namespace jkspecies {

// Exit status for a bad command-line argument.
inline constexpr int kUsageStatus = 2;

// Handles `arguments` (the command line without the program name). Returns no
// value when there are none: the caller then runs the dialogue. Otherwise
// writes the help or the version to `output` and returns 0, or a short usage
// message to `errors` and returns kUsageStatus; returns 1 when `output` fails
// (the cause then goes to `errors`).
std::optional<int> handleCommandLine(std::span<const std::string_view> arguments, ByteSink& output,
                                     ByteSink& errors);

// The text --help writes, lines ending in a line feed.
std::string_view helpText();

// The text --version writes: first line "jkspecies X.Y.Z".
std::string versionText();

}  // namespace jkspecies
