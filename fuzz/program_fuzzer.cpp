// Fuzz target: the whole program, in memory, in every format. The first byte
// chooses the run: bits 0-1 the format (text, csv, tsv, json), bit 2
// --orders (with csv or tsv), bits 3-4 the input (counts, incidence,
// abundance, counts), bit 5 --transpose and bit 6 --group=g (with a table;
// with counts, bit 5 --samples=6), bit 7 --alpha=0.3 and --level=0.9. The
// rest is standard input. Checks that every JSON line parses as strict UTF-8
// JSON, every CSV record is RFC 4180 with the header's width, every TSV line
// has that width and no CR, no number is inf or nan, the coefficients column
// says finite or limit, standard error holds only warnings and hints and at
// most one diagnostic, its last line, every line of it ending in a line feed
// alone, the report's lines end in CR LF, and a row that failed gives status
// 1.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "program/data_set_loop.h"
#include "support/memory_streams.h"

namespace {

[[noreturn]] void broken(const std::string& property) {
  std::fprintf(stderr, "property broken: %s\n", property.c_str());
  std::abort();
}

using Record = std::vector<std::string>;

// The records of RFC 4180 text, each ended by a line feed; breaks a property
// where the text is not that.
std::vector<Record> csvRecords(std::string_view text) {
  std::vector<Record> records;
  Record record(1);
  bool quoted = false;
  bool afterQuote = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        record.back() += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        record.back() += '"';
        ++i;
      } else {
        quoted = false;
        afterQuote = true;
      }
      continue;
    }
    if (c == ',') {
      record.emplace_back();
      afterQuote = false;
    } else if (c == '\n') {
      records.push_back(record);
      record.assign(1, "");
      afterQuote = false;
    } else if (c == '"') {
      if (!record.back().empty() || afterQuote) broken("a quote inside an unquoted CSV field");
      quoted = true;
    } else if (c == '\r' || afterQuote) {
      broken("a CR or text after a closing quote outside a quoted CSV field");
    } else {
      record.back() += c;
    }
  }
  if (quoted || record.size() != 1 || !record[0].empty()) broken("an unfinished CSV record");
  return records;
}

std::vector<Record> tsvRecords(std::string_view text) {
  if (text.find('\r') != std::string_view::npos) broken("a CR in TSV output");
  std::vector<Record> records;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) broken("an unfinished TSV line");
    Record record(1);
    for (const char c : text.substr(start, end - start)) {
      if (c == '\t') {
        record.emplace_back();
      } else {
        record.back() += c;
      }
    }
    records.push_back(record);
    start = end + 1;
  }
  return records;
}

// A numeric field: empty, or a finite number.
void checkNumber(const std::string& field) {
  if (field.empty()) return;
  double value = 0.0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value)) {
    broken("a field that is no finite number: " + field);
  }
}

void checkForm(const std::string& field) {
  if (field != "finite" && field != "limit") broken("a form that is neither: " + field);
}

// The rows' statuses, after checking the table's shape and numbers.
std::vector<std::string> checkTable(const std::vector<Record>& records) {
  if (records.empty()) broken("no header line");
  const Record& header = records[0];
  std::size_t statusColumn = header.size();
  std::vector<std::string> statuses;
  for (std::size_t c = 0; c < header.size(); ++c) {
    if (header[c] == "status") statusColumn = c;
  }
  if (statusColumn == header.size()) broken("no status column");
  for (std::size_t r = 1; r < records.size(); ++r) {
    if (records[r].size() != header.size()) broken("a row of another width than the header");
    for (std::size_t c = 0; c < header.size(); ++c) {
      if (header[c] == "coefficients") {
        checkForm(records[r][c]);
      } else if (header[c] != "title" && header[c] != "status" && header[c] != "message" &&
                 header[c] != "warnings") {
        checkNumber(records[r][c]);
      }
    }
    statuses.push_back(records[r][statusColumn]);
  }
  return statuses;
}

void checkFinite(const nlohmann::json& value) {
  if (value.is_number_float() && !std::isfinite(value.get<double>()))
    broken("a JSON number inf or nan");
  if (value.is_structured()) {
    for (const auto& element : value) checkFinite(element);
  }
}

