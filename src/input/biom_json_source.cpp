/*
 * Streams a BIOM table in JSON through nlohmann-json's SAX parser, without building a tree of the
 * document, and turns it into data sets. SourceBuffer feeds the parser and knows the input line;
 * the parser's events reach Reader, whose stack of frames tells which part of the table a value
 * belongs to. Ids, groups and counts gather in Reader as they come. Since the keys of a JSON
 * object may stand in any order, what needs the shape or the ids waits for finish(), which runs
 * after the last byte and tallies the counts into the data sets that next() hands out.
 */
#include "input/biom_json_source.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/shortest_number.h"
#include "console_io/fatal_diagnostic.h"
#include "input/cell_count.h"
#include "input/community_counts.h"
#include "input/table_header.h"

namespace jkspecies {

namespace {

// Stands for an index too large to hold. scalar() takes only shape numbers below it, so an index
// clamped to 4294967295 lies beyond any shape and checkHighest() refuses it.
constexpr std::uint32_t kLargestIndex = std::numeric_limits<std::uint32_t>::max();

// The bytes of a ByteSource as a stream buffer, which nlohmann-json reads
// byte by byte, with the input line of what it has read.
class SourceBuffer : public std::streambuf {
 public:
  explicit SourceBuffer(ByteSource& source) : source_(source), buffer_(kReadSize) {}

  // Whether the source has ended.
  bool ended() const { return ended_; }

  // The line of the last byte read, counted from 1: where the value just
  // read ends (its line end, if the parser looked one byte past it, not
  // counted).
  std::int64_t line() const {
    const char* const last = gptr() == eback() ? gptr() : gptr() - 1;
    const char* const first = eback();
    return linesBefore_ + std::count(first, last, '\n') + 1;
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // Must come before the read, which overwrites the buffer that these line ends are counted in.
    linesBefore_ += std::count(eback(), egptr(), '\n');
    const std::size_t count = source_.read({buffer_.data(), buffer_.size()});
    // At the end of the input the area becomes empty, so a further call finds no line ends to add
    // and line() stays the same.
    setg(buffer_.data(), buffer_.data(), buffer_.data() + count);
    if (count == 0) {
      ended_ = true;
      return traits_type::eof();
    }
    return traits_type::to_int_type(*gptr());
  }

 private:
  static constexpr std::size_t kReadSize = std::size_t{1} << 16;
  ByteSource& source_;
  std::vector<char> buffer_;
  std::int64_t linesBefore_ = 0;
  bool ended_ = false;
};

// Where a value of the document stands, by the keys and arrays around it.
enum class Place : std::uint8_t {
  kTop,
  kSkipped,  // a key the data sets need nothing of, and all inside it
  kFormat,
  kMatrixType,
  kShape,
  kShapeValue,
  kData,
  kEntry,  // an observation's counts (dense), or one [row, column, count] (sparse)
  kEntryValue,
  kRows,
  kRow,
  kRowId,
  kColumns,
  kColumn,
  kColumnId,
  kColumnMetadata,
  kGroupValue,
};

enum class MatrixType : std::uint8_t { kUnknown, kSparse, kDense };

// One value as the parser gives it.
struct Scalar {
  // The kind tells which member holds the value: boolean for kBoolean, whole for kUnsigned, number
  // for kFloat, text for kNegative and kString.
  enum class Kind : std::uint8_t { kNull, kBoolean, kUnsigned, kNegative, kFloat, kString };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::uint64_t whole = 0;
  double number = 0.0;
  // The view is good only during the parser's call, so what outlives the call (an id, a group, a
  // bad value's text) is copied into a string.
  std::string_view text;  // a string's, or a number's as written
};

// The text a value stands for as a group name or in a message.
std::string textOf(const Scalar& value) {
  switch (value.kind) {
    case Scalar::Kind::kNull:
      // A null in the group field thus puts its sample into the empty group, of which endColumn()
      // warns.
      return "";
    case Scalar::Kind::kBoolean:
      return value.boolean ? "true" : "false";
    case Scalar::Kind::kUnsigned:
      return std::to_string(value.whole);
    case Scalar::Kind::kFloat: {
      // As the number it is: 3.0 and 3 name the same group.
      std::string text;
      appendShortest(text, value.number);
      return text;
    }
    case Scalar::Kind::kNegative:
    case Scalar::Kind::kString:
      break;
  }
  return std::string(value.text);
}

// An entry's value that is no count or index, as written, and where.
struct BadValue {
  // Counted from 0 within the entry: in a sparse entry 0 is the row, 1 the column and 2 the count.
  std::size_t position = 0;
  std::string text;
  std::int64_t line = 0;
};

// A nonzero value of an entry at its position, at most kMostIndividuals (an
// index beyond kLargestIndex names no row or sample).
struct EntryValue {
  std::uint32_t position;
  std::uint64_t value;
};

// The first count that is no whole number of at least 0: reported once the
// ids that name it are known.
struct BadCount {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  std::string text;
  std::int64_t line = 0;
};

// A value noted with the entry it came from: the highest row or column of a
// sparse matrix, the length of a dense matrix's entry.
struct Noted {
  std::uint64_t value = 0;
  std::uint64_t entry = 0;
  std::int64_t line = 0;
};

[[noreturn]] void failTable(const std::string& sentence) {
  throw FatalDiagnostic("TB-03", sentence);
}

}  // namespace

// nlohmann-json's SAX interface: each function returns true to go on;
// failures are thrown, and pass through the parser.
class BiomJsonSource::Reader {
 public:
  Reader(ByteSource& input, TableOptions options)
      : buffer_(input),
        options_(std::move(options)),
        notices_(options_.warnings, options_.inputShown) {}

