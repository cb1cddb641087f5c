/*
 * Checks which input sources canReadAhead accepts, handing it a temporary file, a pipe, the null
 * device, an invalid descriptor and a source in memory in turn.
 */
#include "program/read_ahead_dialogue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "console_io/fd_streams.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

TEST(CanReadAheadTest, ARegularFileOnly) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs("SAMPLE\n31 5\n20 5 3 2 1\n", file);
  // Stdio holds the text in its own buffer; without the flush the descriptor would still show an
  // empty file.
  std::fflush(file);
  EXPECT_TRUE(canReadAhead(FileDescriptorSource(fileno(file))));
  std::fclose(file);

  // A pipe, with bytes waiting in it or none: its writer may be waiting for a
  // prompt.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_FALSE(canReadAhead(FileDescriptorSource(ends[0])));
  ASSERT_EQ(write(ends[1], "T\n", 2), 2);
  EXPECT_FALSE(canReadAhead(FileDescriptorSource(ends[0])));
  close(ends[0]);
  close(ends[1]);

  // Opens like a file but is a character device, so a successful open is not enough.
  const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  EXPECT_FALSE(canReadAhead(FileDescriptorSource(null)));
  close(null);

  EXPECT_FALSE(canReadAhead(FileDescriptorSource(-1))) << "a closed descriptor";
  EXPECT_FALSE(canReadAhead(MemorySource("SAMPLE\n")));
}

}  // namespace
}  // namespace jkspecies
