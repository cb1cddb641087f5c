#include "input/community_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "input/biom_hdf5_source.h"
#include "input/biom_json_source.h"
#include "input/table_header.h"

namespace jkspecies {

namespace {

constexpr std::string_view kHdf5Signature("\x89HDF\r\n\x1a\n", 8);
constexpr std::string_view kByteOrderMark("\xEF\xBB\xBF", 3);
constexpr std::string_view kQiimeHeader("#OTU ID");

// Whether `text`, of which more may follow, can still begin with `word`.
bool mayBegin(std::string_view text, std::string_view word) {
  return text.size() < word.size() && word.starts_with(text);
}

// The layout of an input beginning with `start`; none where the bytes that
// may follow could change it, unless `ended` says that none do.
std::optional<TableLayout> layoutSoFar(std::string_view start, bool ended) {
  const auto undecided = [ended]() -> std::optional<TableLayout> {
    if (ended) return TableLayout::kDelimited;
    return std::nullopt;
  };
  if (start.starts_with(kHdf5Signature)) return TableLayout::kBiomHdf5;
  if (mayBegin(start, kHdf5Signature) && !ended) return std::nullopt;
  if (mayBegin(start, kByteOrderMark) && !ended) return std::nullopt;
  std::string_view text = start;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return undecided();
  if (text[first] == '{') return TableLayout::kBiomJson;
  if (text[0] != '#') return TableLayout::kDelimited;
  if (text.starts_with(kQiimeHeader)) return TableLayout::kQiime;
  if (mayBegin(text, kQiimeHeader)) return undecided();
  // A comment line, then the header.
  const std::size_t lineEnd = text.find_first_of("\r\n");
  if (lineEnd == std::string_view::npos) return undecided();
  std::size_t next = lineEnd + 1;
  if (text[lineEnd] == '\r') {
    if (next == text.size()) return undecided();
    if (text[next] == '\n') ++next;
  }
  const std::string_view header = text.substr(next);
  if (header.starts_with(kQiimeHeader)) return TableLayout::kQiime;
  if (mayBegin(header, kQiimeHeader)) return undecided();
  return TableLayout::kDelimited;
}

}  // namespace

TableLayout layoutOf(std::string_view start) { return *layoutSoFar(start, true); }

// The input with its first bytes read ahead to tell the layout, and given
// again to whichever source reads it.
class CommunityTableSource::Replay : public ByteSource {
 public:
  explicit Replay(ByteSource& source) : source_(source) {}

  // Reads as far as the layout needs: a few bytes, or with a comment line
  // the line and the start of the next, at most kLayoutBytes.
  TableLayout layout() {
    for (;;) {
      const bool full = start_.size() >= kLayoutBytes;
      if (const auto layout = layoutSoFar(start_, ended_ || full)) return *layout;
      char buffer[4096];
      const std::size_t count =
          source_.read({buffer, std::min(sizeof buffer, kLayoutBytes - start_.size())});
      if (count == 0) ended_ = true;
      start_.append(buffer, count);
    }
  }

  // Drops the text of a comment line before QIIME's header, keeping its
  // line end, so that the lines after it keep their numbers.
  void dropComment() {
    const std::size_t from = start_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    if (std::string_view(start_).substr(from).starts_with(kQiimeHeader)) return;
    const std::size_t to = start_.find_first_of("\r\n", from);
    start_.erase(from, to - from);
  }

