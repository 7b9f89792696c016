// A value or an error text, for the compile steps of this component.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace url {

template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  static Result failure(std::string message) { return Result(Error{std::move(message)}); }

  bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  // Empty when there is a value.
  const std::string& error() const {
    static const std::string none;
    return has_value() ? none : std::get<1>(v_).message;
  }

  // For callers that only need to know whether it worked.
  operator std::optional<T>() && {  // NOLINT(google-explicit-constructor)
    if (!has_value()) return std::nullopt;
    return std::optional<T>(std::move(*this).value());
  }
  operator std::optional<T>() const& {  // NOLINT(google-explicit-constructor)
    if (!has_value()) return std::nullopt;
    return std::optional<T>(value());
  }

 private:
  struct Error {
    std::string message;
  };
  explicit Result(Error e) : v_(std::move(e)) {}
  std::variant<T, Error> v_;
};

}  // namespace url
