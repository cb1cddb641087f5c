#include "output/json_lines_writer.h"

#include <nlohmann/json.hpp>

#include "output/shortest_number.h"

namespace jkspecies {

namespace {

// `,"key":`, before every member but the first.
void appendKey(std::string& out, std::string_view key) {
  out += ",\"";
  out += key;
  out += "\":";
}

void appendNumberOrNull(std::string& out, bool present, double value) {
  if (present) {
    appendShortest(out, value);
  } else {
    out += "null";
  }
}

void appendOrders(std::string& out, const DataSetRecord& record) {
  if (!record.result) {
    out += "null";
    return;
  }
  out += '[';
  for (const OrderRecord& order : record.orders) {
    if (out.back() != '[') out += ',';
    out += "{\"order\":";
    appendInteger(out, order.k);
    appendKey(out, "estimate");
    appendShortest(out, order.estimate);
    appendKey(out, "se");
    appendShortest(out, order.standardError);
    appendKey(out, "statistic");
    appendShortest(out, order.statistic);
    appendKey(out, "p");
    appendShortest(out, order.probability);
    out += '}';
  }
  out += ']';
}

const char* methodName(IntervalMethod method) {
  return method == IntervalMethod::kLogNormal ? "\"log-normal\"" : "\"normal\"";
}

void appendInterval(std::string& out, const DataSetRecord& record) {
  const FinalEstimate* result = record.result ? &*record.result : nullptr;
  const bool present = result != nullptr && result->interval;
  out += "{\"level\":";
  appendShortest(out, record.level);
  appendKey(out, "method");
  out += present ? methodName(result->interval->method) : "null";
  appendKey(out, "lower");
  appendNumberOrNull(out, present, present ? result->interval->lower : 0.0);
  appendKey(out, "upper");
  appendNumberOrNull(out, present, present ? result->interval->upper : 0.0);
  out += '}';
}

}  // namespace

std::string jsonString(std::string_view text) {
  // The library's escaping, and its replacement of bytes that are not UTF-8.
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonLinesWriter::write(const DataSetRecord& record) {
  const FinalEstimate* result = record.result ? &*record.result : nullptr;
  std::string& out = line_;
  out = "{\"data_set\":";
  appendInteger(out, record.number);
  appendKey(out, "title");
  out += jsonString(record.title);
  appendKey(out, "S");
  appendShortest(out, record.S);
  appendKey(out, "t");
  appendShortest(out, record.t);
  appendKey(out, "n");
  appendInteger(out, record.n);
  appendKey(out, "orders");
  appendOrders(out, record);
  appendKey(out, "selected_order");
  if (result != nullptr && result->m > 0) {
    appendInteger(out, result->m);
  } else {
    out += "null";
  }
  appendKey(out, "theta");
  appendNumberOrNull(out, result != nullptr && result->m > 1, result ? result->theta : 0.0);
  appendKey(out, "estimate");
  appendNumberOrNull(out, result != nullptr, result ? result->estimate : 0.0);
  appendKey(out, "se");
  appendNumberOrNull(out, result != nullptr, result ? result->standardError : 0.0);
  appendKey(out, "ci");
  appendInterval(out, record);
  appendKey(out, "status");
  out += jsonString(record.status);
  appendKey(out, "message");
  out += result != nullptr ? std::string("null") : jsonString(record.message);
  out += "}\n";
  output_.writeBytes(out);
}

}  // namespace jkspecies
