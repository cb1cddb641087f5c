/*
 * Decides from the arguments whether the run goes on: with none, the caller gets no value back,
 * otherwise a text is written and an exit status returned. The first argument is judged before the
 * second, and both before the output is touched, so a bad command line leaves it empty. A failed
 * write to the output becomes status 1.
 */
#include "console_io/command_line.h"

#include <string>

#include "console_io/fatal_diagnostic.h"
#include "version.h"

namespace jkspecies {

namespace {

// The limits and exit statuses below are plain text, not built from constants such as
// kUsageStatus, so a change to either has to be made in both places.
constexpr std::string_view kHelp =
    "Usage: jkspecies [OPTION]\n"
    "Jackknife estimates of the number of species in a community (or of the size\n"
    "of a closed population) from frequency counts.\n"
    "\n"
    "With no option, jkspecies runs a dialogue on standard input and output. For\n"
    "each data set it asks for a title; then for S, the number of species observed,\n"
    "and t, the number of frequency classes; then for the frequencies f_1 .. f_t,\n"
    "where f_i is the number of species seen in exactly i samples. It prints the\n"
    "jackknife estimates of orders 1 to t with their standard errors, a test of\n"
    "each step from one order to the next, and an estimate interpolated where the\n"
    "steps stop being significant at the 0.05 level. Then it asks for the next\n"
    "data set, until the input ends at the TITLE: prompt.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Answers are free-form numbers separated by blanks, tabs, commas or line ends.\n"
    "A comma with nothing before it leaves a value as it was, '/' ends an answer,\n"
    "3*0 stands for 0 0 0, and 1.5E2, 1.5D2 and 1.5+2 all mean 150. At most 50\n"
    "frequency classes, input lines of 1024 characters and titles of 80.\n"
    "\n"
    "Example:\n"
    "  printf 'SAMPLE\\n31 5\\n20 5 3 2 1\\n' | jkspecies\n"
    "\n"
    "Exit status:\n"
    " 0  if the input ended at the TITLE: prompt,\n"
    " 1  if a diagnostic line \"*ERR* TAG ...\" ended the run,\n"
    " 2  if the command line was not understood.\n"
    "\n"
    "Full documentation: man jkspecies\n"
    "Report problems on the jkspecies issue tracker, with the input that shows them.\n";

constexpr std::string_view kUsage =
    "Usage: jkspecies [--help | --version] < INPUT\n"
    "Try 'jkspecies --help' for more information.\n";

// A failed write to `errors` is not reported: nowhere is left to report to,
// and the exit status still tells.
void writeQuietly(ByteSink& errors, const std::string& text) {
  try {
    errors.write(text);
  } catch (const OutputError&) {
  }
}

// For "-x" the first line reads: jkspecies: unrecognized option "-x". The quoting escapes control
// bytes and cuts a long argument to its first 20 bytes.
int usageError(std::string_view problem, std::string_view argument, ByteSink& errors) {
  writeQuietly(errors, "jkspecies: " + std::string(problem) + " " + quoteForDiagnostic(argument) +
                           "\n" + std::string(kUsage));
  return kUsageStatus;
}

// "-" alone and "--" are not options jkspecies could ever know: they read as
// stray arguments.
bool looksLikeOption(std::string_view argument) {
  // The size test comes first so that an empty argument never reaches argument[0]; it is then
  // reported as unexpected.
  return argument.size() >= 2 && argument[0] == '-' && argument != "--";
}

}  // namespace

std::string_view helpText() { return kHelp; }

std::string versionText() {
  return "jkspecies " + std::string(kVersion) + "\n" + std::string(kDescription) + ".\n";
}

std::optional<int> handleCommandLine(std::span<const std::string_view> arguments, ByteSink& output,
                                     ByteSink& errors) {
  if (arguments.empty()) return std::nullopt;
  const std::string_view option = arguments[0];
  // Only exact spellings match: "--hel" and "--help=x" are both unrecognized options.
  if (option != "--help" && option != "--version") {
    return usageError(looksLikeOption(option) ? "unrecognized option" : "unexpected argument",
                      option, errors);
  }
  // The first argument is valid here, so the second is the one named, even if it is an option
  // itself: "--help --version" complains of "--version".
  if (arguments.size() > 1) return usageError("unexpected argument", arguments[1], errors);
  try {
    if (option == "--help") {
      output.write(kHelp);
    } else {
      output.write(versionText());
    }
  } catch (const OutputError& failure) {
    // Should this write fail as well, the status is still 1, distinct from the 2 of a usage error.
    writeQuietly(errors, std::string("jkspecies: write error: ") + failure.what() + "\n");
    return 1;
  }
  return 0;
}

}  // namespace jkspecies