  bool next(DataSet& dataSet) {
    // The first call reads the whole input, because the shape and the ids may stand at its very
    // end; later calls find dataSets_ set.
    if (!dataSets_) read();
    return dataSets_->next(dataSet);
  }

  bool null() { return scalar({}); }
  bool boolean(bool value) {
    Scalar scalar_;
    scalar_.kind = Scalar::Kind::kBoolean;
    scalar_.boolean = value;
    return scalar(scalar_);
  }
  bool number_integer(std::int64_t value) {
    // A local string, not a temporary in the assignment below: the scalar holds a view of it until
    // scalar() returns.
    const std::string text = std::to_string(value);
    Scalar scalar_;
    scalar_.kind = Scalar::Kind::kNegative;
    scalar_.text = text;
    return scalar(scalar_);
  }
  bool number_unsigned(std::uint64_t value) {
    Scalar scalar_;
    scalar_.kind = Scalar::Kind::kUnsigned;
    scalar_.whole = value;
    return scalar(scalar_);
  }
  // Not only 3.0 or 1e3 arrive here: nlohmann-json also gives a whole number that does not fit 64
  // bits as a double, so entryValue() has to judge doubles too.
  bool number_float(double value, const std::string& text) {
    Scalar scalar_;
    scalar_.kind = Scalar::Kind::kFloat;
    scalar_.number = value;
    scalar_.text = text;
    return scalar(scalar_);
  }
  bool string(std::string& value) {
    Scalar scalar_;
    scalar_.kind = Scalar::Kind::kString;
    scalar_.text = value;
    return scalar(scalar_);
  }
  // JSON text has no binary values, but the SAX interface requires the function.
  bool binary(nlohmann::json::binary_t& /*value*/) { return scalar({}); }
  bool start_object(std::size_t /*elements*/) { return start(true); }
  bool start_array(std::size_t /*elements*/) { return start(false); }
  bool end_object() { return end(); }
  bool end_array() { return end(); }
  bool key(std::string& name) {
    const Place place = frames_.back().place;
    // Whatever is inside a skipped object is skipped under any key, so the name need not be
    // copied.
    if (place == Place::kSkipped) return true;
    key_ = name;
    if (place == Place::kColumnMetadata && key_ != groupField()) noteMetadataField(name);
    return true;
  }
  bool parse_error(std::size_t position, const std::string& lastToken,
                   const nlohmann::detail::exception& error) {
    // The end of the input is asked about first, because a document cut short is invalid JSON as
    // well. Each branch ends in failTable(), which throws, so there is nothing to return.
    if (buffer_.ended()) {
      failTable("the JSON ends before the BIOM table does (is the file cut short?)" +
                onInputLine(buffer_.line()));
    }
    // nlohmann-json's id for a number beyond the range of a double, such as 1e999.
    if (error.id == 406) {
      failTable("number " + quoteForDiagnostic(lastToken) + " is out of range" +
                onInputLine(buffer_.line()));
    }
    failTable("the JSON is not valid at its byte " + std::to_string(position) +
              onInputLine(buffer_.line()));
  }

