// A problem found in authored data, with its place: the file, the JSON pointer into it, and what is wrong.
#pragma once
#include <string>

namespace eng {

struct LoadError {
  std::string file;
  std::string pointer;  // "" is the whole document
  std::string message;

  // "file: /pointer: message", the form validate prints and the trace's "where" / "message" split.
  [[nodiscard]] std::string where() const { return file + ": " + (pointer.empty() ? std::string("/") : pointer); }
  [[nodiscard]] std::string line() const { return where() + ": " + message; }
  friend bool operator==(const LoadError&, const LoadError&) = default;
};

}  // namespace eng
