#include "console_io/byte_stream.h"

namespace jkspecies {

void writeQuietly(ByteSink& sink, std::string_view text) {
  try {
    sink.write(text);
  } catch (const OutputError&) {
  }
}

}  // namespace jkspecies
