// Tables on the real binary: every format gives for a table what it gives for
// the same S, t and frequencies typed into the dialogue (the report without
// its prompts), but for the number of samples of an incidence table's data
// set, which only the table knows unless --samples gives it to the dialogue
// (the finite form); and a bad table ends the run as a bad answer does.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_text.h"
#include "support/program_output.h"
#include "support/program_runner.h"

namespace jkspecies {
namespace {

using namespace testing_support;

// The root is baked in at build time through the macro JKSPECIES_SOURCE_DIR, so the example tables
// are found whatever directory the tests are started from.
const std::filesystem::path kExamples = std::filesystem::path(JKSPECIES_SOURCE_DIR) / "examples";

// Splits at each comma and knows nothing of quotes, so it suits tables without quoted cells;
// csvCellsOf is the one that respects them. A line feed at the end of the table adds no row, since
// getline then finds nothing more to read. A carriage return would stay in the last cell of its
// row.
std::vector<std::vector<std::string>> cellsOf(const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(table);
  std::string line;
  while (std::getline(lines, line)) {
    // A row starts with one empty cell, so back() has something to append to and empty cells
    // survive: "1,,2" gives "1", "" and "2", and "1," gives "1" and "".
    std::vector<std::string> cells(1);
    for (const char c : line) {
      if (c == ',') {
        cells.emplace_back();
      } else {
        cells.back() += c;
      }
    }
    rows.push_back(cells);
  }
  return rows;
}

// An empty cell counts as 0, as a species not found. Text that begins with no number makes stol
// throw, so callers must keep the id and group columns away from here.
long count(const std::string& cell) { return cell.empty() ? 0 : std::stol(cell); }

// The dialogue's answers for one data set: title, "S t", the frequencies
// classes[1] .. classes[t]; S their sum unless given.
std::string answers(const std::string& title, const std::vector<long>& classes, long S = -1) {
  // A negative S asks for the sum of the classes, which is right where each species found falls in
  // one of them. With classes {0, 2, 1} the sum is 3, and the text gets the lines "3 2" and "2 1
  // ". A caller whose species may lie outside the classes has to give S itself.
  if (S < 0) {
    S = 0;
    for (std::size_t i = 1; i < classes.size(); ++i) S += classes[i];
  }
  // The number of classes t is the size less one, because classes[0] is a filler that lets an
  // index be a frequency. The vector must therefore hold at least that filler: an empty one would
  // wrap the unsigned subtraction.
  std::string text =
      title + "\n" + std::to_string(S) + " " + std::to_string(classes.size() - 1) + "\n";
  // With t = 0 this loop adds nothing and the data set ends in an empty line after "S 0".
  for (std::size_t i = 1; i < classes.size(); ++i) text += std::to_string(classes[i]) + " ";
  return text + "\n";
}

// What a table of samples (rows) by species holds, per value of the group
// column, worked out here independently of the program: per species the
// number of samples where it is present, then how many species are present
// in exactly i samples. `samples` gets the number of samples of each group.
// In the finite form the classes are those of K - 1 orders: the species in
// all K samples count in S only.
std::string incidenceAnswers(const std::string& table, std::size_t groupColumn,
                             std::vector<std::string>* samplesOfGroups = nullptr,
                             bool finite = false) {
  // Works in two passes: the rows are gathered into presences per group and species, then each
  // group is turned into classes. For 3 samples and species present in 1, 1 and 3 of them, the
  // classes are {0, 2, 0, 1} and S is 3. In the finite form the last class goes, which leaves the
  // lines "3 2" and "2 0 ".
  const auto rows = cellsOf(table);
  // Keeps the groups in the order of their first row, which the maps lose by sorting their keys.
  // The data sets are compared in order, so a group "B" that comes before "A" in the table must
  // come first in the answers too.
  std::vector<std::string> groups;
  std::map<std::string, std::vector<long>> presence;
  std::map<std::string, long> samples;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const std::string& group = rows[r][groupColumn];
    if (!presence.count(group)) {
      groups.push_back(group);
      // One counter for each column of the header, so that a column's index serves directly. The
      // counters of the id and group columns stay 0 and drop out below, where only species found
      // more than 0 times are counted. A row with more cells than the header would index past the
      // end.
      presence[group].assign(rows[0].size(), 0);
    }
    // Counted for each row, even one in which no species is present: a sample without finds still
    // raises the number of samples and with it the number of classes.
    ++samples[group];
    for (std::size_t c = 1; c < rows[r].size(); ++c) {
      // The group column is ruled out before count is called, since its text would make stol
      // throw. The comparison turns counts into presences: a cell of 5 adds one sample, as a cell
      // of 1 does.
      if (c != groupColumn && count(rows[r][c]) > 0) ++presence[group][c];
    }
  }
  std::string text;
  for (const std::string& group : groups) {
    // A species can be present in as many samples as the group has, so the highest index must be
    // that number itself; hence the 1 added for the unused class 0.
    std::vector<long> classes(static_cast<std::size_t>(samples[group]) + 1, 0);
    long S = 0;
    for (const long found : presence[group]) {
      // A species of the table that this group never shows has found = 0. It enters neither a
      // class nor S, since each group is a data set with its own species.
      if (found > 0) ++classes[static_cast<std::size_t>(found)];
      S += found > 0 ? 1 : 0;
    }
    // Has to come after S is complete, because the species of the dropped class still belong to
    // it. A group of one sample is left with the filler alone, and answers then writes t = 0.
    if (finite) classes.pop_back();
    // S is passed on rather than summed again: in the finite form the sum of the remaining classes
    // would be short by the species present in all samples.
    text += answers(group, classes, S);
    if (samplesOfGroups) samplesOfGroups->push_back(std::to_string(samples[group]));
  }
  return text;
}

// The same for a table of sites by species counts: one data set per site.
std::string abundanceAnswers(const std::string& table) {
  std::string text;
  const auto rows = cellsOf(table);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    // A site's largest count fixes its number of classes. The row "A,1,1,2" has the largest count
    // 2 and the classes {0, 2, 1}, typed as "3 2" and "2 1 ". A row without finds gives the filler
    // alone, thus S = 0 and t = 0.
    long largest = 0;
    for (std::size_t c = 1; c < rows[r].size(); ++c) largest = std::max(largest, count(rows[r][c]));
    std::vector<long> classes(static_cast<std::size_t>(largest) + 1, 0);
    for (std::size_t c = 1; c < rows[r].size(); ++c) {
      // Zeros are skipped, which keeps class 0 at 0: a species not found at this site is no part
      // of its data set.
      if (count(rows[r][c]) > 0) ++classes[static_cast<std::size_t>(count(rows[r][c]))];
    }
    // No S is given, for here each species found has a class up to the largest count, and the sum
    // of the classes is the number of species.
    text += answers(rows[r][0], classes);
  }
  return text;
}

// Swaps rows and columns so that one set of expected answers can serve a table read both ways. The
// table needs a first row, and each later row needs at least as many cells as that one. Cells are
// written back without quotes, so none may hold a comma.
std::string transposed(const std::string& table) {
  const auto rows = cellsOf(table);
  std::string text;
  for (std::size_t c = 0; c < rows[0].size(); ++c) {
    // The separator goes before each cell but the first of its line, so no line ends in a comma,
    // which would read as one more empty cell.
    for (std::size_t r = 0; r < rows.size(); ++r) text += (r ? "," : "") + rows[r][c];
    text += "\n";
  }
  return text;
}

// One table together with the text that must give the same results when typed. The last two
// members have defaults, so an abundance case can stop after its answers.
struct TableCase {
  std::string name;
  std::string table;
  std::vector<std::string> options;               // how to read the table
  std::string answers;                            // the same data sets as dialogue answers
  // Kept as text because it is compared with the cells that takeSamples cuts out of the program's
  // output.
  std::vector<std::string> samples = {};          // of each data set; none for abundance
  std::vector<std::string> dialogueOptions = {};  // --samples=K for the finite form
};

// Whether a warning is one of Chao's estimate or ACE/ICE.
bool isRichnessWarning(std::string_view text) {
  // The short names carry the blank or colon that follows them, so a warning that merely begins
  // with the letters ACE or ICE, as part of a longer word, is kept. Only the start of the text is
  // looked at: a warning that mentions Chao1 further on stays.
  for (const std::string_view name : {"Chao1", "Chao2", "ACE ", "ACE:", "ICE ", "ICE:"}) {
    if (text.starts_with(name)) return true;
  }
  return false;
}

// A cell's text without the warnings of Chao's estimate and ACE/ICE among
// the "; "-joined texts.
std::string withoutRichnessWarnings(std::string_view warnings) {
  // Cuts the list at each "; ", tests each piece and joins the kept ones again. A warning that
  // holds "; " itself, as the one about a single sample does, is cut in two and comes back
  // unchanged, since neither piece begins with one of the names.
  std::string kept;
  while (!warnings.empty()) {
    const std::size_t stop = warnings.find("; ");
    const std::string_view text = warnings.substr(0, stop);
    // The separator depends on what has been kept, not on the position, so dropping the first
    // warning leaves no "; " at the front.
    if (!isRichnessWarning(text)) kept += (kept.empty() ? "" : "; ") + std::string(text);
    // Moves past the two characters of the separator. At the last piece the search gives npos,
    // where adding 2 would wrap around, so the rest is set to empty and the loop ends.
    warnings = stop == std::string_view::npos ? std::string_view() : warnings.substr(stop + 2);
  }
  return kept;
}

// A CSV cell as csvCellsOf leaves it (its quotes kept), from its text, and
// back.
std::string csvCell(const std::string& text) {
  // Quotes are added just where the text holds a comma, a quote or a line end. The result must
  // match byte for byte what the untouched output of another run holds, so a cell that needs no
  // quotes gets none.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    quoted.push_back(c);
    // A quote inside a quoted cell is written twice, so the text a "b" becomes "a ""b""".
    if (c == '"') quoted.push_back('"');
  }
  quoted.push_back('"');
  return quoted;
}
std::string csvText(const std::string& cell) {
  if (!cell.starts_with('"')) return cell;
  std::string text;
  // Starts after the opening quote and stops before the closing one. A quote met in between is the
  // first of a doubled pair: it is kept and its twin skipped, so "a ""b""" gives a "b" again.
  for (std::size_t i = 1; i + 1 < cell.size(); ++i) {
    text.push_back(cell[i]);
    if (cell[i] == '"') ++i;
  }
  return text;
}

// Declared ahead because withoutRichness needs it and the definition stands further down, in a
// later unnamed namespace block. Within one translation unit these blocks are the same namespace,
// so declaration and definition name one function.
std::vector<std::string> csvCellsOf(const std::string& line);

