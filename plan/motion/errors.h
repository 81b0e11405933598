// Error values of the CAM core, handed around as shared pointers, not thrown.
#pragma once

#include <string>

namespace qvd {

class ErrorBase {
 public:
  virtual ~ErrorBase() = default;
  // Lives as long as the error.
  virtual const char* message() const = 0;
};

class GenericError : public ErrorBase {
 public:
  explicit GenericError(std::string text) : text_(std::move(text)) {}
  const char* message() const override { return text_.c_str(); }

 private:
  std::string text_;
};

// An inner error with what was being done: "context:\n" then the inner
// message with every line indented by two blanks.
class ContextualError : public ErrorBase {
 public:
  ContextualError(const std::string& context, const ErrorBase& inner);
  const char* message() const override { return text_.c_str(); }

 private:
  std::string text_;
};

}  // namespace qvd
