// The font every text of the game is drawn with, found through fontconfig (in the browser: the
// copy the page packs).
#pragma once
#include <filesystem>
#include <string>

namespace eng {

struct TextFont {
  static constexpr const char* kFamily = "DejaVu Sans";
  static constexpr const char* kPackage = "fonts-dejavu-core";  // the Debian package that installs it

  std::filesystem::path file;  // empty when the font is not installed
  std::string error;           // why `file` is empty, with what to install

  // Asks fontconfig for the family. A look-alike it would substitute does not count: the layout of
  // every text is measured in this font.
  [[nodiscard]] static TextFont find();
};

}  // namespace eng