// JSON Lines without the objects "chao" and "ace" and the warnings about
// them. (No <regex>: g++ 12 warns of its headers under the sanitizers.)
std::string withoutRichnessInJson(std::string output) {
  // Takes out the two neighbouring objects in one cut, for each data set in turn. The search goes
  // on from the same position because the text behind the cut has moved up to it. Thus
  // "n":2,"chao":{"x":1},"ace":{"y":2},"level":0.95 becomes "n":2,"level":0.95.
  for (std::size_t at = output.find("\"chao\":{"); at != std::string::npos;
       at = output.find("\"chao\":{", at)) {
    // Finds the place where "chao" closes and "ace" opens. This relies on the two following each
    // other directly, and on another member after "ace", whose closing brace must be followed by a
    // comma.
    const std::size_t ace = output.find("},\"ace\":{", at);
    // Starting one character later steps over the brace that closes "chao"; from the position of
    // ace itself the search would find that brace again and leave the object "ace" behind.
    const std::size_t end = output.find("},", ace + 1);
    output.erase(at, end + 2 - at);
  }
  std::string kept;
  std::size_t at = 0;
  // Copies the output piece by piece, with the position at marking the start of what has not been
  // copied yet. Each round adds the text up to the opening bracket of a list, then the warnings
  // that stay.
  for (std::size_t list = output.find("\"warnings\":["); list != std::string::npos;
       list = output.find("\"warnings\":[", at)) {
    const std::size_t first = list + std::string("\"warnings\":[").size();
    kept.append(output, at, first - at);
    std::string texts;
    std::size_t end = first;
    // A string begins with a quote, so an empty list, where the closing bracket comes at once,
    // skips the loop.
    while (output[end] == '"') {
      // Looks for the quote that ends the string. A backslash is passed together with the
      // character after it, so an escaped quote, as around a data set's title, does not end the
      // string too early.
      std::size_t close = end + 1;
      while (output[close] != '"') close += output[close] == '\\' ? std::size_t{2} : std::size_t{1};
      const std::string text = output.substr(end, close + 1 - end);
      // The two quotes around the string are taken off for the test, since the names are looked
      // for at the very start; the text is kept with its quotes and escapes as written.
      if (!isRichnessWarning(std::string_view(text).substr(1, text.size() - 2))) {
        texts += (texts.empty() ? "" : ",") + text;
      }
      // After a comma the next string begins; without one, end comes to rest on the closing
      // bracket, which stops the loop.
      end = output[close + 1] == ',' ? close + 2 : close + 1;
    }
    kept += texts;
    // The closing bracket itself is left to be copied with the next piece, or with the rest after
    // the last list.
    at = end;
  }
  kept.append(output, at, std::string::npos);
  return kept;
}

// An output of `format` without Chao's estimate and ACE/ICE (the cells chao
// .. ace_upper, the JSON objects "chao" and "ace") and their warnings: what
// the rows of tables show of the jackknife and of the data, which these
// cases are about (richness_tables_test checks the others on every kind of
// table, where the table knows more than typed counts tell). An output
// without them as it is.
std::string withoutRichness(const std::string& output, const std::string& format = "--format=csv") {
  // Both sides of a comparison go through here, so that they lose the same cells. JSON needs its
  // own way because its members have names and no fixed columns.
  if (format == "--format=json") return withoutRichnessInJson(output);
  const char delimiter = format == "--format=tsv" ? '\t' : ',';
  // The header tells a summary from other output: a report in text form or an empty output has no
  // such start and is returned unchanged.
  if (!output.starts_with(std::string("data_set") + delimiter + "title")) return output;
  std::string lines;
  std::size_t at = 0;
  while (at < output.size()) {
    const std::size_t end = output.find('\n', at);
    // For a last line without a line feed, end is npos and the length is huge; substr then stops
    // at the end of the text.
    const std::string line = output.substr(at, end - at);
    std::vector<std::string> cells;
    if (delimiter == ',') {
      cells = csvCellsOf(line);
    } else {
      // The tab added at the end keeps an empty last cell. getline reports no field after a final
      // delimiter, so a line whose warnings cell is empty would otherwise come out one cell short
      // and its message would be taken for the warnings.
      std::istringstream split(line + "\t");
      for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
    }
    // A complete row has 28 cells. A line of 23 or fewer has no cell behind the eight to be cut
    // and is passed on unchanged.
    if (cells.size() > 23) {
      // The cells 0 to 14 run from data_set to upper, 15 to 22 from chao to ace_upper, and 23
      // onwards from level to warnings. Removing the eight leaves 20, the columns of kHeader. The
      // header line passes through here as well, so names and values stay in line.
      cells.erase(cells.begin() + 15, cells.begin() + 23);
      // The warnings are the last cell. They are unquoted before they are split and quoted afresh
      // afterwards, because the warning taken out may have been the one whose comma made the
      // quotes necessary. TSV cells are split without any unquoting.
      cells.back() = delimiter == ',' ? csvCell(withoutRichnessWarnings(csvText(cells.back())))
                                      : withoutRichnessWarnings(cells.back());
    }
    std::string joined;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) joined += delimiter;
      joined += cells[i];
    }
    // Each line ends in a line feed from here on, also one that had none; takeSamples depends on
    // this to find its way from row to row.
    lines += joined + "\n";
    at = end == std::string::npos ? output.size() : end + 1;
  }
  return lines;
}

// The samples of each data set in a CSV or TSV summary or in JSON Lines, in
// order, and the output with them left out, as the dialogue writes it (no
// title here holds a delimiter or a quote).
std::vector<std::string> takeSamples(std::string& output, const std::string& format) {
  // Does two things at once: it returns the sample numbers and blanks them in the output given, so
  // that the caller can compare the rest byte for byte.
  std::vector<std::string> samples;
  if (format == "--format=json") {
    const std::string key = "\"samples\":";
    for (std::size_t at = output.find(key); at != std::string::npos;
         at = output.find(key, at + 1)) {
      // The value runs from the key to the next comma, so another member has to follow it. A null
      // is blanked like a number but not reported, since a data set without a known number of
      // samples has none to give.
      const std::size_t value = at + key.size();
      const std::size_t end = output.find(',', value);
      const std::string shown = output.substr(value, end - value);
      if (shown != "null") samples.push_back(shown);
      output.replace(value, end - value, "null");
    }
    return samples;
  }
  const char delimiter = format == "--format=tsv" ? '\t' : ',';
  // Counts on a header line, and on a line feed at the end of each row.
  std::size_t line = output.find('\n') + 1;  // after the header
  while (line < output.size()) {
    std::size_t cell = line;
    // Passes five delimiters, those after data_set, title, S, t and n, and so lands on the first
    // character of the samples cell.
    for (int column = 0; column < 5; ++column) cell = output.find(delimiter, cell) + 1;
    const std::size_t end = output.find(delimiter, cell);
    // An empty cell, as abundance data have it, adds nothing to the list; the vector is therefore
    // shorter than the number of rows when some know their samples and others do not.
    if (end > cell) samples.push_back(output.substr(cell, end - cell));
    // The delimiters on both sides stay, so the row keeps its number of columns and equals one
    // that was written with an empty cell.
    output.erase(cell, end - cell);
    // Searched again from the start of the row, because the erasure has shifted all that follows
    // the cell while the start has not moved.
    line = output.find('\n', line) + 1;
  }
  return samples;
}

// GoogleTest finds this by argument-dependent lookup and names the case in a failure; without it
// the parameter would be shown as raw bytes. It has to stay in the namespace of the type.
void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

// The header of a table and its rows whose cell `column` is `value`.
std::string rowsWhere(const std::string& table, std::size_t column, const std::string& value) {
  // Reads the table twice in step: the split rows to test the cell, and the raw lines to copy.
  // Both split at line feeds, so line r and rows[r] are the same row, and the kept lines come out
  // exactly as written.
  const auto rows = cellsOf(table);
  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);
  std::string kept = line + "\n";
  for (std::size_t r = 1; std::getline(lines, line); ++r) {
    if (rows[r][column] == value) kept += line + "\n";
  }
  return kept;
}

// Works out the expected answers from the example files, so a change of their counts needs no
// change here. What is fixed are the group column, which must be column 1 and bear the name site,
// and the two site names used as filters.
std::vector<TableCase> tableCases() {
  const std::string beetles = readFile(kExamples / "beetles.csv");
  const std::string birds = readFile(kExamples / "birds.csv");
  std::vector<std::string> beetleSamples;
  // The same answers and sample numbers serve the table as it stands and transposed, since the way
  // it is laid out must not change the result.
  const std::string beetleAnswers = incidenceAnswers(beetles, 1, &beetleSamples);
  // One site a table: the dialogue takes one number of samples a run.
  const std::string oak = rowsWhere(beetles, 1, "Oak wood");
  const std::string meadow = rowsWhere(beetles, 1, "Hay meadow");
  std::vector<std::string> oakSamples;
  std::vector<std::string> meadowSamples;
  // These cases leave out --coefficients=limit, so the classes must be those of the finite form: a
  // site of K samples is typed with K - 1 classes and with --samples=K.
  const std::string oakAnswers = incidenceAnswers(oak, 1, &oakSamples, true);
  const std::string meadowAnswers = incidenceAnswers(meadow, 1, &meadowSamples, true);
  // The sample vectors have been filled by the calls above, so their first element can be read
  // here. at(0) throws if a filter matched no row, instead of letting a table with a header alone
  // pass as a case.
  return {
      {"IncidenceByGroup",
       beetles,
       {"--input=incidence", "--group=site", "--coefficients=limit"},
       beetleAnswers,
       beetleSamples},
      {"IncidenceTransposed",
       transposed(beetles),
       {"--input=incidence", "--transpose", "--group=site", "--coefficients=limit"},
       beetleAnswers,
       beetleSamples},
      {"FiniteIncidence",
       oak,
       {"--input=incidence", "--group=site"},
       oakAnswers,
       oakSamples,
       {"--samples=" + oakSamples.at(0)}},
      {"FiniteIncidenceTransposed",
       transposed(meadow),
       {"--input=incidence", "--transpose", "--group=site"},
       meadowAnswers,
       meadowSamples,
       {"--samples=" + meadowSamples.at(0)}},
      {"Abundance", birds, {"--input=abundance"}, abundanceAnswers(birds)},
      {"AbundanceTransposed",
       transposed(birds),
       {"--input=abundance", "--transpose"},
       abundanceAnswers(birds)},
  };
}

class TableFormatTest : public testing::TestWithParam<TableCase> {};

