#include "output/json_lines_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/shortest_number.h"
#include "output/json_string.h"

namespace jkspecies {

namespace {

using result_fields::JsonPlace;

// The text before a member's value, as one constant: what closes the member
// before (a comma, or the brace of a nested object that ends there), what
// opens this one's object, and its quoted key and colon.
struct KeyText {
  std::array<char, 64> text{};
  std::size_t size = 0;

  constexpr void add(std::string_view part) {
    for (const char c : part) text[size++] = c;
  }
  constexpr void addKey(std::string_view key) {
    add("\"");
    add(key);
    add("\":");
  }
};

// The JSON places of `kFields`, and the positions in it of those in JSON,
// ordered by rank.
template <const auto& kFields>
constexpr auto jsonPlaces() {
  std::array<JsonPlace, std::tuple_size_v<std::remove_cvref_t<decltype(kFields)>>> places{};
  std::size_t at = 0;
  result_fields::forEachField(kFields, [&](const auto& field) { places[at++] = field.json; });
  return places;
}

template <const auto& kFields>
constexpr std::size_t jsonMemberCount() {
  std::size_t count = 0;
  for (const JsonPlace& place : jsonPlaces<kFields>()) {
    if (!place.key.empty()) ++count;
  }
  return count;
}

template <const auto& kFields>
constexpr auto jsonOrder() {
  constexpr auto kPlaces = jsonPlaces<kFields>();
  std::array<std::size_t, jsonMemberCount<kFields>()> order{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < kPlaces.size(); ++i) {
    if (!kPlaces[i].key.empty()) order[at++] = i;
  }
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return kPlaces[a].rank < kPlaces[b].rank; });
  return order;
}

// The key text of the member at position `at` of the JSON order; the first
// opens the object.
template <const auto& kFields>
constexpr KeyText keyTextAt(std::size_t at) {
  constexpr auto kPlaces = jsonPlaces<kFields>();
  constexpr auto kOrder = jsonOrder<kFields>();
  const JsonPlace& place = kPlaces[kOrder[at]];
  const std::string_view before = at == 0 ? std::string_view() : kPlaces[kOrder[at - 1]].object;
  KeyText text;
  if (at == 0) {
    text.add("{");
  } else {
    if (!before.empty() && before != place.object) text.add("}");
    text.add(",");
  }
  if (!place.object.empty() && place.object != before) {
    text.addKey(place.object);
    text.add("{");
  }
  text.addKey(place.key);
  return text;
}

// What ends the object after its last member: the brace of a nested object
// that ends there, and its own.
template <const auto& kFields>
constexpr KeyText closingText() {
  constexpr auto kPlaces = jsonPlaces<kFields>();
  constexpr auto kOrder = jsonOrder<kFields>();
  KeyText text;
  if (!kPlaces[kOrder.back()].object.empty()) text.add("}");
  text.add("}");
  return text;
}

template <const auto& kFields, std::size_t... kAt>
constexpr std::size_t keysSize(std::index_sequence<kAt...>) {
  return (keyTextAt<kFields>(kAt).size + ...) + closingText<kFields>().size;
}

// The keys' texts of an object of `kFields`, its braces included.
template <const auto& kFields>
constexpr std::size_t kKeysSize =
    keysSize<kFields>(std::make_index_sequence<jsonMemberCount<kFields>()>());

template <const auto& kFields, std::size_t kAt>
inline constexpr KeyText kKeyText = keyTextAt<kFields>(kAt);

template <const auto& kFields>
inline constexpr KeyText kClosingText = closingText<kFields>();

template <const KeyText& kText>
[[gnu::always_inline]] inline char* putText(char* out) {
  std::memcpy(out, kText.text.data(), kText.size);
  return out + kText.size;
}

[[gnu::always_inline]] inline char* putNull(char* out) {
  std::memcpy(out, "null", 4);
  return out + 4;
}

// Room for any value that is a number, an integer or null.
inline constexpr std::size_t kNumberCapacity = kShortestCapacity;
static_assert(kNumberCapacity >= 20, "the longest std::int64_t, -9223372036854775808");

