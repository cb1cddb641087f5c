// Reading the program's output back in tests: the numbers of machine-readable
// cells, and the report without the dialogue's prompts.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <system_error>

namespace jkspecies::testing_support {

// The double a cell's whole text reads as; a text that is not one whole
// number fails the test.
inline double number(const std::string& text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << '"' << text << '"';
  return value;
}

// The dialogue's report without its prompts.
inline std::string withoutPrompts(std::string output) {
  for (const std::string prompt :
       {" \r\nTITLE:\r\n", "INPUT TOTAL SPECIES, NUMBER OF FREQUENCIES:\r\n",
        "INPUT FREQUENCIES:\r\n"}) {
    for (std::size_t at = output.find(prompt); at != std::string::npos; at = output.find(prompt)) {
      output.erase(at, prompt.size());
    }
  }
  return output;
}

}  // namespace jkspecies::testing_support