// Runs the program twice for each format, once on the table and once on the typed answers, and
// compares the two outputs. No expected numbers are written down: an error shared by both ways in
// is for other tests to find.
TEST_P(TableFormatTest, EveryFormatGivesWhatTheDialogueGivesForTheSameCounts) {
  const TableCase& c = GetParam();
  for (const std::string format :
       {"--format=text", "--format=csv", "--format=tsv", "--format=json"}) {
    // Adds the format to each failure reported in this round, since the four formats share one
    // test and the loop goes on after a failed EXPECT.
    SCOPED_TRACE(format);
    std::vector<std::string> arguments = c.options;
    arguments.push_back(format);
    const ProgramRun table = runProgram(JKSPECIES_BINARY, c.table, arguments);
    std::vector<std::string> dialogueArguments = c.dialogueOptions;
    dialogueArguments.push_back(format);
    const ProgramRun dialogue = runProgram(JKSPECIES_BINARY, c.answers, dialogueArguments);
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(dialogue.status, 0);
    // Without this, two runs that both print nothing would agree and the case would pass.
    ASSERT_FALSE(table.output.empty());
    if (format == "--format=text") {
      // The report is compared whole, without any cut of estimates; the prompts are removed from
      // the typed run alone, as they belong to the dialogue.
      EXPECT_EQ(table.output, withoutPrompts(dialogue.output));
    } else {
      // Both are copies to be changed: takeSamples blanks the sample numbers in them, and the
      // comparison at the end uses what is left.
      std::string shown = withoutRichness(table.output, format);
      std::string typed = withoutRichness(dialogue.output, format);
      // Must run before the outputs are compared, because it also takes out the cells in which
      // they may rightly differ.
      EXPECT_EQ(takeSamples(shown, format), c.samples);
      // The dialogue knows the samples only from --samples.
      EXPECT_EQ(takeSamples(typed, format),
                c.dialogueOptions.empty() ? std::vector<std::string>{} : c.samples);
      // By now the samples are blank on both sides, so each remaining byte must agree: titles, S,
      // classes, orders, estimates and the warnings that were kept.
      EXPECT_EQ(shown, typed);
    }
  }
}

// No name generator is given, so GoogleTest numbers the cases from 0 in their order in the vector.
// A case added in the middle renumbers those after it, which matters to a filter that picks a test
// by its number.
INSTANTIATE_TEST_SUITE_P(Examples, TableFormatTest, testing::ValuesIn(tableCases()));

// A table that must end the run with an error. Where the diagnostic belongs depends on the format:
// in the text report it stands in output, in the machine-readable formats in errors.
struct FailureCase {
  std::string name;
  std::string table;
  std::vector<std::string> arguments;
  std::string output;  // the start of standard output, the whole when it ends in a line feed
  std::string errors;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class TableFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(TableFailureTest, EndsTheRunWithOneDiagnostic) {
  const FailureCase& c = GetParam();
  const ProgramRun run = runProgram(JKSPECIES_BINARY, c.table, c.arguments);
  // Chooses how strictly the output is checked. A text that is empty or ends in a line feed is
  // complete and must match exactly; one that breaks off within a row says nothing of the cells
  // after that point.
  if (c.output.empty() || c.output.back() == '\n') {
    EXPECT_EQ(run.output, c.output);
  } else {
    EXPECT_TRUE(run.output.starts_with(c.output)) << run.output;
    // Limits what may follow the given start. In BadCellAfterAGoodRow the start holds one line
    // feed, that of the header, so the output must hold two: header and row A. A row for site C,
    // which comes after the bad cell, would make three and fail.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'),
              std::count(c.output.begin(), c.output.end(), '\n') + 1);
  }
  EXPECT_EQ(run.errors, c.errors);
  EXPECT_EQ(run.status, 1);
}

// The full header of 28 columns as the program writes it. These cases compare the output directly,
// without withoutRichness, so the eight columns from chao to ace_upper are included here but not
// in kHeader.
const std::string kSummary =
    "data_set,title,S,t,n,samples,coefficients,f1,f2,selected_order,theta,estimate,se,lower,upper,"
    "chao,chao_se,chao_lower,chao_upper,ace,ace_se,ace_lower,ace_upper,level,alpha,status,message,"
    "warnings\n";

// Site A has the counts 1, 1 and 2: two species seen once, one seen twice. In the limit form N_1 =
// S + f_1 = 3 + 2 = 5. Its variance is 2 * 2 * 2 + 1 * 1 * 1 - 5 = 4, which gives the standard
// error 2. The expected row breaks off there, before the confidence limits. The run without a
// group column leaves standard output empty because JSON Lines have no header to write first.
INSTANTIATE_TEST_SUITE_P(
    Tables, TableFailureTest,
    testing::Values(
        FailureCase{"BadCellAfterAGoodRow",
                    "site,a,b,c\nA,1,1,2\nB,1,NA,0\nC,1,1,1\n",
                    {"--input=abundance", "--format=csv"},
                    // S = 3, f = 2 1: N_1 = 5 with a standard error of 2 is chosen.
                    kSummary + "1,A,3,2,2,,limit,2,1,1,,5,2,",
                    "jkspecies: hint: \"NA\" marks a missing value: write 0 (or leave the cell "
                    "empty) where a species was not found\n"
                    "*ERR* TB-01 cell \"NA\" in column \"b\" is not a whole number of at least 0 "
                    "on input line 3\n"},
        FailureCase{"BadCellInTheReport",
                    "sample,a,b\n1,1,-1\n",
                    {"--input=incidence"},
                    "*ERR* TB-01 cell \"-1\" in column \"b\" is not a whole number of at least 0 "
                    "on input line 2\r\n",
                    ""},
        FailureCase{"NoSuchGroupColumn",
                    "sample,a,b\n1,1,0\n",
                    {"--input=incidence", "--group=site", "--format=json"},
                    "",
                    "jkspecies: hint: --group names no column of the header, whose columns are "
                    "\"sample\", \"a\", \"b\" (names are matched exactly, case included)\n"
                    "*ERR* TB-02 no column \"site\" in the header on input line 1\n"}));

TEST(TableTitleTest, AnUngroupedIncidenceTableIsTitledWithItsInput) {
  // Counts read as presence: 15 species seen at 3 sites, t the 2 orders of
  // 3 samples.
  const std::filesystem::path birds = kExamples / "birds.csv";
  // The file is named as an argument and standard input is empty, so the title can come only from
  // the path. The search text begins with a line feed to tie the 1 to the start of a row, and
  // stops after the form, leaving the estimates to other tests.
  const ProgramRun named =
      runProgram(JKSPECIES_BINARY, "", {"--input=incidence", "--format=csv", birds.string()});
  EXPECT_EQ(named.status, 0);
  EXPECT_NE(named.output.find("\n1," + birds.string() + ",15,2,2,3,finite,"), std::string::npos)
      << named.output;
  // One sample has no order in the finite form.
  const ProgramRun piped =
      runProgram(JKSPECIES_BINARY, "sample,a\n1,1\n", {"--input=incidence", "--format=csv"});
  // With K = 1 there are K - 1 = 0 classes: S is 1 from the one species, t and n are 0, samples is
  // 1. The empty cells after the form show that f1 and f2 are left blank and not written as 0.
  EXPECT_NE(piped.output.find("\n1,standard input,1,0,0,1,finite,,,"), std::string::npos)
      << piped.output;
}

TEST(TableSizeTest, MoreThanFiftySamplesGiveFiftyClasses) {
  std::string table = "sample,everywhere,once\n";
  // Row 1 reads "1,1,1" and the other 59 read like "2,1,0". So one species is in all 60 samples
  // and one in a single sample, which gives S = 2 and f_1 = 1.
  for (int i = 1; i <= 60; ++i) table += std::to_string(i) + ",1," + (i == 1 ? "1" : "0") + "\n";
  const ProgramRun run = runProgram(JKSPECIES_BINARY, table,
                                    {"--input=incidence", "--format=json", "--coefficients=limit"});
  // The first run uses the limit form, where 60 samples would mean 60 classes; the checks below
  // show t and n held at 50 while samples still tells the true number.
  EXPECT_EQ(run.status, 0);
  // The samples are all 60 of them.
  EXPECT_NE(run.output.find("\"S\":2,\"t\":50,\"n\":50,\"samples\":60,\"coefficients\":\"limit\","),
            std::string::npos)
      << run.output;
  // The species in all 60 samples counts in S only: f_1 = 1, so N_1 = 3.
  EXPECT_NE(run.output.find("{\"order\":1,\"estimate\":3,"), std::string::npos);
  // In the finite form too, with N_1 = S + f_1 (K - 1) / K.
  const ProgramRun finite =
      runProgram(JKSPECIES_BINARY, table, {"--input=incidence", "--format=json"});
  EXPECT_EQ(finite.status, 0);
  // Parsing the whole output as one value also checks that there is just one data set, since a
  // second object after the first would make parse throw.
  const nlohmann::json object = nlohmann::json::parse(finite.output);
  // The finite form of 60 samples would have 59 orders, so the limit of 50 cuts here as well.
  EXPECT_EQ(object.at("t"), 50);
  EXPECT_EQ(object.at("samples"), 60);
  EXPECT_EQ(object.at("coefficients"), "finite");
  EXPECT_EQ(object.at("orders").size(), 50u);
  // The coefficient of f_1 is (2K - 1) / K = 119 / 60, and S already contains 1 of it. The
  // estimate is about 2.98. EXPECT_EQ asks for the same double to the last bit, so the steps are
  // written out in this order; 2 + 59.0 / 60.0 is equal in arithmetic but may round differently.
  EXPECT_EQ(object.at("orders").at(0).at("estimate").get<double>(), 2.0 + (119.0 / 60.0 - 1.0));
}

}  // namespace
}  // namespace jkspecies

namespace jkspecies {
namespace {

using namespace testing_support;

// Tables as users make them, each with the result it must give or the
// diagnostic and the hint that say what to do. Files are written to a fresh
// directory; "@NAME" in the arguments, answers and expected texts stands for
// the path of file NAME there.
struct UserCase {
  std::string name;
  // Pairs of file name and contents, written before the run. Names may hold letters, digits,
  // points and underscores, since replaceFiles ends a name at any other character.
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> arguments;
  std::string input;  // standard input
  // The same data sets as dialogue answers: standard output must be what the
  // dialogue gives for them in the same format. Empty: `output` exactly.
  std::string answers;
  // Compared after withoutRichness has been applied to the run's output, so a CSV text here starts
  // with kHeader and its rows have 20 cells.
  std::string output;
  // Standard error is compared whole for each case, with or without answers, so warnings, hints
  // and diagnostics must be given in the order in which they are written.
  std::string errors;
  int status;
  // The dialogue's options beyond the format: --samples=K for the finite form
  // of an incidence table's K samples.
  std::vector<std::string> dialogueOptions = {};
};

void PrintTo(const UserCase& c, std::ostream* out) { *out << c.name; }

// Replaces each "@NAME" from left to right. A name ends at the first character that is neither a
// letter, a digit, a point nor an underscore, so "@a.csv," keeps its comma and a quote after the
// name stays. No file has to exist: "@missing.txt" becomes a path like the others.
std::string replaceFiles(std::string text, const std::filesystem::path& directory) {
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
    std::size_t end = at + 1;
    // The cast is needed because isalnum is undefined for negative values, which a plain char
    // holds for bytes above 127 where char is signed.
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                                 text[end] == '.' || text[end] == '_')) {
      ++end;
    }
    const std::string path = (directory / text.substr(at + 1, end - at - 1)).string();
    text.replace(at, end - at, path);
    // Continues behind the inserted path, so an "@" that the directory's own path might hold is
    // not taken for a name.
    at += path.size();
  }
  return text;
}

