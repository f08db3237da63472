#pragma once
// What an operation that can fail returns, in every layer above the system seam's own interfaces: whether it
// worked and, when not, what kind of failure and why, in words a player or an author can act on.
#include <string>
#include <utility>

namespace velmora {

class [[nodiscard]] Status {
 public:
  enum class Code {
    Ok,
    Missing,  // not there
    Refused,  // there, but not something this may read or write (malformed, too large, not a regular file)
    Failed,   // the system could not do it (no room, no right, a device error)
  };

  Status() = default;  // worked
  static Status Missing(std::string why) { return {Code::Missing, std::move(why)}; }
  static Status Refused(std::string why) { return {Code::Refused, std::move(why)}; }
  static Status Failed(std::string why) { return {Code::Failed, std::move(why)}; }

  bool Ok() const { return code_ == Code::Ok; }
  explicit operator bool() const { return Ok(); }
  Code code() const { return code_; }
  // Empty when it worked.
  const std::string& Why() const { return why_; }

 private:
  Status(Code code, std::string why) : code_(code), why_(std::move(why)) {}
  Code code_ = Code::Ok;
  std::string why_;
};

}  // namespace velmora