 private:
  // An object or array that is still open. Its elements are the values begun directly in it, zeros
  // included, so that at the end of an entry they are the entry's length.
  struct Frame {
    Place place;
    std::uint64_t elements = 0;
  };

  const std::string& groupField() const {
    static const std::string kNone;
    return options_.groupColumn ? *options_.groupColumn : kNone;
  }

  void read() {
    std::istream stream(&buffer_);
    nlohmann::json::sax_parse(stream, this);
    finish();
  }

  // The place of the value that starts now, counted among its parent's.
  Place placeOfValue() {
    if (frames_.empty()) return Place::kTop;
    Frame& parent = frames_.back();
    // entryValue() derives a value's position from this count, and end() an entry's length.
    // scalar() and start() must therefore call this function exactly once for each value.
    ++parent.elements;
    switch (parent.place) {
      case Place::kTop:
        return topPlace();
      case Place::kShape:
        return Place::kShapeValue;
      case Place::kData:
        return Place::kEntry;
      case Place::kEntry:
        return Place::kEntryValue;
      case Place::kRows:
        return Place::kRow;
      case Place::kRow:
        return key_ == "id" ? Place::kRowId : Place::kSkipped;
      case Place::kColumns:
        return Place::kColumn;
      case Place::kColumn:
        if (key_ == "id") return Place::kColumnId;
        // The metadata matters only for its group field.
        return key_ == "metadata" && options_.groupColumn ? Place::kColumnMetadata
                                                          : Place::kSkipped;
      case Place::kColumnMetadata:
        return options_.groupColumn && key_ == *options_.groupColumn ? Place::kGroupValue
                                                                     : Place::kSkipped;
      // A skipped value's own values come here, so the skipping reaches down to any depth.
      default:
        return Place::kSkipped;
    }
  }

  // The flags record that a key was there at all, so that finish() can tell an empty "data" array
  // from a missing one. Any key not in the list is skipped with all it holds.
  Place topPlace() {
    const std::pair<std::string_view, Place> known[] = {
        {"format", Place::kFormat}, {"matrix_type", Place::kMatrixType},
        {"shape", Place::kShape},   {"data", Place::kData},
        {"rows", Place::kRows},     {"columns", Place::kColumns},
    };
    for (const auto& [name, place] : known) {
      if (key_ != name) continue;
      if (place == Place::kData) sawData_ = true;
      if (place == Place::kRows) sawRows_ = true;
      if (place == Place::kColumns) sawColumns_ = true;
      if (place == Place::kShape) sawShape_ = true;
      return place;
    }
    return Place::kSkipped;
  }

  // Handles a value that is neither object nor array, by its place. A case returns true or throws;
  // places that need an object or array fall through to the message after the switch.
  bool scalar(const Scalar& value) {
    const Place place = placeOfValue();
    switch (place) {
      case Place::kSkipped:
        return true;
      case Place::kTop:
        notBiom("the JSON is no object");
      case Place::kFormat:
        // This judges a "format" that is present; finish() does not ask for one, so a table
        // without it is accepted.
        if (value.kind != Scalar::Kind::kString ||
            !value.text.starts_with("Biological Observation Matrix")) {
          notBiom("its \"format\" is " + quoteForDiagnostic(textOf(value)));
        }
        return true;
      case Place::kMatrixType:
        if (value.kind == Scalar::Kind::kString && value.text == "sparse") {
          setMatrixType(MatrixType::kSparse);
        } else if (value.kind == Scalar::Kind::kString && value.text == "dense") {
          setMatrixType(MatrixType::kDense);
        } else {
          failTable("\"matrix_type\" is " + quoteForDiagnostic(textOf(value)) +
                    ", neither \"sparse\" nor \"dense\"" + onInputLine(buffer_.line()));
        }
        return true;
      case Place::kShapeValue:
        // A shape number must be written as a plain whole number: 3.0 comes as kFloat and is
        // refused.
        if (value.kind != Scalar::Kind::kUnsigned || value.whole >= kLargestIndex) {
          failTable("\"shape\" holds " + quoteForDiagnostic(textOf(value)) +
                    ", not a number of observations or samples" + onInputLine(buffer_.line()));
        }
        shape_.push_back(value.whole);
        return true;
      case Place::kEntryValue:
        entryValue(value);
        return true;
      case Place::kRowId:
        // start() has already added this row's empty id, so the size of rowIds_ is the row's
        // number counted from 1.
        if (value.kind != Scalar::Kind::kString) badId("observation", rowIds_.size(), value);
        rowIds_.back().assign(value.text);
        rowIdSeen_ = true;
        return true;
      case Place::kColumnId:
        if (value.kind != Scalar::Kind::kString) badId("sample", columnIds_.size(), value);
        columnIds_.back().assign(value.text);
        columnIdSeen_ = true;
        return true;
      // This place arises only with a group field. A sample whose metadata is null passes here,
      // but endColumn() then fails it for lacking that field.
      case Place::kColumnMetadata:
        // null: the sample has no metadata.
        if (value.kind == Scalar::Kind::kNull) return true;
        failUnnamedMetadata();
      case Place::kGroupValue:
        groups_.back() = textOf(value);
        groupSeen_ = true;
        return true;
      default:
        break;
    }
    failTable(quoteForDiagnostic(textOf(value)) + " stands where the BIOM table has " +
              expected(place) + onInputLine(buffer_.line()));
  }

