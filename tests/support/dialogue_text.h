// The program's own lines, to spell out expected dialogues in tests.
#pragma once

#include <string>

namespace jkspecies::testing_support {

inline const std::string kUpToCounts =
    " \r\nTITLE:\r\nINPUT TOTAL SPECIES, NUMBER OF FREQUENCIES:\r\n";
inline const std::string kPrompts = kUpToCounts + "INPUT FREQUENCIES:\r\n";
inline const std::string kHeading = "    K  N(JK)    SE(N(JK))     T(K)      P(K)\r\n";
// What the program writes last when the input ends at the title prompt.
inline const std::string kLastPrompt = " \r\nTITLE:\r\n";

inline std::string titleBlock(const std::string& title) {
  return "\r\n " + title + std::string(80 - title.size(), ' ') + "\r\n\r\n" + kHeading;
}

inline std::string results(const std::string& nI, const std::string& seI) {
  return " \r\n INTERPOLATED N              = " + nI + "\r\n STD ERROR OF INTERPOLATED N = " + seI +
         "\r\n";
}

// The report for S = 31, t = 5, f = 20 5 3 2 1, titled SAMPLE.
inline const std::string kSampleReport = titleBlock("SAMPLE") +
                                         "    1    51.      6.3246    3.5032    0.0005\r\n"
                                         "    2    66.     10.9545    2.0870    0.0369\r\n"
                                         "    3    79.     16.6132    1.2488    0.2117\r\n"
                                         "    4    91.     24.6982    0.7028    0.4822\r\n"
                                         "    5   102.     37.7094    0.0000    1.0000\r\n" +
                                         results("     66.9751", "     11.3454");

// The report for S = 30, t = 5, f = 10 6 4 3 2, titled EXAMPLE DATA.
inline const std::string kExampleReport = titleBlock("EXAMPLE DATA") +
                                          "    1    40.      4.4721    1.0000    0.3173\r\n"
                                          "    2    44.      7.7460    0.3196    0.7493\r\n"
                                          "    3    46.     12.8062    0.0969    0.9228\r\n"
                                          "    4    47.     21.4476    0.0000    1.0000\r\n"
                                          "    5    47.     36.6606    0.0000    1.0000\r\n" +
                                          results("     40.0000", "      4.4721");

}  // namespace jkspecies::testing_support
