// A problem found in authored data, with its place: the file, where in it, and what is wrong.
// Built once where the fault is found; the trace, validate and standard error all print it as it is.
#pragma once
#include <optional>
#include <string>
#include <utility>

namespace eng {

struct LoadError {
  std::string file;
  std::string pointer;  // JSON pointer into the file; "" is the whole document
  std::string message;
  // A text read by lines (a script) has a line as its place instead of a pointer; 0 is the file
  // as a whole (it could not be read). Unset for JSON files.
  std::optional<int> text_line{};

  // The place of a line-read text: `file`, or "file:line".
  static LoadError at_line(std::string file, int line, std::string message) {
    return LoadError{std::move(file), {}, std::move(message), line};
  }

  // "file: /pointer" (or "file:line"), the trace's "where".
  [[nodiscard]] std::string where() const {
    if (text_line) return *text_line > 0 ? file + ":" + std::to_string(*text_line) : file;
    return file + ": " + (pointer.empty() ? std::string("/") : pointer);
  }
  // "file: /pointer: message", the form validate prints.
  [[nodiscard]] std::string line() const { return where() + ": " + message; }
  // "/pointer: message", where the file goes without saying (a script step that sets values).
  [[nodiscard]] std::string pointer_and_message() const {
    return (pointer.empty() ? std::string("/") : pointer) + ": " + message;
  }
  friend bool operator==(const LoadError&, const LoadError&) = default;
};

}  // namespace eng