  // Opens an object or array: checks that its place wants that kind, prepares the fields for a new
  // entry, row or column, and pushes the frame that end() pops. Skipped values get a frame too,
  // since end() is called for them as well.
  bool start(bool object) {
    const Place place = placeOfValue();
    const bool wantsObject = place == Place::kTop || place == Place::kRow ||
                             place == Place::kColumn || place == Place::kColumnMetadata;
    const bool wantsArray = place == Place::kShape || place == Place::kData ||
                            place == Place::kEntry || place == Place::kRows ||
                            place == Place::kColumns;
    if (place == Place::kTop && !object) notBiom("the JSON is an array, not an object");
    // These two checks precede the general one below because they concern the group field and
    // throw "TB-02", where the general one throws "TB-03".
    if (place == Place::kGroupValue) failGroupValue(object);
    if (place == Place::kColumnMetadata && !object) failUnnamedMetadata();
    if (place != Place::kSkipped && (object ? !wantsObject : !wantsArray)) {
      failTable(std::string(object ? "an object" : "an array") +
                " stands where the BIOM table has " + expected(place) +
                onInputLine(buffer_.line()));
    }
    switch (place) {
      case Place::kEntry:
        // Kept from the opening bracket, because an entry can span several lines and is judged
        // only after its end.
        entryLine_ = buffer_.line();
        break;
      case Place::kRow:
        rowIds_.emplace_back();
        rowIdSeen_ = false;
        break;
      case Place::kColumn:
        columnIds_.emplace_back();
        columnIdSeen_ = false;
        // Grows in step with columnIds_, so that a sample has the same index in both.
        if (options_.groupColumn) groups_.emplace_back();
        groupSeen_ = false;
        metadataFields_.clear();
        metadataFieldCount_ = 0;
        break;
      default:
        break;
    }
    frames_.push_back({place});
    return true;
  }

  // Pops the frame, then completes what it stood for: an entry is taken or stashed with its count
  // of elements, and a row or column is checked for what it must hold.
  bool end() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    switch (frame.place) {
      case Place::kEntry:
        endEntry(frame.elements);
        break;
      case Place::kRow:
        if (!rowIdSeen_)
          failTable("observation " + std::to_string(rowIds_.size()) + " of \"rows\" has no \"id\"" +
                    onInputLine(buffer_.line()));
        break;
      case Place::kColumn:
        endColumn();
        break;
      default:
        break;
    }
    return true;
  }

  // What the document holds at `place`, for a message.
  static std::string expected(Place place) {
    switch (place) {
      case Place::kShape:
        return "its \"shape\", [observations, samples]";
      case Place::kData:
        return "its \"data\", an array of arrays";
      case Place::kEntry:
        return "an array of \"data\"";
      case Place::kEntryValue:
        return "a count or index";
      case Place::kRows:
      case Place::kColumns:
        return "an array of objects, each with an \"id\"";
      case Place::kRow:
      case Place::kColumn:
        return "an object with an \"id\"";
      case Place::kColumnMetadata:
        return "a sample's \"metadata\", an object or null";
      case Place::kRowId:
      case Place::kColumnId:
        return "an \"id\", a string";
      default:
        // Reached when an object or array stands for "format", for "matrix_type" or for a number
        // inside "shape".
        return "another value";
    }
  }

