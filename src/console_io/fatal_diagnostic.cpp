/*
 * Builds the text of diagnostics: a tag and a sentence form the line, and quoted input is escaped
 * byte by byte before it joins a sentence.
 */
#include "console_io/fatal_diagnostic.h"

#include <utility>

#include "console_io/byte_stream.h"

namespace jkspecies {

namespace {

void appendEscaped(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  switch (byte) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      break;
  }
  // Tested on the unsigned value, so bytes from 0x80 up fall to the hex branch: 0x1B becomes \x1B,
  // and a two-byte UTF-8 character becomes two escapes.
  if (byte >= 0x20 && byte < 0x7F) {
    out += static_cast<char>(byte);
  } else {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
}

}  // namespace

FatalDiagnostic::FatalDiagnostic(std::string_view tag, std::string sentence)
    : tag_(tag), sentence_(std::move(sentence)) {}

std::string FatalDiagnostic::line() const { return "*ERR* " + tag_ + " " + sentence_; }

// Leaves this object unchanged; a second call on the result adds another parenthesis after the
// first.
FatalDiagnostic FatalDiagnostic::naming(const std::string& place) const {
  return FatalDiagnostic(tag_, sentence_ + " (" + place + ")");
}

FatalDiagnostic outputFailure(const OutputError& failure) {
  return FatalDiagnostic("IO-09", "cannot write " + failure.destination() + ": " + failure.what());
}

void writeDiagnostic(ByteSink& errors, const FatalDiagnostic& diagnostic) {
  writeQuietly(errors, diagnostic.line() + "\n");
}

std::string quoteForDiagnostic(std::string_view text, std::size_t longest) {
  std::string out;
  appendQuotedForDiagnostic(out, text, longest);
  return out;
}

void appendQuotedForDiagnostic(std::string& out, std::string_view text, std::size_t longest) {
  out += '"';
  // The cut counts input bytes before escaping, so 20 control bytes may show as 80 characters. A
  // shorter text is taken whole.
  const std::string_view shown = text.substr(0, longest);
  for (const char c : shown) appendEscaped(out, static_cast<unsigned char>(c));
  out += '"';
  // Outside the closing quote, so the dots cannot be taken for input.
  if (text.size() > shown.size()) out += "...";
}

std::string onInputLine(std::int64_t lineNumber) {
  return " on input line " + std::to_string(lineNumber);
}

}  // namespace jkspecies
