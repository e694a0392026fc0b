// A value or the message of what went wrong: host and file errors travel as values.
#pragma once
#include <optional>
#include <string>
#include <utility>

namespace rozpack {

struct Failure {
    std::string message;
};

template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : error_(std::move(failure.message)) {}

    explicit operator bool() const { return value_.has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

// For steps that produce nothing but may fail: an empty message means success.
using Status = std::optional<Failure>;

} // namespace rozpack
