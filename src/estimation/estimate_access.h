// The way into an Estimate's rows and message, for the estimator that fills
// them (and the tests that build results by hand).
#pragma once

#include <span>
#include <string_view>

#include "estimation/failure.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {

struct EstimateAccess {
  // The rows' storage, and how many of them were computed.
  static std::span<OrderRow, kMaxClasses> rows(Estimate& result) { return result.rows_; }
  static void setRowCount(Estimate& result, int rows) {
    result.rowCount_ = static_cast<std::size_t>(rows);
  }

  // The failure that stopped `step`: its tag, and its sentence written into
  // the result's own buffer. Out of line: only failures take it.
  [[gnu::cold, gnu::noinline]] static void fail(Estimate& result, Step step,
                                                const Failure& failure);
  // The same with a status and message given (a constant status; the message
  // is copied, cut to the buffer's size).
  static void fail(Estimate& result, Step step, std::string_view status, std::string_view message) {
    result.failedStep = step;
    result.status = status;
    result.message.assign(message);
  }
};

}  // namespace jkspecies