  [[noreturn]] void notBiom(const std::string& why) const {
    failTable("the input is not a BIOM table: " + why + onInputLine(buffer_.line()));
  }

  [[noreturn]] void badId(const char* what, std::size_t number, const Scalar& value) const {
    failTable(std::string(what) + " " + std::to_string(number) + " has the id " +
              quoteForDiagnostic(textOf(value)) + ", which is no string" +
              onInputLine(buffer_.line()));
  }

  // Names the sample by its number, because its "id" may follow its "metadata" and not be known
  // yet.
  [[noreturn]] void failGroupValue(bool object) const {
    throw FatalDiagnostic("TB-02", "the metadata field " + quoteForDiagnostic(groupField()) +
                                       " of sample " + std::to_string(columnIds_.size()) + " is " +
                                       (object ? "an object" : "a list") +
                                       ", not one value that can name a group" +
                                       onInputLine(buffer_.line()));
  }

  // R's biomformat writes a sample's metadata as a list of its values, or
  // the one value alone, without the fields' names.
  [[noreturn]] void failUnnamedMetadata() const {
    throw FatalDiagnostic("TB-02", "the metadata of sample " + std::to_string(columnIds_.size()) +
                                       " has no field names (R's biomformat writes them so), "
                                       "and so no field " +
                                       quoteForDiagnostic(groupField()) +
                                       onInputLine(buffer_.line()));
  }

  // Repeating the same type passes. A change is refused, since entries may already have been taken
  // under the first type.
  void setMatrixType(MatrixType type) {
    if (type != matrixType_ && matrixType_ != MatrixType::kUnknown) {
      failTable("\"matrix_type\" is given twice, as both sparse and dense" +
                onInputLine(buffer_.line()));
    }
    matrixType_ = type;
  }

  // Keeps the first 10 names but counts them all, for the hint in endColumn(): of 13 fields it
  // lists 10 and adds "and 3 more".
  void noteMetadataField(const std::string& name) {
    constexpr std::size_t kListed = 10;
    if (metadataFields_.size() < kListed) metadataFields_.push_back(name);
    ++metadataFieldCount_;
  }

  // A value of the current entry: kept if it is a nonzero whole number, the
  // first of any other kind noted.
  void entryValue(const Scalar& value) {
    // placeOfValue() has already counted this value, so the entry's first value gets position 0.
    const std::size_t position = frames_.back().elements - 1;
    std::uint64_t whole = 0;
    bool valid = false;
    // Row and column indexes come this way as well as counts. Only takeSparseEntry() or
    // takeDenseEntry() gives a position its meaning, because the matrix type may still be unknown
    // here.
    switch (value.kind) {
      case Scalar::Kind::kUnsigned:
        whole = value.whole;
        valid = true;
        break;
      case Scalar::Kind::kFloat:
        if (countOfValue(value.number) != -1) {
          valid = true;
          whole = amountOfValue(value.number);
        }
        break;
      default:
        break;
    }
    if (!valid) {
      // The first bad value is the one that matters: in a sparse entry the indexes stand before
      // the count, so a bad index is never hidden by a bad count.
      if (!entryBad_) {
        entryBad_ = BadValue{position,
                             value.kind == Scalar::Kind::kString ? std::string(value.text)
                             : value.kind == Scalar::Kind::kNull ? "null"
                                                                 : textOf(value),
                             buffer_.line()};
      }
      return;
    }
    // Dropping zeros loses nothing: takeSparseEntry() starts from zeros, and an entry's length
    // comes from its frame, not from the number of values kept.
    if (whole == 0) return;
    entryValues_.push_back(
        {static_cast<std::uint32_t>(std::min<std::size_t>(position, kLargestIndex)),
         std::min(whole, kMostIndividuals)});
  }

  // An entry has ended: taken now where the matrix type is known, else kept
  // until it is.
  void endEntry(std::uint64_t length) {
    // Entries are numbered from 0 in the document's order; messages add 1.
    const std::uint64_t entry = entries_++;
    if (matrixType_ != MatrixType::kUnknown) {
      takeEntry(entry, length, entryLine_, entryValues_, entryBad_);
    } else {
      // The size before the insertion is where this entry's values begin; valuesEnd, set after it,
      // is one past their last.
      Stashed stashed{length, entryLine_, stashedValues_.size(), 0, std::move(entryBad_)};
      stashedValues_.insert(stashedValues_.end(), entryValues_.begin(), entryValues_.end());
      stashed.valuesEnd = stashedValues_.size();
      stashed_.push_back(std::move(stashed));
    }
    entryValues_.clear();
    // Needed after the move above as well: a moved-from optional still holds a value, which would
    // count as a bad value of the next entry.
    entryBad_.reset();
  }

