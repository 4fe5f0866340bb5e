#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "system_error.h"

namespace kalvoran {

// What a call to the system gives back: its value, or why it failed. The
// platform layer answers this way throughout, so that no call can leave an
// error unread behind a bool; the file objects above it turn a failure into
// the exception that ends a file's treatment.
template <typename T>
class [[nodiscard]] SystemResult {
 public:
  SystemResult(T value) : outcome_(std::in_place_index<0>, std::move(value)) {}
  SystemResult(SystemError error) : outcome_(std::in_place_index<1>, std::move(error)) {}

  explicit operator bool() const { return outcome_.index() == 0; }

  T& operator*() { return std::get<0>(outcome_); }
  const T& operator*() const { return std::get<0>(outcome_); }
  T* operator->() { return &std::get<0>(outcome_); }
  const T* operator->() const { return &std::get<0>(outcome_); }

  // Only after a failure.
  const SystemError& Error() const { return std::get<1>(outcome_); }

 private:
  std::variant<T, SystemError> outcome_;
};

// A call that gives nothing back but may fail.
template <>
class [[nodiscard]] SystemResult<void> {
 public:
  SystemResult() = default;
  SystemResult(SystemError error) : error_(std::move(error)) {}

  explicit operator bool() const { return !error_.has_value(); }

  // Only after a failure.
  const SystemError& Error() const { return *error_; }

 private:
  std::optional<SystemError> error_;
};

}  // namespace kalvoran