std::vector<std::string> checkJson(std::string_view text) {
  std::vector<std::string> statuses;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) broken("an unfinished JSON line");
    nlohmann::json object;
    try {
      object = nlohmann::json::parse(text.substr(start, end - start));
    } catch (const nlohmann::json::exception& error) {
      broken(std::string("a JSON line that does not parse: ") + error.what());
    }
    checkFinite(object);
    checkForm(object.at("coefficients").get<std::string>());
    statuses.push_back(object.at("status").get<std::string>());
    start = end + 1;
  }
  return statuses;
}

// Standard error: warnings and hints, then at most one diagnostic; each line
// ends in a line feed alone. Returns whether a diagnostic is there.
bool checkErrors(std::string_view errors) {
  if (errors.find('\r') != std::string_view::npos) broken("a CR on standard error");
  bool diagnostic = false;
  std::size_t start = 0;
  while (start < errors.size()) {
    const std::size_t end = errors.find('\n', start);
    if (end == std::string_view::npos) broken("an unfinished line on standard error");
    const std::string_view line = errors.substr(start, end - start);
    if (diagnostic) broken("a line on standard error after the diagnostic");
    if (line.starts_with("*ERR* ")) {
      diagnostic = true;
    } else if (!line.starts_with("jkspecies: warning: ") &&
               !line.starts_with("jkspecies: hint: ")) {
      broken("a line on standard error that is no warning, hint or diagnostic");
    }
    for (const char c : line) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
        broken("a control byte on standard error");
    }
    start = end + 1;
  }
  return diagnostic;
}

// The report: whole CR LF lines, a diagnostic only as the last.
bool checkReport(std::string_view output) {
  if (!output.empty() && !output.ends_with("\r\n")) broken("a report that ends mid-line");
  const std::size_t diagnostic = output.find("\r\n*ERR* ");
  const bool startsWithOne = output.starts_with("*ERR* ");
  if (diagnostic == std::string_view::npos && !startsWithOne) return false;
  const std::size_t at = startsWithOne ? 0 : diagnostic + 2;
  if (output.find("\r\n", at) + 2 != output.size()) broken("report lines after the diagnostic");
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  jkspecies::RunOptions options;
  options.format = static_cast<jkspecies::OutputFormat>(choice & 3);
  const bool delimited = options.format == jkspecies::OutputFormat::kCsv ||
                         options.format == jkspecies::OutputFormat::kTsv;
  options.orders = delimited && (choice & 4) != 0;
  const int kind = (choice >> 3) & 3;
  options.input = kind == 1   ? jkspecies::InputKind::kIncidence
                  : kind == 2 ? jkspecies::InputKind::kAbundance
                              : jkspecies::InputKind::kCounts;
  if (options.input != jkspecies::InputKind::kCounts) {
    options.transposed = (choice & 32) != 0;
    if ((choice & 64) != 0) options.groupColumn = "g";
  } else if ((choice & 32) != 0) {
    options.samples = 6;
  }
  if ((choice & 128) != 0) {
    options.alpha = 0.3;
    options.level = 0.9;
    options.levelGiven = true;
  }

  jkspecies::MemorySource source(input, 1 + choice % 4096);
  jkspecies::MemorySink output;
  jkspecies::MemorySink errors;
  const int status = jkspecies::run(options, source, output, errors);
  if (status != 0 && status != 1) broken("status " + std::to_string(status));
  const bool diagnosticOnErrors = checkErrors(errors.bytes());

  std::vector<std::string> statuses;
  switch (options.format) {
    case jkspecies::OutputFormat::kText:
      if (diagnosticOnErrors) broken("a diagnostic of the report on standard error");
      if (checkReport(output.bytes()) != (status == 1)) broken("a diagnostic without status 1");
      return 0;
    case jkspecies::OutputFormat::kCsv:
      statuses = checkTable(csvRecords(output.bytes()));
      break;
    case jkspecies::OutputFormat::kTsv:
      statuses = checkTable(tsvRecords(output.bytes()));
      break;
    case jkspecies::OutputFormat::kJson:
      statuses = checkJson(output.bytes());
      break;
  }
  bool failedRow = false;
  for (const std::string& rowStatus : statuses) failedRow = failedRow || rowStatus != "ok";
  if ((failedRow || diagnosticOnErrors) && status != 1) broken("a failure with status 0");
  if (!failedRow && !diagnosticOnErrors && status != 0) broken("status 1 without a failure");
  return 0;
}
