/*
 * Checks the text of a fatal diagnostic: how marker, tag and sentence form its line, and how input
 * bytes are quoted for it.
 */
#include "console_io/fatal_diagnostic.h"

#include <gtest/gtest.h>

namespace jkspecies {
namespace {

TEST(FatalDiagnosticTest, LineHasMarkerTagAndSentence) {
  const FatalDiagnostic diagnostic("IO-07", "malformed number \"1.5.2\" on input line 3");
  EXPECT_EQ(diagnostic.line(), "*ERR* IO-07 malformed number \"1.5.2\" on input line 3");
}

TEST(FatalDiagnosticTest, QuotingEscapesAndCuts) {
  EXPECT_EQ(quoteForDiagnostic("1.5.2"), "\"1.5.2\"");
  EXPECT_EQ(quoteForDiagnostic(""), "\"\"");
  // The length is given because the bytes include a zero, where the string would otherwise end
  // after "a".
  EXPECT_EQ(quoteForDiagnostic(std::string("a\0\x1B\t\r\"\\\x7F\xC3", 9)),
            "\"a\\x00\\x1B\\t\\r\\\"\\\\\\x7F\\xC3\"");
  EXPECT_EQ(quoteForDiagnostic(std::string(21, '7')), "\"" + std::string(20, '7') + "\"...");
  EXPECT_EQ(quoteForDiagnostic(std::string(20, '7')), "\"" + std::string(20, '7') + "\"");
}

}  // namespace
}  // namespace jkspecies
