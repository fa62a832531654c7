// The stored JSON form of the saved records: one member per field, in field order, each a decimal
// integer, no whitespace. Reading is forgiving so that a damaged text never costs progress.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "game/state/LevelData.h"
#include "game/state/UserData.h"

namespace Quorvel::Dravik {

// What reading a stored record found wrong; empty problems means the text was sound.
struct RecordReadReport {
  std::vector<std::string> problems;  // "/LastWin: expected an integer, found string"
  [[nodiscard]] bool sound() const { return problems.empty(); }
};

[[nodiscard]] std::string ToJson(const UserData& data);
[[nodiscard]] std::string ToJson(const LevelData& data);

// Reads a stored text into `out` member by member. Members that are missing (an older version
// wrote the record) keep the value `out` already has and are not a problem; members of the wrong
// type keep it too but are reported; unknown members are ignored (a later version may add some).
// A text that is not valid JSON (a truncated write) still yields every complete "name":integer
// pair it holds.
RecordReadReport ReadRecord(std::string_view text, UserData& out);
RecordReadReport ReadRecord(std::string_view text, LevelData& out);

}  // namespace Quorvel::Dravik
