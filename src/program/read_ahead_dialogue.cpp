/*
 * Tells whether an input can be read ahead and builds the source that does so: a line reader and a
 * dialogue held in one object, which ReadAheadSource calls from its reading thread, or from next()
 * where none starts.
 */
#include "program/read_ahead_dialogue.h"

#include "console_io/line_reader.h"
#include "input/dialogue.h"

namespace jkspecies {

namespace {

// The dialogue with the lines it reads, which it outlives.
class DialogueOverLines : public DataSetSource {
 public:
  DialogueOverLines(ByteSource& input, std::string_view inputName, RecordWriter* prompts,
                    Warnings& warnings, bool promptFirstTitle)
      : lines_(input, inputName), dialogue_(lines_, prompts, warnings, promptFirstTitle) {}

  bool next(DataSet& dataSet) override { return dialogue_.next(dataSet); }
  bool titleRead() const override { return dialogue_.titleRead(); }
  std::optional<std::int64_t> lastLine() const override { return dialogue_.lastLine(); }

 private:
  // Declared before the dialogue, which is built from it: members are made in this order and
  // destroyed in reverse.
  LineReader lines_;
  Dialogue dialogue_;
};

}  // namespace

bool canReadAhead(const ByteSource& input) { return !input.mayWait() && input.isRegularFile(); }

std::unique_ptr<DataSetSource> readAheadDialogue(ByteSource& input, std::string_view inputName,
                                                 bool promptFirstTitle, const DataSet& dataSet,
                                                 std::int64_t number, ReadAheadOutputs outputs) {
  // Capturing by reference is enough: ReadAheadSource calls this once, inside its constructor,
  // while the arguments still exist.
  return std::make_unique<ReadAheadSource>(
      [&](RecordWriter* prompts, Warnings& warnings) {
        return std::make_unique<DialogueOverLines>(input, inputName, prompts, warnings,
                                                   promptFirstTitle);
      },
      dataSet, number, outputs);
}

}  // namespace jkspecies