  std::size_t read(std::span<char> buffer) override {
    if (position_ < start_.size()) {
      const std::size_t count = std::min(buffer.size(), start_.size() - position_);
      std::memcpy(buffer.data(), start_.data() + position_, count);
      position_ += count;
      if (position_ == start_.size()) start_ = std::string();
      return count;
    }
    position_ = 0;
    if (ended_) return 0;
    return source_.read(buffer);
  }
  bool mayWait() const override { return position_ >= start_.size() && source_.mayWait(); }
  bool isRegularFile() const override { return source_.isRegularFile(); }
  // The bytes read ahead, as read() would give them: the rest of the start
  // first, then the source's. Without these the threads of a table's chunks
  // could not read their stretches of a regular file.
  std::size_t readAhead(std::uint64_t ahead, std::span<char> buffer) override {
    const std::size_t replayed = pending();
    std::size_t filled = 0;
    if (ahead < replayed) {
      const auto from = static_cast<std::size_t>(ahead);
      filled = std::min(buffer.size(), replayed - from);
      std::memcpy(buffer.data(), start_.data() + position_ + from, filled);
      if (filled == buffer.size()) return filled;
      ahead = replayed;
    }
    if (ended_) return filled;
    return filled + source_.readAhead(ahead - replayed, buffer.subspan(filled));
  }
  void skip(std::uint64_t count) override {
    const std::size_t replayed = pending();
    if (count <= replayed) {
      position_ += static_cast<std::size_t>(count);
      return;
    }
    start_ = std::string();
    position_ = 0;
    if (!ended_) source_.skip(count - replayed);
  }

 private:
  // The bytes of the start not given yet.
  std::size_t pending() const { return position_ < start_.size() ? start_.size() - position_ : 0; }

  ByteSource& source_;
  std::string start_;
  std::size_t position_ = 0;
  bool ended_ = false;
};

CommunityTableSource::CommunityTableSource(ByteSource& input, CommunityTableOptions options)
    : input_(input), options_(std::move(options)) {}

CommunityTableSource::~CommunityTableSource() = default;

bool CommunityTableSource::next(DataSet& dataSet) {
  if (!source_) open();
  return source_->next(dataSet);
}

std::optional<std::int64_t> CommunityTableSource::lastLine() const {
  return source_ ? source_->lastLine() : std::nullopt;
}

void CommunityTableSource::open() {
  replay_ = std::make_unique<Replay>(input_);
  const TableLayout layout = replay_->layout();
  TableOptions& table = options_.table;
  if (layout == TableLayout::kBiomJson || layout == TableLayout::kBiomHdf5) {
    if (options_.longTable) {
      throw FatalDiagnostic("TB-02",
                            "the input is a BIOM file, not a long table: leave out --sample, "
                            "--species and --count");
    }
    std::vector<std::string> aside;
    if (table.idColumn) aside.emplace_back("--id");
    if (!table.dropColumns.empty()) aside.emplace_back("--drop");
    if (table.transposed) aside.emplace_back("--transpose");
    if (table.delimiter) aside.emplace_back("--delimiter");
    if (!aside.empty()) {
      std::string names;
      for (std::size_t i = 0; i < aside.size(); ++i) {
        names += i == 0 ? "" : i + 1 == aside.size() ? " and " : ", ";
        names += aside[i];
      }
      Notices(table.warnings, table.inputShown)
          .warn(std::nullopt, names + (aside.size() == 1 ? " means" : " mean") +
                                  " nothing for a BIOM file, whose observations are the "
                                  "species: left aside");
    }
  }
  switch (layout) {
    case TableLayout::kBiomHdf5:
      source_ = std::make_unique<BiomHdf5Source>(*replay_, options_.path, table);
      return;
    case TableLayout::kBiomJson:
      source_ = std::make_unique<BiomJsonSource>(*replay_, table);
      return;
    case TableLayout::kQiime:
      if (!options_.longTable) {
        replay_->dropComment();
        table.transposed = true;
        table.qiimeLayout = true;
        if (!table.delimiter) table.delimiter = '\t';
        source_ = std::make_unique<TableSource>(*replay_, table);
        return;
      }
      break;
    case TableLayout::kDelimited:
      break;
  }
  if (options_.longTable) {
    source_ = std::make_unique<LongTableSource>(*replay_, table, *options_.longTable);
  } else {
    source_ = std::make_unique<TableSource>(*replay_, table);
  }
}

}  // namespace jkspecies
