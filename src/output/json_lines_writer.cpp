#include "output/json_lines_writer.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <span>

#include "base/shortest_number.h"
#include "output/result_fields.h"

namespace jkspecies {

namespace {

namespace names = field_names;

// Members of one JSON object, appended to `out` in the order they are given.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;
  ~ObjectWriter() { out_ += '}'; }

  void number(std::string_view key, double value) { appendShortest(this->key(key), value); }
  void integer(std::string_view key, std::int64_t value) { appendInteger(this->key(key), value); }
  void text(std::string_view key, std::string_view value) { this->key(key) += jsonString(value); }
  // A number, or null where there is none.
  void number(std::string_view key, std::optional<double> value) {
    if (value) {
      number(key, *value);
    } else {
      this->key(key) += "null";
    }
  }
  // An integer, or null where there is none.
  void integer(std::string_view key, std::optional<std::int64_t> value) {
    if (value) {
      integer(key, *value);
    } else {
      this->key(key) += "null";
    }
  }
  // Whatever `value` appends as the member's value: a list, an object, a literal.
  template <typename Append>
  void member(std::string_view key, Append value) {
    value(this->key(key));
  }

 private:
  std::string& key(std::string_view key) {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += key;
    return out_ += "\":";
  }

  std::string& out_;
  bool first_ = true;
};

void appendOrders(std::string& out, const DataSetResult& result) {
  if (!hasOrderRows(result)) {
    out += "null";
    return;
  }
  out += '[';
  bool first = true;
  for (const OrderRow& row : result.estimate.orders()) {
    if (!first) out += ',';
    first = false;
    const OrderRow shown = orderFields(row);
    ObjectWriter member(out);
    member.integer(names::kOrder, shown.order);
    member.number(names::kEstimate, shown.estimate);
    member.number(names::kSe, shown.standardError);
    member.number(names::kStatistic, shown.statistic);
    member.number(names::kP, shown.p);
  }
  out += ']';
}

void appendNumbers(std::string& out, std::span<const double> values) {
  out += '[';
  for (const double& value : values) {
    if (&value != values.data()) out += ',';
    appendShortest(out, value);
  }
  out += ']';
}

void appendInterval(std::string& out, const SummaryFields& fields) {
  const std::optional<Interval>& interval = fields.interval;
  ObjectWriter ci(out);
  ci.number(names::kLevel, fields.level);
  ci.member(names::kMethod, [&](std::string& value) {
    value += interval ? jsonString(methodName(interval->method)) : std::string("null");
  });
  ci.number(names::kLower, interval ? std::optional(interval->lower) : std::nullopt);
  ci.number(names::kUpper, interval ? std::optional(interval->upper) : std::nullopt);
}

}  // namespace

std::string jsonString(std::string_view text) {
  // The library's escaping, and its replacement of bytes that are not UTF-8.
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonLinesWriter::write(const DataSetResult& result) {
  const SummaryFields fields = summaryFields(result, level_);
  line_.clear();
  {
    ObjectWriter object(line_);
    object.integer(names::kDataSet, fields.dataSet);
    object.text(names::kTitle, fields.title);
    object.number(names::kS, fields.S);
    object.number(names::kT, fields.t);
    object.integer(names::kN, fields.n);
    object.integer(names::kSamples, fields.samples);
    object.text(names::kCoefficients, fields.coefficients);
    object.member(names::kFrequencies,
                  [&](std::string& value) { appendNumbers(value, fields.frequencies); });
    object.member(names::kOrders, [&](std::string& value) { appendOrders(value, result); });
    object.number(names::kSelectedOrder, fields.selectedOrder
                                             ? std::optional<double>(*fields.selectedOrder)
                                             : std::nullopt);
    object.number(names::kTheta, fields.theta);
    object.number(names::kEstimate, fields.estimate);
    object.number(names::kSe, fields.standardError);
    object.member(names::kInterval, [&](std::string& value) { appendInterval(value, fields); });
    object.number(names::kAlpha, fields.alpha);
    object.text(names::kStatus, fields.status);
    object.member(names::kMessage, [&](std::string& value) {
      value += result.estimate.ok() ? std::string("null") : jsonString(fields.message);
    });
  }
  line_ += '\n';
  output_.writeBytes(line_);
}

}  // namespace jkspecies