  void takeEntry(std::uint64_t entry, std::uint64_t length, std::int64_t line,
                 const std::vector<EntryValue>& values, const std::optional<BadValue>& bad) {
    if (matrixType_ == MatrixType::kSparse) {
      takeSparseEntry(entry, length, line, values, bad);
    } else {
      takeDenseEntry(entry, length, line, values, bad);
    }
  }

  void takeSparseEntry(std::uint64_t entry, std::uint64_t length, std::int64_t line,
                       const std::vector<EntryValue>& values, const std::optional<BadValue>& bad) {
    // Must come first: a length of 3 keeps every position below 3, which the indexing of at[]
    // relies on.
    if (length != 3) {
      failTable("entry " + std::to_string(entry + 1) + " of \"data\" holds " +
                std::to_string(length) + (length == 1 ? " value" : " values") +
                ", where a sparse matrix has 3: row, column and count" + onInputLine(line));
    }
    // A bad index fails at once, since it leads to no id. A bad count is only noted below, until
    // the ids can name it.
    if (bad && bad->position < 2) {
      failTable("entry " + std::to_string(entry + 1) + " of \"data\" has " +
                quoteForDiagnostic(bad->text) + " for its " +
                (bad->position == 0 ? "row" : "column") + ", which is no index" +
                onInputLine(bad->line));
    }
    // Positions that were dropped as zeros keep the 0 set here. The entry [0, 2, 5] arrives as
    // value 2 at position 1 and value 5 at position 2, and becomes row 0, column 2, count 5.
    std::uint64_t at[3] = {0, 0, 0};
    for (const EntryValue& value : values) at[value.position] = value.value;
    const auto row = static_cast<std::uint32_t>(std::min<std::uint64_t>(at[0], kLargestIndex));
    const auto column = static_cast<std::uint32_t>(std::min<std::uint64_t>(at[1], kLargestIndex));
    // Indexes are noted for zero and bad counts too, so that one beyond the shape is refused
    // whatever its count, and finish() can look up the ids of a bad count.
    note(highestRow_, row, entry, line);
    note(highestColumn_, column, entry, line);
    if (bad) {
      noteBadCount(row, column, *bad);
    } else if (at[2] != 0) {
      // The indexes may still lie beyond the shape here; finish() checks the highest of them
      // before it tallies the counts.
      counts_.add(row, column, at[2]);
    }
  }

  void takeDenseEntry(std::uint64_t entry, std::uint64_t length, std::int64_t line,
                      const std::vector<EntryValue>& values, const std::optional<BadValue>& bad) {
    // The first length and the first one that differs from it are enough to find the first wrong
    // entry: either the first entry is wrong itself, or the first to differ is.
    if (!denseLength_) {
      denseLength_ = Noted{length, entry, line};
    } else if (length != denseLength_->value && !irregular_) {
      irregular_ = Noted{length, entry, line};
    }
    if (bad) noteBadCount(entry, bad->position, *bad);
    for (const EntryValue& value : values) {
      // The entry's number is the row and the value's position the column. A number too large for
      // the cast never gets tallied, because finish() first compares entries_ with the shape.
      counts_.add(static_cast<std::uint32_t>(entry), value.position, value.value);
    }
  }

  static void note(std::optional<Noted>& highest, std::uint64_t index, std::uint64_t entry,
                   std::int64_t line) {
    // The strict comparison keeps the first entry that has the highest index. This need not be the
    // first entry beyond the shape.
    if (!highest || index > highest->value) highest = Noted{index, entry, line};
  }

  void noteBadCount(std::uint64_t row, std::uint64_t column, const BadValue& bad) {
    if (!badCount_) badCount_ = BadCount{row, column, bad.text, bad.line};
  }

