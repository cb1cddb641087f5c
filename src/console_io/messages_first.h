// Where the messages of a MessageBuffer go out: before anything that must
// follow them. A sink that writes the buffered messages first whenever it
// hands on bytes (the results' buffer, a prompt, a diagnostic), so that the
// warnings of a data set are out before any output that comes after them; and
// a source that writes them before a read that may wait, so that a person at
// the terminal sees them before the program waits for an answer.
#pragma once

#include <memory>
#include <span>

#include "console_io/byte_stream.h"
#include "console_io/message_buffer.h"

namespace jkspecies {

class MessagesFirst : public ByteSink {
 public:
  MessagesFirst(ByteSink& target, MessageBuffer& messages) : target_(target), messages_(messages) {}

  void write(std::span<const char> bytes) override {
    messages_.flush();
    target_.write(bytes);
  }
  void handOver(std::unique_ptr<char[]>& buffer, std::size_t capacity, std::size_t count) override {
    messages_.flush();
    target_.handOver(buffer, capacity, count);
  }
  void drain() override {
    messages_.flush();
    target_.drain();
  }

 private:
  ByteSink& target_;
  MessageBuffer& messages_;
};

class MessagesBeforeWait : public ByteSource {
 public:
  MessagesBeforeWait(ByteSource& source, MessageBuffer& messages)
      : source_(source), messages_(messages) {}

  std::size_t read(std::span<char> buffer) override {
    if (source_.mayWait()) messages_.flush();
    return source_.read(buffer);
  }
  bool mayWait() const override { return source_.mayWait(); }
  bool isRegularFile() const override { return source_.isRegularFile(); }
  std::size_t readAhead(std::uint64_t ahead, std::span<char> buffer) override {
    return source_.readAhead(ahead, buffer);
  }
  void skip(std::uint64_t count) override { source_.skip(count); }

 private:
  ByteSource& source_;
  MessageBuffer& messages_;
};

}  // namespace jkspecies
