// The dialogue read ahead (read_ahead_source.h), where that cannot change what
// anyone sees: over input whose reads never wait, a regular file, so that no
// one answering a prompt can be kept waiting for it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "console_io/byte_stream.h"
#include "input/data_set.h"
#include "input/data_set_source.h"
#include "program/read_ahead_source.h"

namespace jkspecies {

// Whether the dialogue over `input` may be read ahead: a regular file, never
// a terminal, pipe, socket or FIFO.
bool canReadAhead(const ByteSource& input);

// The dialogue over `input` (named `inputName` in diagnostics), read ahead,
// as Dialogue(lines, outputs.prompts, warnings, promptFirstTitle) over it;
// `dataSet` and `number` as ReadAheadSource takes them.
std::unique_ptr<DataSetSource> readAheadDialogue(ByteSource& input, std::string_view inputName,
                                                 bool promptFirstTitle, const DataSet& dataSet,
                                                 std::int64_t number, ReadAheadOutputs outputs);

}  // namespace jkspecies