  void endColumn() {
    // Checked before the group, because the messages below name the sample by its id.
    if (!columnIdSeen_) {
      failTable("sample " + std::to_string(columnIds_.size()) + " of \"columns\" has no \"id\"" +
                onInputLine(buffer_.line()));
    }
    if (!options_.groupColumn) return;
    // A null in the field counts as seen. Not seen means that the sample's metadata lacks the key,
    // is null or is absent.
    if (!groupSeen_) {
      std::string hint = "the metadata of sample " + quoteForDiagnostic(columnIds_.back());
      if (metadataFieldCount_ == 0) {
        hint += " holds no field";
      } else {
        hint += " holds the fields ";
        for (std::size_t i = 0; i < metadataFields_.size(); ++i) {
          if (i > 0) hint += ", ";
          hint += quoteForDiagnostic(metadataFields_[i]);
        }
        if (metadataFieldCount_ > metadataFields_.size()) {
          hint += " and " + std::to_string(metadataFieldCount_ - metadataFields_.size()) + " more";
        }
        hint += " (names are matched exactly, case included)";
      }
      // The hint has to go out before the throw, which ends the reading.
      notices_.hint(hint);
      throw FatalDiagnostic(
          "TB-02", "sample " + quoteForDiagnostic(columnIds_.back()) + " has no metadata field " +
                       quoteForDiagnostic(*options_.groupColumn) + onInputLine(buffer_.line()));
    }
    // The flag limits this to one warning for the whole table, however many samples have an empty
    // group.
    if (groups_.back().empty() && !emptyGroupSeen_) {
      emptyGroupSeen_ = true;
      notices_.warn(buffer_.line(), "the group of sample " + quoteForDiagnostic(columnIds_.back()) +
                                        " is empty; the samples of empty groups make one data "
                                        "set, titled \"\"");
    }
  }

  // Once the whole document has been read.
  void finish() {
    // With none of the four keys the input is taken for some other JSON; with some of them, the
    // loop below names the first that is missing.
    if (!sawShape_ && !sawData_ && !sawRows_ && !sawColumns_) {
      failTable(
          "the input is not a BIOM table: its JSON object has no \"shape\", \"data\", "
          "\"rows\" or \"columns\"");
    }
    for (const auto& [seen, name] :
         {std::pair{sawShape_, "shape"}, std::pair{sawData_, "data"}, std::pair{sawRows_, "rows"},
          std::pair{sawColumns_, "columns"}}) {
      if (!seen) failTable("the BIOM table has no \"" + std::string(name) + "\"");
    }
    if (matrixType_ == MatrixType::kUnknown) failTable("the BIOM table has no \"matrix_type\"");
    if (shape_.size() != 2) {
      failTable("the BIOM table's \"shape\" holds " + std::to_string(shape_.size()) +
                " numbers, not 2: observations and samples");
    }
    // Nothing is stashed once the matrix type is known, so the stashed entries are the first of
    // "data" and i is the entry's number.
    for (std::size_t i = 0; i < stashed_.size(); ++i) {
      const Stashed& stashed = stashed_[i];
      const std::vector<EntryValue> values(
          stashedValues_.begin() + static_cast<std::ptrdiff_t>(stashed.valuesBegin),
          stashedValues_.begin() + static_cast<std::ptrdiff_t>(stashed.valuesEnd));
      takeEntry(i, stashed.length, stashed.line, values, stashed.bad);
    }
    stashed_ = {};
    stashedValues_ = {};
    const std::uint64_t observations = shape_[0];
    const std::uint64_t samples = shape_[1];
    checkCount(rowIds_.size(), observations, "\"rows\" holds", "observations");
    checkCount(columnIds_.size(), samples, "\"columns\" holds", "samples");
    if (matrixType_ == MatrixType::kSparse) {
      checkHighest(highestRow_, observations, "row", "observations");
      checkHighest(highestColumn_, samples, "column", "samples");
    } else {
      checkCount(entries_, observations, "\"data\" holds", "observations");
      // With 3 samples and entries of 3, 3 and 2 counts, the first length passes and the irregular
      // one fails, naming entry 3.
      for (const std::optional<Noted>& length : {denseLength_, irregular_}) {
        if (length && length->value != samples) {
          failTable("entry " + std::to_string(length->entry + 1) + " of \"data\" holds " +
                    std::to_string(length->value) + " counts, where the shape has " +
                    std::to_string(samples) + " samples" + onInputLine(length->line));
        }
      }
    }
    // Has to follow the checks above, which ensure that the row and column lie within rowIds_ and
    // columnIds_, and to precede the move of columnIds_ below. A table that does not fit its shape
    // is thus reported before a bad count.
    if (badCount_) {
      throw FatalDiagnostic(
          "TB-01", "count " + quoteForDiagnostic(badCount_->text) + " of observation " +
                       quoteForDiagnostic(rowIds_[badCount_->row]) + " in sample " +
                       quoteForDiagnostic(columnIds_[badCount_->column]) +
                       " is not a whole number of at least 0" + onInputLine(badCount_->line));
    }
    dataSets_.emplace(
        options_.kind, options_.incidenceForm,
        ownersOfSamples(options_.kind, std::move(columnIds_),
                        options_.groupColumn ? &groups_ : nullptr, options_.inputName));
    // The data sets must exist by now, since the tallies that the counts go into are theirs.
    counts_.tallyInto(dataSets_->tallies());
  }