// Each value's text; an order row's needs the data set's result for the
// fields it repeats.
char* putValue(char* out, std::int64_t value, const DataSetResult&) {
  return std::to_chars(out, out + kNumberCapacity, value).ptr;
}
char* putValue(char* out, double value, const DataSetResult&) { return writeShortest(out, value); }
char* putValue(char* out, std::string_view text, const DataSetResult&) {
  return writeJsonString(out, text);
}
char* putValue(char* out, std::span<const double> values, const DataSetResult&) {
  *out++ = '[';
  for (const double& value : values) {
    if (&value != values.data()) *out++ = ',';
    out = writeShortest(out, value);
  }
  *out++ = ']';
  return out;
}
char* putValue(char* out, result_fields::TextList list, const DataSetResult&) {
  *out++ = '[';
  bool first = true;
  list.forEach([&](std::string_view text) {
    if (!first) *out++ = ',';
    first = false;
    out = writeJsonString(out, text);
  });
  *out++ = ']';
  return out;
}
char* putValue(char* out, std::span<const OrderRow> rows, const DataSetResult& result);
template <typename T>
char* putValue(char* out, const std::optional<T>& value, const DataSetResult& result) {
  return value ? putValue(out, *value, result) : putNull(out);
}

// The most bytes a value takes.
std::size_t capacityOf(std::int64_t, const DataSetResult&) { return kNumberCapacity; }
std::size_t capacityOf(double, const DataSetResult&) { return kNumberCapacity; }
std::size_t capacityOf(std::string_view text, const DataSetResult&) {
  return jsonStringCapacity(text.size());
}
std::size_t capacityOf(std::span<const double> values, const DataSetResult&) {
  return 2 + values.size() * (kNumberCapacity + 1);
}
std::size_t capacityOf(result_fields::TextList list, const DataSetResult&) {
  // A string for each text (its quotes, and a comma, for each line feed).
  return 2 + jsonStringCapacity(list.texts.size()) + 3 * list.texts.size();
}
std::size_t capacityOf(std::span<const OrderRow> rows, const DataSetResult& result);
template <typename T>
std::size_t capacityOf(const std::optional<T>& value, const DataSetResult& result) {
  return value ? std::max<std::size_t>(4, capacityOf(*value, result)) : 4;
}

// The members of an object of `kFields` for `result` (and `row`, for the
// order fields), keys and values, in rank order.
template <const auto& kFields, typename... Row>
char* putObject(char* out, const DataSetResult& result, const Row&... row) {
  constexpr auto kOrder = jsonOrder<kFields>();
  [&]<std::size_t... kAt>(std::index_sequence<kAt...>) {
    ((out = putValue(putText<kKeyText<kFields, kAt>>(out),
                     std::get<kOrder[kAt]>(kFields).value(result, row...), result)),
     ...);
  }
  (std::make_index_sequence<kOrder.size()>());
  return putText<kClosingText<kFields>>(out);
}

template <const auto& kFields, typename... Row>
std::size_t objectCapacity(const DataSetResult& result, const Row&... row) {
  constexpr auto kOrder = jsonOrder<kFields>();
  std::size_t capacity = kKeysSize<kFields>;
  [&]<std::size_t... kAt>(std::index_sequence<kAt...>) {
    ((capacity += capacityOf(std::get<kOrder[kAt]>(kFields).value(result, row...), result)), ...);
  }
  (std::make_index_sequence<kOrder.size()>());
  return capacity;
}

char* putValue(char* out, std::span<const OrderRow> rows, const DataSetResult& result) {
  *out++ = '[';
  for (const OrderRow& row : rows) {
    if (&row != rows.data()) *out++ = ',';
    out = putObject<kOrderFields>(out, result, &row);
  }
  *out++ = ']';
  return out;
}

std::size_t capacityOf(std::span<const OrderRow> rows, const DataSetResult& result) {
  std::size_t capacity = 2;
  for (const OrderRow& row : rows) capacity += objectCapacity<kOrderFields>(result, &row) + 1;
  return capacity;
}

}  // namespace

std::size_t jsonLineCapacity(const DataSetResult& result) {
  return objectCapacity<kSummaryFields>(result) + 1;
}

void JsonLinesWriter::write(const DataSetResult& result, std::string_view) {
  const std::size_t capacity = jsonLineCapacity(result);
  char* const line = capacity > RecordWriter::kBufferSize
                         ? (longLine_.resize(capacity), longLine_.data())
                         : output_.reserveBytes(capacity);
  char* end = putObject<kSummaryFields>(line, result);
  *end++ = '\n';
  if (capacity > RecordWriter::kBufferSize) [[unlikely]] {
    output_.writeBytes({line, static_cast<std::size_t>(end - line)});
    return;
  }
  output_.commitBytes(end);
}

}  // namespace jkspecies