// The cells of a CSV line, quoted ones whole.
std::vector<std::string> csvCellsOf(const std::string& line) {
  // Takes a single line without its line feed; callers cut the text at line feeds first, so a
  // quoted cell with a line break inside would be torn apart.
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (const char c : line) {
    // Each quote flips the state. A doubled quote inside a cell flips it twice and leaves it as it
    // was, so no special case is needed. The line "plot, B",0 gives two cells, the first with its
    // comma and its quotes.
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

// CSV lines without their `samples` and `warnings` cells, which a table
// knows (its samples, and what they warn of: one sample, say) and the
// dialogue does not; an output without those columns as it is.
std::string withoutSamples(const std::string& csv) {
  // Only a CSV summary starts like this. Text reports, JSON Lines and TSV come back unchanged,
  // which means they are compared with their samples included.
  if (!csv.starts_with("data_set,title,S,t,n,samples,")) return csv;
  std::string lines;
  std::size_t at = 0;
  while (at < csv.size()) {
    const std::size_t end = csv.find('\n', at);
    std::vector<std::string> cells = csvCellsOf(csv.substr(at, end - at));
    // A line too short to have both cells is left as it is, so a stray line shows up in the
    // comparison instead of being damaged here.
    if (cells.size() > 6) {
      // Removes the last cell, then the one at index 5, in which samples stands after data_set,
      // title, S, t and n. The warnings do not go unchecked: the same texts are expected on
      // standard error.
      cells.pop_back();
      cells.erase(cells.begin() + 5);
    }
    std::string line;
    // Whether a comma is due is read from the line being empty. That works because the first cell
    // carries the column name or the number of the data set and so is not empty.
    for (const std::string& cell : cells) line += (line.empty() ? "" : ",") + cell;
    lines += line + "\n";
    at = end == std::string::npos ? csv.size() : end + 1;
  }
  return lines;
}

class UserTableTest : public testing::TestWithParam<UserCase> {};

// Runs one case from start to end: write its files, put their paths into the arguments, run the
// program, then compare with a typed run or with a fixed text. The directory differs in each run,
// so the expected texts go through replaceFiles too.
TEST_P(UserTableTest, GivesTheResultOrADiagnosticWithAHint) {
  const UserCase& c = GetParam();
  // An array and not a pointer to a literal, because mkdtemp writes the name it has chosen over
  // the six X characters.
  char pattern[] = "/tmp/jkspecies-tables-XXXXXX";
  // ASSERT stops the test here; if the call failed, the steps below would write to and then remove
  // a directory that is not the test's own.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path directory = pattern;
  for (const auto& [name, bytes] : c.files) {
    // Binary mode keeps bytes such as zeros and carriage returns as they are given. The stream is
    // a temporary and closes at the end of the statement, so its contents are in the file before
    // the program is started.
    std::ofstream(directory / name, std::ios::binary) << bytes;
  }
  std::vector<std::string> arguments;
  for (const std::string& argument : c.arguments) {
    arguments.push_back(replaceFiles(argument, directory));
  }
  const ProgramRun run = runProgram(JKSPECIES_BINARY, c.input, arguments);
  if (!c.answers.empty()) {
    // The typed run starts from the case's own extra options. Of the table's options only the
    // output ones are added, --format and --orders, since --input, --group, --drop and the rest
    // say how to read a table and would not fit typed counts.
    std::vector<std::string> formats = c.dialogueOptions;
    for (const std::string& argument : arguments) {
      if (argument.starts_with("--format") || argument == "--orders") formats.push_back(argument);
    }
    const ProgramRun dialogue =
        runProgram(JKSPECIES_BINARY, replaceFiles(c.answers, directory), formats);
    // The order of the two filters matters. withoutRichness cuts by fixed positions, 15 to 22;
    // were the samples cell removed first, all later columns would have moved one place to the
    // left and the wrong cells would go.
    EXPECT_EQ(withoutSamples(withoutRichness(run.output)),
              withoutSamples(withoutRichness(dialogue.output)));
  } else {
    EXPECT_EQ(withoutRichness(run.output), replaceFiles(c.output, directory));
  }
  EXPECT_EQ(run.errors, replaceFiles(c.errors, directory));
  // The typed run's status is not asked for, because the case states what the table's run must
  // return. An estimate that fails for both, as in TotalRowBySum, is such a case with status 1.
  EXPECT_EQ(run.status, c.status);
  // Reached even when the checks above fail, since EXPECT records a failure and goes on. No
  // directory is left behind by a failed comparison.
  std::filesystem::remove_all(directory);
}

const std::string kHint = "jkspecies: hint: ";

// A cell of a species column that is no count, and the hint that says what
// it is, before the diagnostic; none for text that says nothing.
struct CellCase {
  std::string column;
  std::string cell;        // as written in the CSV
  std::string hint;        // empty: none
  // Needed where the CSV spelling and the value differ: the cell is written with quotes to protect
  // its comma, while the diagnostic shows 2,5 without them.
  std::string shown = "";  // the cell as the diagnostic shows it, where not `cell`
};

// The column's name is part of each case and can change the hint: 2.5 under "b" asks for whole
// numbers, while 6.5 under "pH" points to --drop. The last four cells are refused without any
// hint, and the test then expects the diagnostic alone, so a hint added for one of them would
// fail.
const CellCase kCellCases[] = {
    {"b", "x",
     "\"x\" in column \"b\" marks a presence: write 1 for presence and 0 (or nothing) for absence"},
    {"b", "X",
     "\"X\" in column \"b\" marks a presence: write 1 for presence and 0 (or nothing) for absence"},
    {"b", "+",
     "\"+\" in column \"b\" marks a presence: write 1 for presence and 0 (or nothing) for absence"},
    {"b", "Yes",
     "\"Yes\" in column \"b\" marks a presence: write 1 for presence and 0 (or nothing) for "
     "absence"},
    {"b", "present",
     "\"present\" in column \"b\" marks a presence: write 1 for presence and 0 (or nothing) for "
     "absence"},
    {"b", "?",
     "\"?\" in column \"b\" marks an uncertain record: write a whole number, 0 where the species "
     "was not found"},
    {"b", "3?",
     "\"3?\" in column \"b\" marks an uncertain record: write a whole number, 0 where the species "
     "was not found"},
    {"Sampled", "2024-05-01",
     "column \"Sampled\" holds dates: if it is not a species, --drop=Sampled leaves it out"},
    {"b", "1/5/2024", "column \"b\" holds dates: if it is not a species, --drop=b leaves it out"},
    {"b", "01.05.2024", "column \"b\" holds dates: if it is not a species, --drop=b leaves it out"},
    {"b", "12:30",
     "column \"b\" holds times of day: if it is not a species, --drop=b leaves it out"},
    {"b", "2.5",
     "\"2.5\" in column \"b\" is no whole number: write whole numbers, without a decimal part or "
     "thousands separators"},
    {"b", "\"2,5\"",
     "\"2,5\" in column \"b\" is no whole number: write whole numbers, without a decimal part or "
     "thousands separators",
     "2,5"},
    {"b", "\"1,234\"",
     "\"1,234\" in column \"b\" is no whole number: write whole numbers, without a decimal part or "
     "thousands separators",
     "1,234"},
    {"b", "1'234",
     "\"1'234\" in column \"b\" is no whole number: write whole numbers, without a decimal part or "
     "thousands separators"},
    {"pH", "6.5", "column \"pH\" holds decimals: if it is not a species, --drop=pH leaves it out"},
    {"b", "-1", ""},
    {"b", "1e2", ""},
    {"b", "1-2", ""},
    {"b", "3.", ""},
};

// Checks the cases in one loop, one run of the program for each. The cell is appended to each
// message because all of them would otherwise report the same place in the source.
TEST(TableCellHintTest, SaysWhatACellThatIsNoCountIs) {
  for (const CellCase& c : kCellCases) {
    const std::string table = "sample,a," + c.column + "\ns1,1," + c.cell + "\n";
    const ProgramRun run =
        testing_support::runProgram(JKSPECIES_BINARY, table, {"--input=incidence", "--format=csv"});
    const std::string shown = c.shown.empty() ? c.cell : c.shown;
    // Standard error is compared whole: the hint, if there is one, then the diagnostic, and
    // nothing else. The hint line gets its prefix and line feed only when the case has a hint.
    EXPECT_EQ(run.errors, (c.hint.empty() ? "" : kHint + c.hint + "\n") + "*ERR* TB-01 cell \"" +
                              shown + "\" in column \"" + c.column +
                              "\" is not a whole number of at least 0 on input line 2\n")
        << c.cell;
    EXPECT_EQ(run.status, 1) << c.cell;
  }
}
// Holds a comma, so the CSV rows that contain it wrap it in quotes, while the warnings on standard
// error show it without. The same goes for the text of the finite form.
const std::string kOneSampleInTheLimitForm =
    "only 1 sample: the jackknife needs 2 or more, and with t = 1 no order is tested; there is no "
    "estimate to give";
const std::string kOneSampleInTheFiniteForm =
    "only 1 sample: the jackknife needs 2 or more, and the coefficients of 1 sample have no "
    "order; there is no estimate to give";
// Has no comma, so it stands unquoted in the CSV rows.
const std::string kNoClasses = "t is below 1: with no frequency class there is no estimate to give";
const std::string kWarning = "jkspecies: warning: ";
// What is left of kSummary once withoutRichness has taken out the eight columns from chao to
// ace_upper. A column added to the program's summary has to be added to both constants, and to the
// positions that the filters cut at.
const std::string kHeader =
    "data_set,title,S,t,n,samples,coefficients,f1,f2,selected_order,theta,estimate,se,lower,upper,"
    "level,alpha,status,message,warnings\n";

// K samples: a in every one, b in the first, c in the first two.
std::string samplesOfThreeSpecies(int K) {
  // For K of 3 or more this gives S = 3, f_1 = 1 from b and f_2 = 1 from c. Species a, being in
  // all K samples, counts in S only in the finite form. K = 51 has exactly 50 orders and K = 52
  // has 51, one above the limit, so the two cases differ in a single warning and share their typed
  // classes.
  std::string table = "sample,a,b,c\n";
  for (int i = 1; i <= K; ++i) {
    table += 's' + std::to_string(i) + (i == 1 ? ",1,1,1\n" : i == 2 ? ",1,0,1\n" : ",1,0,0\n");
  }
  return table;
}

std::string fiftyOneSamples() {
  std::string table = "sample,a,b\n";
  for (int i = 1; i <= 51; ++i) {
    table += 's';
    table += std::to_string(i);
    // Species b is in two samples and none is in exactly one, so f_1 = 0 and f_2 = 1. Species a is
    // in all 51, beyond the 50 classes, and so adds to S alone.
    table += i <= 2 ? ",1,1\n" : ",1,0\n";
  }
  return table;
}

// The fields are given by position. With answers, the empty text after them is the unused output.
// For "south" in GroupOfOneSampleInTheFiniteForm, a is in one of 2 samples and b in both: N_1 = 2
// + 1 / 2 = 2.5, with the variance 1.5 * 1.5 + 1 - 2.5 = 0.75 and its root 0.866. In the limit
// form the same site has N_1 = 2 + 1 = 3 and the variance 4 + 1 - 3 = 2, with the root 1.414.
// Strings with zero bytes state their length, as they would otherwise end at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Why, UserTableTest,
    testing::Values(
        // A spreadsheet's CSV where the list separator is ";".
        UserCase{"SemicolonsChosenFromTheHeader",
                 {},
                 {"--input=incidence", "--format=csv"},
                 "plot;a;b;c\np1;1;0;1\np2;1;1;0\np3;0;0;1\n",
                 "standard input\n3 2\n1 2\n",
                 "",
                 "",
                 0,
                 {"--samples=3"}},
        UserCase{"SemicolonsBesideAQuotedComma",
                 {},
                 {"--input=incidence", "--format=csv"},
                 "\"plot, id\";a;b\np1;1;0\np2;1;1\n",
                 "standard input\n2 1\n1\n",
                 "",
                 "",
                 0,
                 {"--samples=2"}},
        UserCase{"SemicolonsWithTextColumnsGetAHint",
                 {},
                 {"--input=abundance", "--format=csv"},
                 "plot;site;a;b\np1;A;1;0\n",
                 "",
                 kHeader,
                 kHint +
                     "column \"site\" holds text: if it is not a species, --drop=site leaves it "
                     "out, and --group=site makes its values the data sets\n"
                     "*ERR* TB-01 cell \"A\" in column \"site\" is not a whole number of at "
                     "least 0 on input line 2\n",
                 1},
        UserCase{"CommaFirstUnlessForced",
                 {},
                 {"--input=abundance", "--format=csv"},
                 "plot;a,x;b\np1;1;0\n",
                 "",
                 kHeader,
                 "*ERR* TB-02 input line 2 has 1 cell where the header has 2\n",
                 1},
        UserCase{"DelimiterForced",
                 {},
                 {"--input=abundance", "--format=csv", "--delimiter=;"},
                 "plot;a,x;b;c\np1;1;0;2\np2;3;1;2\n",
                 "p1\n2 2\n1 1\np2\n3 3\n1 1 1\n",
                 "",
                 "",
                 0},
        UserCase{"OneColumnHeaderOverBlankSeparatedFields",
                 {},
                 {"--input=abundance", "--format=csv"},
                 "plot site a b\np1 A 1 0\n",
                 "",
                 kHeader,
                 "*ERR* TB-02 the header splits into one column, but input line 2 holds 4 fields "
                 "separated by blanks: save the table with commas, tabs or semicolons between its "
                 "fields\n",
                 1},
        // A table of names alone (no species yet) is one: its names may hold
        // blanks and, quoted, commas.
        UserCase{"OneColumnOfNamesWithBlanks",
                 {},
                 {"--input=abundance", "--format=csv"},
                 "site\nsite 1\n\"plot, B\"\n",
                 "",
                 kHeader + "1,site 1,0,0,0,,limit,,,,,,,,,0.95,0.05000000074505805,ok,," +
                     kNoClasses +
                     "\n2,\"plot, B\",0,0,0,,limit,,,,,,,,,0.95,0.05000000074505805,ok,," +
                     kNoClasses + "\n",
                 kWarning + "data set 1 \"site 1\", input line 2: " + kNoClasses + "\n" + kWarning +
                     "data set 2 \"plot, B\", input line 3: " + kNoClasses + "\n" + kWarning +
                     "standard input: the table has 2 sites (rows) and only 0 species "
                     "(columns): if its rows are species, read it with --transpose\n",
                 0},
        UserCase{"OneColumnHeaderOverTabs",
                 {},
                 {"--input=incidence", "--format=csv", "--delimiter=;"},
                 "sample\ta\tb\ns1\t1\t0\n",
                 "",
                 kHeader,
                 "*ERR* TB-02 the header splits into one column, but input line 2 holds 3 fields "
                 "separated by tabs: give --delimiter=tab\n",
                 1},
        // pandas writes a float column so (and c's 3 among presences is
        // warned of).
        UserCase{"WholeNumbersWithAPoint",
                 {},
                 {"--input=incidence", "--format=csv"},
                 "sample,a,b,c\ns1,1.0,0.0,3.00\ns2,0.0,0.0,1.0\n",
                 "standard input\n2 1\n1\n",
                 "",
                 kWarning + "standard input, input line 1: column \"c\" holds counts above 1 where "
                            "the other species columns hold 0 and 1 alone: if it is not a species, "
                            "--drop=c leaves it out\n",
                 0,
                 {"--samples=2"}},
        UserCase{"ExponentsStayRefused",
                 {},
                 {"--input=abundance", "--format=csv"},
                 "site,a\nA,1e2\n",
                 "",
                 kHeader,
                 "*ERR* TB-01 cell \"1e2\" in column \"a\" is not a whole number of at least 0 on "
                 "input line 2\n",
                 1},
        // R's write.csv: row names in a first column without a name, and
        // metadata columns beside the species.
        UserCase{"RowNamesOfRAndMetadataDropped",
                 {},
                 {"--input=abundance", "--format=csv", "--id=plot", "--drop=habitat,date"},
                 "\"\",\"plot\",\"habitat\",\"a\",\"b\",\"date\"\n\"1\",\"p1\",\"oak\",1,2,\"2024-"
                 "05-01\"\n",
                 "p1\n2 2\n1 1\n",
                 "",
                 "",
                 0},
        UserCase{"RowNamesOfRAreTheIdByDefault",
                 {},
                 {"--input=incidence", "--format=csv"},
                 "\"\",\"a\",\"b\"\n\"1\",1,0\n\"2\",1,1\n",
                 "standard input\n2 1\n1\n",
                 "",
                 "",
                 0,
                 {"--samples=2"}},
        UserCase{"MetadataColumnGetsAHint",
                 {},
                 {"--input=incidence", "--format=csv", "--id=plot"},
                 "\"\",\"plot\",\"habitat\",\"a\"\n\"1\",\"p1\",\"oak\",1\n",
                 "",
                 kHeader,
                 kHint + "column \"habitat\" holds text: if it is not a species, --drop=habitat "
                         "leaves it out, and --group=habitat makes its values the data sets\n"
                         "*ERR* TB-01 cell \"oak\" in column \"habitat\" is not a whole number of "
                         "at least 0 on input line 2\n",
                 1},
        UserCase{"DropOfNoSuchColumn",
                 {},
                 {"--input=incidence", "--format=csv", "--drop=Date"},
                 "sample,date,a\ns1,x,1\n",
                 "",
                 kHeader,
                 kHint + "--drop names no column of the header, whose columns are \"sample\", "
                         "\"date\", \"a\"; \"date\" differs from \"Date\" only in case: "
                         "--drop=date\n"
                         "*ERR* TB-02 no column \"Date\" in the header on input line 1\n",
                 1},
        // A site pooled from its plots.
        UserCase{"GroupedAbundanceAddsTheCounts",
                 {},
                 {"--input=abundance", "--group=site", "--format=csv"},
                 "plot,site,a,b,c\np1,north,1,0,2\np2,north,2,0,0\np3,south,0,1,1\n",
                 "north\n2 3\n0 1 1\nsouth\n2 1\n2\n",
                 "",
                 kWarning + "data set 1 \"north\": f_1 = 0: no species was seen only once, so the "
                            "first-order estimate is S itself\n",
                 0},
        UserCase{"GroupedAbundanceTransposed",
                 {},
                 {"--input=abundance", "--group=site", "--transpose", "--format=csv"},
                 "species,p1,p2,p3\nsite,north,north,south\na,1,2,0\nb,0,0,1\nc,2,0,1\n",
                 "north\n2 3\n0 1 1\nsouth\n2 1\n2\n",
                 "",
                 kWarning + "data set 1 \"north\": f_1 = 0: no species was seen only once, so the "
                            "first-order estimate is S itself\n",
                 0},
        UserCase{"GroupDiffersOnlyInCase",
                 {},
                 {"--input=incidence", "--group=Site", "--format=csv"},
                 "sample,site,a\ns1,x,1\n",
                 "",
                 kHeader,
                 kHint + "--group names no column of the header, whose columns are \"sample\", "
                         "\"site\", \"a\"; \"site\" differs from \"Site\" only in case: "
                         "--group=site\n"
                         "*ERR* TB-02 no column \"Site\" in the header on input line 1\n",
                 1},
        UserCase{"GroupOfOneSample",
                 {},
                 {"--input=incidence", "--coefficients=limit", "--group=site", "--format=csv"},
                 "sample,site,a,b\ns1,north,1,0\ns2,south,1,1\ns3,south,0,1\n",
                 "",
                 kHeader + "1,north,1,1,1,1,limit,1,,,,,,,,0.95,0.05000000074505805,ok,,\"" +
                     kOneSampleInTheLimitForm +
                     "\"\n"
                     "2,south,2,2,2,2,limit,1,1,1,,3,1.4142135623730951,2.1281786204608593,"
                     "9.801613064679218,0.95,0.05000000074505805,ok,,\n",
                 kWarning + "data set 1 \"north\": " + kOneSampleInTheLimitForm + "\n",
                 0},
        UserCase{"EmptyGroupValue",
                 {},
                 {"--input=incidence", "--coefficients=limit", "--group=site", "--format=csv"},
                 "sample,site,a\ns1,x,1\ns2,,1\n",
                 "",
                 kHeader + "1,x,1,1,1,1,limit,1,,,,,,,,0.95,0.05000000074505805,ok,,\"" +
                     kOneSampleInTheLimitForm +
                     "\"\n2,,1,1,1,1,limit,1,,,,,,,,0.95,0.05000000074505805,ok,,\"" +
                     kOneSampleInTheLimitForm + "\"\n",
                 kWarning +
                     "standard input, input line 3: the group is empty; the rows of empty "
                     "groups make one data set, titled \"\"\n" +
                     kWarning + "data set 1 \"x\": " + kOneSampleInTheLimitForm + "\n" + kWarning +
                     "data set 2 \"\": " + kOneSampleInTheLimitForm + "\n",
                 0},
        UserCase{"MoreThanFiftySamples",
                 {},
                 {"--input=incidence", "--coefficients=limit", "--format=csv"},
                 fiftyOneSamples(),
                 "",
                 // b in 2 samples of 51, a in every one.
                 kHeader + "1,standard input,2,50,50,51,limit,0,1,1,,2,0,2,2,0.95,"
                           "0.05000000074505805,ok,,\"f_1 = 0: no species was seen only once, so "
                           "the first-order estimate is S itself; 51 samples: t is capped at 50, "
                           "and species found in more than 50 of them count in S only\"\n",
                 kWarning +
                     "standard input: the table has 51 samples (rows) and only 2 species "
                     "(columns): if its rows are species, read it with --transpose\n" +
                     kWarning +
                     "data set 1 \"standard input\": f_1 = 0: no species was seen only "
                     "once, so the first-order estimate is S itself\n" +
                     kWarning +
                     "data set 1 \"standard input\": 51 samples: t is capped at 50, and "
                     "species found in more than 50 of them count in S only\n",
                 0},
        // The finite form of 1 sample has no order at all.
        UserCase{"GroupOfOneSampleInTheFiniteForm",
                 {},
                 {"--input=incidence", "--group=site", "--format=csv"},
                 "sample,site,a,b\ns1,north,1,0\ns2,south,1,1\ns3,south,0,1\n",
                 "",
                 kHeader + "1,north,1,0,0,1,finite,,,,,,,,,0.95,0.05000000074505805,ok,,\"" +
                     kOneSampleInTheFiniteForm +
                     "\"\n"
                     "2,south,2,1,1,2,finite,1,,1,,2.5,0.8660254037844386,2.049745840857489,"
                     "7.02554576806118,0.95,0.05000000074505805,ok,,\n",
                 kWarning + "data set 1 \"north\": " + kOneSampleInTheFiniteForm + "\n",
                 0},
        // 51 samples have 50 orders in the finite form: nothing is capped.
        UserCase{"FiftyOneSamplesInTheFiniteForm",
                 {},
                 {"--input=incidence", "--format=csv"},
                 samplesOfThreeSpecies(51),
                 "standard input\n3 50\n1 1 48*0\n",
                 "",
                 kWarning + "standard input: the table has 51 samples (rows) and only 3 species "
                            "(columns): if its rows are species, read it with --transpose\n",
                 0,
                 {"--samples=51"}},
        UserCase{"FiftyTwoSamplesInTheFiniteForm",
                 {},
                 {"--input=incidence", "--format=csv"},
                 samplesOfThreeSpecies(52),
                 "standard input\n3 50\n1 1 48*0\n",
                 "",
                 kWarning +
                     "standard input: the table has 52 samples (rows) and only 3 species "
                     "(columns): if its rows are species, read it with --transpose\n" +
                     kWarning +
                     "data set 1 \"standard input\": 52 samples: t is capped at 50, and "
                     "species found in more than 50 of them count in S only\n",
                 0,
                 {"--samples=52"}},
        UserCase{"EmptyAndRepeatedSpeciesNames",
                 {},
                 {"--input=incidence", "--coefficients=limit", "--format=csv"},
                 "sample,a,,a,\ns1,1,1,1,0\ns2,0,0,0,1\n",
                 "standard input\n4 2\n4 0\n",
                 "",
                 kWarning +
                     "standard input, input line 1: the header names no species in columns "
                     "3 and 5; each such column counts as a species all the same\n" +
                     kWarning +
                     "standard input, input line 1: species \"a\" names columns 2 and "
                     "4; each counts as a species of its own\n" +
                     kHint +
                     "data set 1 \"standard input\": every species was seen in one sample "
                     "(or as one individual) only, f_1 = S, which leaves the steps "
                     "between orders nothing to test; the estimate needs species seen "
                     "more than once\n",
                 1},
        // No sample: no order, in either form.
        UserCase{"HeaderWithoutRows",
                 {},
                 {"--input=incidence", "--format=csv"},
                 "sample,a,b\n",
                 "",
                 kHeader +
                     "1,standard input,0,0,0,0,finite,,,,,,,,,0.95,0.05000000074505805,"
                     "ok,," +
                     kNoClasses + "\n",
                 kWarning +
                     "standard input, input line 1: the header is followed by no data row\n" +
                     kWarning + "data set 1 \"standard input\": " + kNoClasses + "\n",
                 0},
        UserCase{"MoreSitesThanSpecies",
                 {},
                 {"--input=abundance", "--format=csv"},
                 "species,s1,s2\na,1,2\nb,2,1\nc,1,1\n",
                 "a\n2 2\n1 1\nb\n2 2\n1 1\nc\n2 1\n2\n",
                 "",
                 kWarning + "standard input: the table has 3 sites (rows) and only 2 species "
                            "(columns): if its rows are species, read it with --transpose\n",
                 0},
        UserCase{"Utf16Table",
                 {},
                 {"--input=incidence", "--format=csv"},
                 std::string("\xFF\xFEs\0,\0a\0\n\0s\0,\0"
                             "1\0\n\0",
                             18),
                 "",
                 kHeader,
                 kHint + "the input begins with a UTF-16 byte-order mark: save the table as UTF-8 "
                         "(in a spreadsheet, as \"CSV UTF-8\")\n"
                         "*ERR* TB-01 cell \"\\x001\\x00\" in column \"\\x00a\\x00\" is not a "
                         "whole number of at least 0 on input line 2\n",
                 1},
        UserCase{"AllSpeciesInOneSample",
                 {},
                 {"--input=incidence", "--coefficients=limit", "--format=csv"},
                 "sample,a,b,c\ns1,1,1,0\ns2,0,0,1\n",
                 "standard input\n3 2\n3 0\n",
                 "",
                 kHint + "data set 1 \"standard input\": every species was seen in one sample (or "
                         "as one individual) only, f_1 = S, which leaves the steps between orders "
                         "nothing to test; the estimate needs species seen more than once\n",
                 1},
        // In the finite form of 3 samples the variance of the step to order 2
        // rounds below 0 before the statistic divides by zero: the tests stop
        // at order 1, and say so.
        UserCase{"AllSpeciesInOneSampleOfThree",
                 {},
                 {"--input=incidence", "--format=csv"},
                 "sample,a,b,c\ns1,1,0,0\ns2,0,1,0\ns3,0,0,1\n",
                 "standard input\n3 2\n3 0\n",
                 "",
                 kWarning + "data set 1 \"standard input\": the variance of the step from order 1 "
                            "to 2 comes out negative in the finite form for these frequencies "
                            "(their coefficients between 0 and 1 outweigh the rest): the tests "
                            "stop at order 1\n",
                 0,
                 {"--samples=3"}},
        // Rows of empty cells alone below a table, as spreadsheets write
        // them: no samples, no sites, one warning.
        UserCase{"EmptyRowsSkipped",
                 {},
                 {"--input=incidence", "--format=csv"},
                 "sample;a;b;c\ns1;1;0;1\ns2;1;1;0\n;;;\ns3;0;0;1\n;;;\n;;;\n",
                 "standard input\n3 2\n1 2\n",
                 "",
                 kWarning + "standard input, input line 4: 3 rows of empty cells alone, the first "
                            "here, are skipped: they are no samples or sites\n",
                 0,
                 {"--samples=3"}},
        UserCase{"EmptyRowOfAGroupedTable",
                 {},
                 {"--input=incidence", "--group=site", "--format=csv"},
                 "sample,site,a,b\ns1,A,1,0\ns2,A,1,1\n\"\",\"\",\"\",\"\"\ns3,B,0,1\ns4,B,1,1\n",
                 "A\n2 1\n1\nB\n2 1\n1\n",
                 "",
                 kWarning + "standard input, input line 4: a row of empty cells alone is skipped: "
                            "it is no sample or site\n",
                 0,
                 {"--samples=2"}},
        UserCase{"EmptyRowOfSites",
                 {},
                 {"--input=abundance", "--format=csv"},
                 "site,a,b,c\nA,1,2,3\n , , , \nB,2,1,1\n",
                 "A\n3 3\n1 1 1\nB\n3 2\n2 1\n",
                 "",
                 kWarning + "standard input, input line 3: a row of empty cells alone is skipped: "
                            "it is no sample or site\n",
                 0},
        UserCase{"EmptyRowOfSpecies",
                 {},
                 {"--input=abundance", "--transpose", "--format=csv"},
                 "species,A,B\na,1,2\nb,2,1\n,,\nc,1,1\n",
                 "A\n3 2\n2 1\nB\n3 2\n2 1\n",
                 "",
                 kWarning + "standard input, input line 4: a row of empty cells alone is skipped: "
                            "it is no species\n",
                 0},
        UserCase{"EmptyRowAfterTheGroupRow",
                 {},
                 {"--input=abundance", "--transpose", "--group=site", "--format=csv"},
                 "species,p1,p2,p3\nsite,north,north,south\n,,,\na,1,2,0\nb,0,0,1\nc,2,0,1\n",
                 "north\n2 3\n0 1 1\nsouth\n2 1\n2\n",
                 "",
                 kWarning +
                     "standard input, input line 3: a row of empty cells alone is skipped: "
                     "it is no species\n" +
                     kWarning +
                     "data set 1 \"north\": f_1 = 0: no species was seen only once, "
                     "so the first-order estimate is S itself\n",
                 0},
        // An empty group beside counts is a group all the same.
        UserCase{"EmptyGroupWithCountsStaysAGroup",
                 {},
                 {"--input=incidence", "--group=site", "--format=csv"},
                 "sample,site,a,b\ns1,A,1,0\ns2,,1,1\ns3,A,0,1\ns4,,1,0\n",
                 "A\n2 1\n2\n\n2 1\n1\n",
                 "",
                 kWarning + "standard input, input line 3: the group is empty; the rows of empty "
                            "groups make one data set, titled \"\"\n",
                 0,
                 {"--samples=2"}},
        // The id dropped: the sites are numbered from 1.
        UserCase{"IdDroppedRowsNumbered",
                 {},
                 {"--input=abundance", "--format=csv", "--drop=site"},
                 "site,a,b,c\nA,1,2,3\n,,,\nB,2,1,1\n",
                 "1\n3 3\n1 1 1\n2\n3 2\n2 1\n",
                 "",
                 kWarning + "standard input, input line 3: a row of empty cells alone is skipped: "
                            "it is no sample or site\n",
                 0},
        UserCase{"IdDroppedOfAnIncidenceTable",
                 {},
                 {"--input=incidence", "--format=csv", "--drop=sample", "--group=site"},
                 "sample,site,a,b\ns1,A,1,0\ns2,A,1,1\n",
                 "A\n2 1\n1\n",
                 "",
                 "",
                 0,
                 {"--samples=2"}},
        UserCase{"IdOfSpeciesRowsStaysNeeded",
                 {},
                 {"--input=abundance", "--format=csv", "--transpose", "--drop=species"},
                 "species,A,B\na,1,2\n",
                 "",
                 kHeader,
                 "*ERR* TB-02 column \"species\" cannot be dropped: it is the id column on input "
                 "line 1\n",
                 1},
        UserCase{"MetadataNamesOfColumns",
                 {},
                 {"--input=abundance", "--format=csv"},
                 "site,a,b,Altitude_m,c\nA,1,2,0,3\nB,2,1,0,1\n",
                 "A\n3 3\n1 1 1\nB\n3 2\n2 1\n",
                 "",
                 kWarning + "standard input, input line 1: column \"Altitude_m\" is named as "
                            "metadata, not as a species: if it is not one, --drop=Altitude_m "
                            "leaves it out\n",
                 0},
        UserCase{"MetadataNameDroppedIsNoWarning",
                 {},
                 {"--input=abundance", "--format=csv", "--drop=Altitude_m"},
                 "site,a,b,Altitude_m,c\nA,1,2,0,3\nB,2,1,0,1\n",
                 "A\n3 3\n1 1 1\nB\n3 2\n2 1\n",
                 "",
                 "",
                 0},
        UserCase{"ConstantColumn",
                 {},
                 {"--input=abundance", "--format=csv"},
                 "site,a,b,c,d,e\nA,1,2,7,3,0\nB,2,1,7,1,1\nC,1,3,7,2,0\nD,2,1,7,3,0\n"
                 "E,1,0,7,2,1\n",
                 "A\n4 7\n1 1 1 0 0 0 1\nB\n5 7\n3 1 0 0 0 0 1\nC\n4 7\n1 1 1 0 0 0 1\n"
                 "D\n4 7\n1 1 1 0 0 0 1\nE\n4 7\n2 1 0 0 0 0 1\n",
                 "",
                 kWarning +
                     "standard input, input line 1: column \"c\" holds the same count above 1 "
                     "in every row: if it is not a species, --drop=c leaves it out\n",
                 0},
        UserCase{"CountsAmongPresences",
                 {},
                 {"--input=incidence", "--format=csv"},
                 "sample,a,b,c,d\ns1,1,0,12,1\ns2,0,1,5,0\ns3,1,1,0,0\n",
                 "standard input\n4 2\n1 3\n",
                 "",
                 kWarning + "standard input, input line 1: column \"c\" holds counts above 1 where "
                            "the other species columns hold 0 and 1 alone: if it is not a species, "
                            "--drop=c leaves it out\n",
                 0,
                 {"--samples=3"}},
        UserCase{"TotalRowByName",
                 {},
                 {"--input=abundance", "--format=csv"},
                 "site,a,b,c,d,e\nA,1,2,3,0,1\nB,2,1,1,1,0\nTOTAL,3,3,4,1,1\n",
                 "A\n4 3\n2 1 1\nB\n4 2\n3 1\nTOTAL\n5 4\n2 0 2 1\n",
                 "",
                 kWarning + "standard input, input line 4: the last row is named as a total: "
                            "delete that row, which is no sample or site\n",
                 0},
        UserCase{"TotalRowBySum",
                 {},
                 {"--input=abundance", "--format=csv"},
                 "site,a,b,c,d\nA,1,0,2,0\nB,0,2,1,0\nC,1,0,0,2\nall,2,2,3,2\n,,,\n",
                 "A\n2 2\n1 1\nB\n2 2\n1 1\nC\n2 2\n1 1\nall\n4 3\n0 3 1\n",
                 "",
                 kWarning +
                     "data set 4 \"all\", input line 5: f_1 = 0: no species was seen only "
                     "once, so the first-order estimate is S itself\n" +
                     kWarning +
                     "standard input, input line 6: a row of empty cells alone is "
                     "skipped: it is no sample or site\n" +
                     kWarning +
                     "standard input, input line 5: the last row is the sum of the "
                     "rows above it: delete that row, which is no sample or site\n",
                 // The sum's own estimate fails (LI-03), as it does typed.
                 1},
        UserCase{"SpeciesAsRowsOfAnIncidenceTable",
                 {},
                 {"--input=incidence", "--format=csv", "--coefficients=limit"},
                 "species,T1,T2,T3\nCarabus nemoralis,1,1,1\nCarabus violaceus,0,1,1\n"
                 "Pterostichus niger,0,0,1\nAbax parallelepipedus,0,0,0\n",
                 "standard input\n3 4\n1 1 1 0\n",
                 "",
                 kWarning + "standard input: the table has 4 samples (rows) and only 3 species "
                            "(columns), whose names look like samples' names: if its rows are "
                            "species, read it with --transpose\n",
                 0},
        // One site's list of species, the species as rows: one species
        // column.
        UserCase{"OneSiteWithItsSpeciesAsRows",
                 {},
                 {"--input=incidence", "--format=csv", "--coefficients=limit"},
                 "species,Wood 3\nCarabus nemoralis,1\nCarabus violaceus,1\n"
                 "Pterostichus niger,1\n",
                 "standard input\n1 3\n0 0 1\n",
                 "",
                 kWarning +
                     "standard input: the table has 3 samples (rows) and only 1 species "
                     "(columns): if its rows are species, read it with --transpose\n" +
                     kWarning +
                     "data set 1 \"standard input\": f_1 = 0: no species was seen only once, so "
                     "the first-order estimate is S itself\n",
                 1},
        UserCase{"ZipArchive",
                 {},
                 {"--input=incidence", "--format=csv"},
                 std::string("PK\x03\x04\x14\x00\x06\x00\"x\n", 12),
                 "",
                 kHeader,
                 kHint + "the input is a ZIP archive, as a spreadsheet's own file (.xlsx, .ods) "
                         "is: save the sheet as CSV\n"
                         "*ERR* TB-02 quote out of place (libcsv: error parsing data while strict "
                         "checking enabled) on input line 1\n",
                 1},
        UserCase{"Utf16WithoutAMark",
                 {},
                 {"--input=incidence", "--format=csv"},
                 std::string("s\0,\0a\0\n\0s\0,\0"
                             "1\0\n\0",
                             16),
                 "",
                 kHeader,
                 kHint + "the input looks like UTF-16 text (every other byte 0): save the table as "
                         "UTF-8 (in a spreadsheet, as \"CSV UTF-8\")\n"
                         "*ERR* TB-01 cell \"\\x001\\x00\" in column \"\\x00a\\x00\" is not a "
                         "whole number of at least 0 on input line 2\n",
                 1},
        UserCase{"NearNameOfAColumn",
                 {},
                 {"--input=incidence", "--format=csv", "--group=stie"},
                 "sample,site,a\ns1,x,1\n",
                 "",
                 kHeader,
                 kHint + "--group names no column of the header, whose columns are \"sample\", "
                         "\"site\", \"a\"; \"site\" is one edit from \"stie\": --group=site\n"
                         "*ERR* TB-02 no column \"stie\" in the header on input line 1\n",
                 1},
        UserCase{"NameTwoEditsFromAColumn",
                 {},
                 {"--input=incidence", "--format=csv", "--drop=Plots"},
                 "sample,plot,a\ns1,x,1\n",
                 "",
                 kHeader,
                 kHint + "--drop names no column of the header, whose columns are \"sample\", "
                         "\"plot\", \"a\"; \"plot\" is one edit from \"Plots\": --drop=plot\n"
                         "*ERR* TB-02 no column \"Plots\" in the header on input line 1\n",
                 1},
        UserCase{"NameFarFromEveryColumn",
                 {},
                 {"--input=incidence", "--format=csv", "--id=trap"},
                 "sample,plot,a\ns1,x,1\n",
                 "",
                 kHeader,
                 kHint + "--id names no column of the header, whose columns are \"sample\", "
                         "\"plot\", \"a\" (names are matched exactly, case included)\n"
                         "*ERR* TB-02 no column \"trap\" in the header on input line 1\n",
                 1},
        UserCase{"GroupValuesDifferingInBlanks",
                 {},
                 {"--input=incidence", "--group=site", "--format=csv"},
                 "sample,site,a,b\ns1, A ,1,0\ns2,\"A \",1,1\ns3,\" B\",0,1\ns4,B,1,1\n",
                 "A\n2 1\n1\nB\n2 1\n1\n",
                 "",
                 kWarning + "standard input: the group values \"A\" and \"A \" differ only in "
                            "blanks around them: they make one data set, \"A\"\n",
                 0,
                 {"--samples=2"}},
        // Counts typed as the dialogue reads them.
        UserCase{"TableWithoutInput",
                 {},
                 {},
                 "plot,site,a,b\np1,A,1,0\n",
                 "",
                 " \r\nTITLE:\r\nINPUT TOTAL SPECIES, NUMBER OF FREQUENCIES:\r\n*ERR* IO-07 "
                 "character \"p\" cannot begin a value on input line 2 (data set 1 "
                 "\"plot,site,a,b\")\r\n",
                 kHint + "the first line \"plot,site,a,b\" looks like the header of a table: to "
                         "read a table give --input=incidence (samples by species) or "
                         "--input=abundance (sites by species)\n",
                 1},
        // A header longer than a title: the hint reads the whole line.
        UserCase{"LongTableWithoutInput",
                 {},
                 {"--format=csv"},
                 "trap,site,Carabus nemoralis,Carabus violaceus,Pterostichus niger,Pterostichus "
                 "melanarius\ntrap 1,Oak wood,1,1,0,1\n",
                 "",
                 kHeader,
                 kHint + "the first line \"trap,site,Carabus ne\"... looks like the header of a "
                         "table: to read a table give --input=incidence (samples by species) or "
                         "--input=abundance (sites by species)\n"
                         "*ERR* IO-11 truth value \"trap\" where a number is wanted on input line "
                         "2 (data set 1 \"trap,site,Carabus nemoralis,Carabus violaceus,"
                         "Pterostichus niger,Pterostichus me\")\n",
                 1},
        UserCase{"BlankLineBetweenDataSets",
                 {},
                 {"--format=csv"},
                 "A\n31 5\n20 5 3 2 1\n\nB\n31 5\n20 5 3 2 1\n",
                 "A\n31 5\n20 5 3 2 1\n",
                 "",
                 kHint + "data set 2 has an empty title line: is there a blank line between data "
                         "sets? Each data set is a title line and then its numbers, with no empty "
                         "line before it\n"
                         "*ERR* IO-07 character \"B\" cannot begin a value on input line 5 (data "
                         "set 2 \"\")\n",
                 1},
        // Several files: one stream of data sets, numbered on.
        UserCase{"OneRowPerFile",
                 {{"a.csv", "sample,p,q\ns1,1,0\ns2,1,1\n"}, {"b.csv", "sample,p\ns1,1\n"}},
                 {"--input=incidence", "--coefficients=limit", "--format=csv", "@a.csv", "@b.csv"},
                 "",
                 "",
                 kHeader +
                     "1,@a.csv,2,2,2,2,limit,1,1,1,,3,1.4142135623730951,2.1281786204608593,"
                     "9.801613064679218,0.95,0.05000000074505805,ok,,\n"
                     "2,@b.csv,1,1,1,1,limit,1,,,,,,,,0.95,0.05000000074505805,ok,,\"" +
                     kOneSampleInTheLimitForm + "\"\n",
                 kWarning + "data set 2 \"@b.csv\": " + kOneSampleInTheLimitForm + "\n",
                 0},
        UserCase{"CountsFilesInOneReport",
                 {{"a.txt", "SAMPLE\n31 5\n20 5 3 2 1\n"}, {"b.txt", "PAIR\n35 2\n30 5\n"}},
                 {"@a.txt", "-", "@b.txt"},
                 "EXAMPLE DATA\n30 5\n10 6 4 3 2\n",
                 "SAMPLE\n31 5\n20 5 3 2 1\nEXAMPLE DATA\n30 5\n10 6 4 3 2\nPAIR\n35 2\n30 5\n",
                 "",
                 "",
                 0},
        UserCase{"DiagnosticNamesTheFile",
                 {{"a.txt", "SAMPLE\n31 5\n20 5 3 2 1\n"}, {"b.txt", "T\nx\n"}},
                 {"--format=csv", "@a.txt", "@b.txt"},
                 "",
                 "SAMPLE\n31 5\n20 5 3 2 1\n",
                 "",
                 "*ERR* IO-07 character \"x\" cannot begin a value on input line 2 (data set 2 "
                 "\"T\", in \"@b.txt\")\n",
                 1},
        UserCase{"FileThatCannotBeOpenedEndsTheRunAfterTheRowsBefore",
                 {{"a.txt", "SAMPLE\n31 5\n20 5 3 2 1\n"}},
                 {"--format=csv", "@a.txt", "@missing.txt", "@a.txt"},
                 "",
                 "SAMPLE\n31 5\n20 5 3 2 1\n",
                 "",
                 "jkspecies: \"@missing.txt\": No such file or directory\n",
                 1},
        UserCase{"FileNameEscaped",
                 {},
                 {"--format=csv", "no\x1B[2Jsuch.txt"},
                 "",
                 "",
                 "",
                 "jkspecies: \"no\\x1B[2Jsuch.txt\": No such file or directory\n",
                 1}));

}  // namespace
}  // namespace jkspecies

