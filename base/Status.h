// How an operation that is not one of the drive's or the window's 1/0 calls reports failure:
// a Status that is either fine or carries one line the operator or maintainer can act on
// (which file, which parameter, what the system said).
#pragma once

#include <string>
#include <utility>

namespace windrel {

class [[nodiscard]] Status {
 public:
  Status() = default;  // success
  static Status Ok() { return Status(); }
  static Status Failure(std::string reason) {
    Status status;
    status.failed_ = true;
    status.reason_ = reason.empty() ? std::string("failed") : std::move(reason);
    return status;
  }

  bool IsOk() const { return !failed_; }
  explicit operator bool() const { return !failed_; }
  // Empty on success.
  const std::string& Reason() const { return reason_; }

  // The same failure with what was being done in front: "saving settings: <reason>".
  Status Context(const std::string& doing) const {
    return failed_ ? Failure(doing + ": " + reason_) : *this;
  }

 private:
  bool failed_ = false;
  std::string reason_;
};

}  // namespace windrel