  static void checkCount(std::uint64_t count, std::uint64_t shape, const char* what,
                         const char* of) {
    if (count == shape) return;
    failTable(std::string(what) + " " + std::to_string(count) + " " + of +
              ", where the BIOM table's \"shape\" has " + std::to_string(shape));
  }

  static void checkHighest(const std::optional<Noted>& highest, std::uint64_t shape,
                           const char* what, const char* of) {
    // Indexes count from 0: with 5 observations row 4 passes and row 5 fails. A sparse matrix
    // without entries has no highest index and passes.
    if (!highest || highest->value < shape) return;
    failTable("entry " + std::to_string(highest->entry + 1) + " of \"data\" has " + what + " " +
              std::to_string(highest->value) + ", beyond the " + std::to_string(shape) + " " + of +
              " of the BIOM table's \"shape\"" + onInputLine(highest->line));
  }

  // An entry read before "matrix_type": its values among stashedValues_.
  struct Stashed {
    std::uint64_t length;
    std::int64_t line;
    std::size_t valuesBegin;
    std::size_t valuesEnd;
    std::optional<BadValue> bad;
  };

  SourceBuffer buffer_;
  // Must stay declared before notices_, which is built from it: members are initialised in the
  // order of their declaration.
  const TableOptions options_;
  const Notices notices_;
  // The open objects and arrays, outermost first; empty until the document's first value starts.
  std::vector<Frame> frames_;
  // The latest key read outside skipped objects. It means something only while the innermost frame
  // is an object; placeOfValue() does not look at it for the values of an array.
  std::string key_;
  bool sawShape_ = false;
  bool sawData_ = false;
  bool sawRows_ = false;
  bool sawColumns_ = false;
  MatrixType matrixType_ = MatrixType::kUnknown;
  std::vector<std::uint64_t> shape_;
  // The entry being read.
  std::int64_t entryLine_ = 0;
  std::vector<EntryValue> entryValues_;
  std::optional<BadValue> entryBad_;
  std::uint64_t entries_ = 0;  // of "data" so far
  std::vector<Stashed> stashed_;
  std::vector<EntryValue> stashedValues_;
  // What the entries taken have shown.
  CountEntries counts_;
  std::optional<Noted> highestRow_;
  std::optional<Noted> highestColumn_;
  std::optional<Noted> denseLength_;  // the first entry's length
  std::optional<Noted> irregular_;    // the first entry of another length
  std::optional<BadCount> badCount_;
  std::vector<std::string> rowIds_;
  bool rowIdSeen_ = false;
  std::vector<std::string> columnIds_;
  bool columnIdSeen_ = false;
  std::vector<std::string> groups_;  // by sample, with a group field
  bool groupSeen_ = false;
  bool emptyGroupSeen_ = false;
  std::vector<std::string> metadataFields_;  // of the current sample, the first few
  std::size_t metadataFieldCount_ = 0;
  // Empty until finish() has accepted the table, which is how next() knows that the input is still
  // to be read.
  std::optional<CommunityDataSets> dataSets_;
};

BiomJsonSource::BiomJsonSource(ByteSource& input, TableOptions options)
    : reader_(std::make_unique<Reader>(input, std::move(options))) {}

// Defined here, where Reader is a complete type, as the unique_ptr needs in order to delete it.
BiomJsonSource::~BiomJsonSource() = default;

bool BiomJsonSource::next(DataSet& dataSet) { return reader_->next(dataSet); }

}  // namespace jkspecies
