#include "output/json_lines_writer.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "base/shortest_number.h"
#include "output/json_string.h"

namespace jkspecies {

namespace {

namespace names = field_names;

// A member's key as one constant text: what comes before it (the object's
// brace or the comma after the member before), the quoted name, the colon.
template <const std::string_view& kName, char kBefore>
inline constexpr auto kKeyText = [] {
  std::array<char, kName.size() + 4> text{};
  text[0] = kBefore;
  text[1] = '"';
  for (std::size_t i = 0; i < kName.size(); ++i) text[i + 2] = kName[i];
  text[kName.size() + 2] = '"';
  text[kName.size() + 3] = ':';
  return text;
}();

// Room for any value that is a number, an integer or null.
inline constexpr std::size_t kNumberCapacity = kShortestCapacity;
static_assert(kNumberCapacity >= 20, "the longest std::int64_t, -9223372036854775808");

template <std::size_t kSize>
[[gnu::always_inline]] inline char* put(char* out, const std::array<char, kSize>& text) {
  std::memcpy(out, text.data(), kSize);
  return out + kSize;
}

[[gnu::always_inline]] inline char* put(char* out, char c) {
  *out = c;
  return out + 1;
}

[[gnu::always_inline]] inline char* putNull(char* out) {
  std::memcpy(out, "null", 4);
  return out + 4;
}

// Writes the key of member kName, the first of its object when kBefore is '{'.
template <const std::string_view& kName, char kBefore = ','>
[[gnu::always_inline]] inline char* key(char* out) {
  return put(out, kKeyText<kName, kBefore>);
}

char* putNumber(char* out, double value) { return writeShortest(out, value); }
char* putNumber(char* out, const std::optional<double>& value) {
  return value ? writeShortest(out, *value) : putNull(out);
}
char* putInteger(char* out, std::int64_t value) {
  return std::to_chars(out, out + kNumberCapacity, value).ptr;
}
char* putInteger(char* out, const std::optional<std::int64_t>& value) {
  return value ? putInteger(out, *value) : putNull(out);
}

// The keys' texts in all, each once per object it stands in.
template <const std::string_view&... kNames>
inline constexpr std::size_t kKeysSize = ((kNames.size() + 4) + ...);

inline constexpr std::size_t kOrderKeysSize =
    kKeysSize<names::kOrder, names::kEstimate, names::kSe, names::kStatistic, names::kP>;
// An order row: its keys, five values, the closing brace and the comma before it.
inline constexpr std::size_t kOrderRowCapacity = kOrderKeysSize + 5 * kNumberCapacity + 2;

inline constexpr std::size_t kSummaryKeysSize =
    kKeysSize<names::kDataSet, names::kTitle, names::kS, names::kT, names::kN, names::kSamples,
              names::kCoefficients, names::kFrequencies, names::kOrders, names::kSelectedOrder,
              names::kTheta, names::kEstimate, names::kSe, names::kInterval, names::kAlpha,
              names::kStatus, names::kMessage, names::kLevel, names::kMethod, names::kLower,
              names::kUpper>;
// data_set, S, t, n, samples, selected_order, theta, estimate, se, level,
// lower, upper, alpha.
inline constexpr std::size_t kSummaryNumbers = 13;
// The brackets of the two lists, the closing braces of the two objects, the
// line feed.
inline constexpr std::size_t kFixedCapacity =
    kSummaryKeysSize + kSummaryNumbers * kNumberCapacity + 4 + 2 + 1;
// "log-normal", the longer method name.
inline constexpr std::size_t kMethodCapacity = jsonStringCapacity(10);

char* putOrders(char* out, const DataSetResult& result) {
  if (!hasOrderRows(result)) return putNull(out);
  out = put(out, '[');
  bool first = true;
  for (const OrderRow& row : result.estimate.orders()) {
    if (!first) out = put(out, ',');
    first = false;
    const OrderRow shown = orderFields(row);
    out = putInteger(key<names::kOrder, '{'>(out), shown.order);
    out = putNumber(key<names::kEstimate>(out), shown.estimate);
    out = putNumber(key<names::kSe>(out), shown.standardError);
    out = putNumber(key<names::kStatistic>(out), shown.statistic);
    out = putNumber(key<names::kP>(out), shown.p);
    out = put(out, '}');
  }
  return put(out, ']');
}

char* putNumbers(char* out, std::span<const double> values) {
  out = put(out, '[');
  for (const double& value : values) {
    if (&value != values.data()) out = put(out, ',');
    out = writeShortest(out, value);
  }
  return put(out, ']');
}

char* putInterval(char* out, const SummaryFields& fields) {
  const std::optional<Interval>& interval = fields.interval;
  out = putNumber(key<names::kLevel, '{'>(out), fields.level);
  out = key<names::kMethod>(out);
  out = interval ? writeJsonString(out, methodName(interval->method)) : putNull(out);
  out =
      putNumber(key<names::kLower>(out), interval ? std::optional(interval->lower) : std::nullopt);
  out =
      putNumber(key<names::kUpper>(out), interval ? std::optional(interval->upper) : std::nullopt);
  return put(out, '}');
}

// Writes the whole line of `result`, line feed included, from `out`, which
// has room for jsonLineCapacity bytes; returns its end.
char* putLine(char* out, const DataSetResult& result, const SummaryFields& fields) {
  out = putInteger(key<names::kDataSet, '{'>(out), fields.dataSet);
  out = writeJsonString(key<names::kTitle>(out), fields.title);
  out = putNumber(key<names::kS>(out), fields.S);
  out = putNumber(key<names::kT>(out), fields.t);
  out = putInteger(key<names::kN>(out), fields.n);
  out = putInteger(key<names::kSamples>(out), fields.samples);
  out = writeJsonString(key<names::kCoefficients>(out), fields.coefficients);
  out = putNumbers(key<names::kFrequencies>(out), fields.frequencies);
  out = putOrders(key<names::kOrders>(out), result);
  out =
      putNumber(key<names::kSelectedOrder>(out),
                fields.selectedOrder ? std::optional<double>(*fields.selectedOrder) : std::nullopt);
  out = putNumber(key<names::kTheta>(out), fields.theta);
  out = putNumber(key<names::kEstimate>(out), fields.estimate);
  out = putNumber(key<names::kSe>(out), fields.standardError);
  out = putInterval(key<names::kInterval>(out), fields);
  out = putNumber(key<names::kAlpha>(out), fields.alpha);
  out = writeJsonString(key<names::kStatus>(out), fields.status);
  out = key<names::kMessage>(out);
  out = result.estimate.ok() ? putNull(out) : writeJsonString(out, fields.message);
  out = put(out, '}');
  return put(out, '\n');
}

}  // namespace

std::size_t jsonLineCapacity(const DataSetResult& result, const SummaryFields& fields) {
  const std::size_t rows = hasOrderRows(result) ? result.estimate.orders().size() : 0;
  return kFixedCapacity + fields.frequencies.size() * (kNumberCapacity + 1) +
         rows * kOrderRowCapacity + jsonStringCapacity(fields.title.size()) +
         jsonStringCapacity(fields.coefficients.size()) + kMethodCapacity +
         jsonStringCapacity(fields.status.size()) + jsonStringCapacity(fields.message.size());
}

void JsonLinesWriter::write(const DataSetResult& result) {
  const SummaryFields fields = summaryFields(result, level_);
  const std::size_t capacity = jsonLineCapacity(result, fields);
  if (capacity > RecordWriter::kBufferSize) [[unlikely]] {
    longLine_.resize(capacity);
    const char* end = putLine(longLine_.data(), result, fields);
    output_.writeBytes({longLine_.data(), static_cast<std::size_t>(end - longLine_.data())});
    return;
  }
  output_.commitBytes(putLine(output_.reserveBytes(capacity), result, fields));
}

}  // namespace jkspecies
