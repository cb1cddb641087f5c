#include "output/json_lines_writer.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "output/shortest_number.h"

namespace jkspecies {

namespace {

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

void appendOrders(std::string& out, const DataSetRecord& record) {
  if (!record.result) {
    out += "null";
    return;
  }
  out += '[';
  for (const OrderRecord& order : record.orders) {
    if (&order != record.orders.data()) out += ',';
    ObjectWriter member(out);
    member.integer("order", order.k);
    member.number("estimate", order.estimate);
    member.number("se", order.standardError);
    member.number("statistic", order.statistic);
    member.number("p", order.probability);
  }
  out += ']';
}

void appendInterval(std::string& out, const DataSetRecord& record) {
  const ConfidenceInterval* interval =
      record.result && record.result->interval ? &*record.result->interval : nullptr;
  ObjectWriter ci(out);
  ci.number("level", record.level);
  ci.member("method", [&](std::string& value) {
    if (interval == nullptr) {
      value += "null";
    } else {
      value += interval->method == IntervalMethod::kLogNormal ? "\"log-normal\"" : "\"normal\"";
    }
  });
  ci.number("lower", interval ? std::optional(interval->lower) : std::nullopt);
  ci.number("upper", interval ? std::optional(interval->upper) : std::nullopt);
}

}  // namespace

std::string jsonString(std::string_view text) {
  // The library's escaping, and its replacement of bytes that are not UTF-8.
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonLinesWriter::write(const DataSetRecord& record) {
  const FinalEstimate* result = record.result ? &*record.result : nullptr;
  const auto when = [](bool present, double value) {
    return present ? std::optional(value) : std::nullopt;
  };
  line_.clear();
  {
    ObjectWriter object(line_);
    object.integer("data_set", record.number);
    object.text("title", record.title);
    object.number("S", record.S);
    object.number("t", record.t);
    object.integer("n", record.n);
    object.member("orders", [&](std::string& value) { appendOrders(value, record); });
    object.number("selected_order",
                  when(result != nullptr && result->m > 0, result ? result->m : 0));
    object.number("theta", when(result != nullptr && result->m > 1, result ? result->theta : 0));
    object.number("estimate", when(result != nullptr, result ? result->estimate : 0));
    object.number("se", when(result != nullptr, result ? result->standardError : 0));
    object.member("ci", [&](std::string& value) { appendInterval(value, record); });
    object.text("status", record.status);
    object.member("message", [&](std::string& value) {
      value += result != nullptr ? std::string("null") : jsonString(record.message);
    });
  }
  line_ += '\n';
  output_.writeBytes(line_);
}

}  // namespace jkspecies
