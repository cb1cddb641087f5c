// The help, version and usage texts as the user reads them, written out here
// rather than taken from the code under test, so that a change of one
// character in the program's texts shows up as a failure.
#pragma once

#include <string>

namespace jkspecies::testing_support {

// Adjacent literals are joined by the compiler into one string, so a help line ends only where its
// literal carries \n: dropping one runs two lines together. The \\n in the printf example is a
// backslash and an n for the user to read, not a line end. Option descriptions start after 23
// characters and their continuations after 25: "      --species=COLUMN" takes 22, which leaves one
// blank, and the longer --drop puts its description on a line of its own. The synopsis line is
// repeated in kTryHelp, so a change to it belongs in both.
inline const std::string kExpectedHelp =
    "Usage: jkspecies [OPTION]... [FILE]...\n"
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
    "data set, until the input ends at the TITLE: prompt. With FILEs it reads them\n"
    "in order instead of standard input, as one run; FILE - is standard input.\n"
    "\n"
    "Output:\n"
    "      --format=FORMAT  text (the report, the default), or csv, tsv or json\n"
    "                         (JSON Lines; jsonl is the same): results only, one\n"
    "                         row or object per data set, numbers in full\n"
    "                         precision, with the confidence interval\n"
    "      --orders         with csv or tsv, one row per order, not per data set\n"
    "  -o, --output=FILE    write the results to FILE (created, or emptied first)\n"
    "                         instead of standard output; the dialogue's prompts\n"
    "                         stay on standard output\n"
    "      --level=L        the confidence level of the interval, 0 < L < 1\n"
    "                         (default 0.95); the text report shows the interval\n"
    "                         when --level is given\n"
    "      --alpha=A        the significance level of the tests between orders,\n"
    "                         0 < A < 1 (default 0.05)\n"
    "\n"
    "Input:\n"
    "      --input=KIND     counts (the dialogue's answers, the default),\n"
    "                         incidence (a table of samples by species, 0 or 1\n"
    "                         or counts) or abundance (a table of sites by\n"
    "                         species, counts of individuals)\n"
    "      --group=COLUMN   with a table, the column whose values split the rows\n"
    "                         into data sets (abundance: a group's counts added)\n"
    "      --id=COLUMN      the table's column that names the rows (default: the\n"
    "                         first)\n"
    "      --drop=COLUMN[,COLUMN]...\n"
    "                       the table's columns that hold no species, left out\n"
    "      --delimiter=D    the table's delimiter, ',' ';' or 'tab' (default: the\n"
    "                         one the header line holds, a comma first)\n"
    "      --transpose      the table has species as rows, samples as columns\n"
    "      --sample=COLUMN  a long table, one row per sample and species: the\n"
    "                         column of the sample (with --species, --count)\n"
    "      --species=COLUMN the long table's column of the species\n"
    "      --count=COLUMN   the long table's column of the count (default: each\n"
    "                         row one individual, or a presence)\n"
    "      --samples=K      the number of samples (plots, occasions) behind typed\n"
    "                         counts: their estimates take the coefficients of K\n"
    "                         samples, K at least the highest class with species\n"
    "      --coefficients=FORM\n"
    "                       finite (those of the data set's K samples: the\n"
    "                         default for incidence tables, and for counts with\n"
    "                         --samples) or limit (the large-sample limit: the\n"
    "                         default for counts, and for abundance always)\n"
    "\n"
    "  -h, --help           display this help and exit\n"
    "  -V, --version        output version information and exit\n"
    "\n"
    "Answers are free-form numbers separated by blanks, tabs, commas or line ends.\n"
    "A comma with nothing before it leaves a value as it was, '/' ends an answer,\n"
    "3*0 stands for 0 0 0, and 1.5E2, 1.5D2 and 1.5+2 all mean 150. At most 50\n"
    "frequency classes, input lines of 1024 characters and titles of 80.\n"
    "Tables have a header row and one row per sample or site, delimited by commas,\n"
    "tabs or semicolons; the first column names the row, the others are species.\n"
    "BIOM files (HDF5 or JSON) and QIIME's tab-separated tables, features as rows,\n"
    "are recognised by their content; --group names a BIOM sample metadata field.\n"
    "\n"
    "Examples:\n"
    "  printf 'SAMPLE\\n31 5\\n20 5 3 2 1\\n' | jkspecies\n"
    "  jkspecies --format=csv sites.txt > results.csv\n"
    "  jkspecies --input=incidence --group=site --format=csv -o out.csv samples.csv\n"
    "\n"
    "Exit status:\n"
    " 0  if the input ended at the TITLE: prompt (or at its end),\n"
    " 1  if a diagnostic \"*ERR* TAG ...\" ended the run, a data set could not be\n"
    "    computed, or a FILE could not be opened,\n"
    " 2  if the command line was not understood.\n"
    "\n"
    "Full documentation: man jkspecies\n"
    "Report problems on the jkspecies issue tracker, with the input that shows them.\n";

// JKSPECIES_PROJECT_VERSION has to be a macro that expands to a string literal, because it is
// joined to its neighbours during compilation; a bare number or an undefined name does not
// compile. Defined as "X", it makes the first line "jkspecies X". The version therefore follows
// the build, while the rest of the text has to be edited here by hand. The two literals of the
// "free software" sentence have no \n between them and form one output line.
inline const std::string kExpectedVersion =
    "jkspecies " JKSPECIES_PROJECT_VERSION
    "\n"
    "Copyright (C) 2026 The jkspecies authors.\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and "
    "redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The lines that close a usage error, kept apart so that usageError can append them to whichever
// problem it is given. The first line has to stay equal to the first line of kExpectedHelp. The
// second ends in a line feed as well, so a message built from this text is complete and a
// comparison with the whole error stream needs nothing added.
inline const std::string kTryHelp =
    "Usage: jkspecies [OPTION]... [FILE]...\n"
    "Try 'jkspecies --help' for more information.\n";

// A usage error's message on the error stream.
inline std::string usageError(const std::string& problem) {
  // The prefix and the line feed after the problem are supplied here, so `problem` comes without
  // either; a line feed of its own would leave a blank line before the synopsis. For "bad level"
  // the result is three lines: "jkspecies: bad level", then the synopsis, then the hint about
  // --help. An empty problem still gives the prefix line, with nothing after its colon and blank.
  return "jkspecies: " + problem + "\n" + kTryHelp;
}

}  // namespace jkspecies::testing_support