namespace jkspecies {
namespace {

using namespace testing_support;

// A table of several MiB, more than one chunk of the reader's threads: a
// regular file is read on them, a pipe in turn, and both give the same bytes
// out, warnings, hints and diagnostics included.
struct LargeCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string table;
  // Each text follows directly on "standard input" in the warning, so it begins with its own comma
  // or colon. Cases without warnings check only that the two ways of reading agree.
  std::vector<std::string> warnings = {};  // lines the errors must hold
};

void PrintTo(const LargeCase& c, std::ostream* out) { *out << c.name; }

// `rows` samples of 2000 species, in groups, a few with an empty group,
// quoted ids now and then, and the cell `odd` in the row `oddRow` (none
// where empty). With `pitfalls`, rows of empty cells now and then, a group
// quoted with a blank after it, and a last row named "Total".
std::string largeTable(int rows, const std::string& odd = "", int oddRow = -1,
                       bool pitfalls = false) {
  // Builds the same text on each call with the same arguments. A row has 2000 species cells of at
  // least two bytes with their comma, so 1500 rows come to more than 6 million bytes.
  std::string table = "sample,g";
  for (int j = 0; j < 2000; ++j) {
    table += ",sp";
    table += std::to_string(j);
  }
  table += "\r\n";
  // A fixed seed and unsigned 32-bit arithmetic, which wraps around by definition, make the counts
  // the same in each run and on each platform, so a failure can be repeated.
  std::uint32_t state = 12345;
  for (int r = 0; r < rows; ++r) {
    // Adds a row before the samples 50, 147, 244 and so on; with 1500 rows there are 15 such
    // places. 2001 commas make 2002 empty cells, as many as the header has: the id, the group and
    // 2000 species.
    if (pitfalls && r % 97 == 50) table += std::string(2001, ',') + "\r\n";
    // Each 17th id is quoted and holds a blank, as in "s 17", between plain ones like s18. The
    // last row of a table with pitfalls gets its whole id here, comma included, which is why the
    // next step passes it over.
    table += r == rows - 1 && pitfalls ? "Total," : r % 17 == 0 ? "\"s " : "s";
    if (!(r == rows - 1 && pitfalls)) {
      table += std::to_string(r);
      table += r % 17 == 0 ? "\"," : ",";
    }
    // Row 700 has an empty group and so forms a third one. Row 1200 is divisible by 3 and would be
    // "north" anyway; written with a blank at the end it must still join that group, so the
    // pitfall changes the warnings but not the counts.
    table += r == 700 ? "" : pitfalls && r == 1200 ? "\"north \"" : r % 3 == 0 ? "north" : "south";
    for (int j = 0; j < 2000; ++j) {
      // Advanced for each cell, also for the one that gets the odd text, so a table with a bad
      // cell equals the plain one in all its other cells.
      state = state * 1103515245u + 12345u;
      table += ',';
      // The default row of -1 matches nothing, so a table without an odd cell needs no further
      // test. Column 1500 puts the cell well inside its row.
      if (r == oddRow && j == 1500) {
        table += odd;
      } else {
        // Takes the upper half of the state, because the low bits of such a generator repeat after
        // few steps; the lowest one merely alternates.
        const unsigned draw = (state >> 16) % 100;
        // Of the 100 possible draws, 60 give a 0 and 30 a 1, and those from 90 to 99 give 10 to
        // 19. Cells therefore differ in width, and rows in length.
        table += draw < 60 ? "0" : draw < 90 ? "1" : std::to_string(draw - 80);
      }
    }
    table += "\r\n";
  }
  return table;
}

const std::string kFifteenEmptyRows =
    ", input line 52: 15 rows of empty cells alone, the first here, are skipped: they are no "
    "samples or sites";
// The last of 1500 samples has r = 1499: 1499 + 2 lines, and 15 more for the empty rows above it,
// make 1516. The line number thus also checks that skipped rows are counted as input lines.
const std::string kTotalRow =
    ", input line 1516: the last row is named as a total: delete that row, which is no sample or "
    "site";

class LargeTableTest : public testing::TestWithParam<LargeCase> {};

// Gives the same bytes to the program as a pipe and as a regular file and asks for equal status,
// output and errors. What the right result is does not matter here; the smaller tables of the
// other tests settle that.
TEST_P(LargeTableTest, ReadOnThreadsFromAFileAsInTurnFromAPipe) {
  const LargeCase& c = GetParam();
  const ProgramRun piped = runProgram(JKSPECIES_BINARY, c.table, c.arguments);
  const ProgramRun file = runProgramOnFile(JKSPECIES_BINARY, c.table, c.arguments);
  EXPECT_EQ(file.status, piped.status);
  EXPECT_EQ(file.output, piped.output);
  EXPECT_EQ(file.errors, piped.errors);
  // Guards against agreement of two runs that wrote nothing at all.
  EXPECT_FALSE(piped.output.empty());
  for (const std::string& line : c.warnings) {
    // Looking at one of the two runs is enough, since their errors were compared above. The prefix
    // and the line feed make this a match of the whole warning, so a longer or differently placed
    // text does not pass.
    EXPECT_NE(piped.errors.find("jkspecies: warning: standard input" + line + "\n"),
              std::string::npos)
        << line;
  }
}

// The cases cover the two kinds of input, with groups and by row, and then trouble deep in the
// table: a bad cell in sample 1400, a quote opened in sample 900 and never closed, a quote in the
// middle of a plain cell in sample 1100. None states an expected status or diagnostic, only that
// both ways of reading end alike. With the ids dropped no row can be named "Total", so that case
// expects the warning of the empty rows without the other.
INSTANTIATE_TEST_SUITE_P(
    Tables, LargeTableTest,
    testing::Values(LargeCase{"GroupedIncidence",
                              {"--input=incidence", "--group=g", "--format=csv"},
                              largeTable(1500)},
                    LargeCase{"AbundanceByRow",
                              {"--input=abundance", "--drop=g", "--format=json"},
                              largeTable(1500)},
                    LargeCase{"GroupedAbundance",
                              {"--input=abundance", "--group=g", "--format=tsv"},
                              largeTable(1500)},
                    LargeCase{"ABadCellLate",
                              {"--input=abundance", "--drop=g", "--format=csv"},
                              largeTable(1500, "NA", 1400)},
                    LargeCase{"AQuoteNeverClosed",
                              {"--input=incidence", "--group=g", "--format=csv"},
                              largeTable(1500, "\"1", 900)},
                    LargeCase{"EmptyRowsAndATotalRowOfIncidence",
                              {"--input=incidence", "--group=g", "--format=csv"},
                              largeTable(1500, "", -1, true),
                              {kFifteenEmptyRows, kTotalRow,
                               ": the group values \"north\" and \"north \" differ only in "
                               "blanks around them: they make one data set, \"north\""}},
                    LargeCase{"EmptyRowsAndATotalRowOfNumberedSites",
                              {"--input=abundance", "--drop=sample,g", "--format=csv"},
                              // The ids dropped, no row is named.
                              largeTable(1500, "", -1, true),
                              {kFifteenEmptyRows}},
                    LargeCase{"AQuoteOutOfPlace",
                              {"--input=incidence", "--format=csv", "--drop=g"},
                              largeTable(1500, "1\"", 1100)}));

}  // namespace
}  // namespace jkspecies
