/*
 * Finds the one font file to draw text with and reports the result as a value instead of throwing
 * for a font that is not there. Each build compiles its own find(): the browser one tests a fixed
 * path, the desktop one asks fontconfig and then checks the answer. In both, a returned TextFont
 * has either `file` or `error` filled, so a caller can test `file` alone.
 */
#include "platform/backend/TextFont.h"

#include <system_error>

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#include <strings.h>
#endif

namespace eng {

#ifdef __EMSCRIPTEN__
// A page has no fontconfig: it packs the font at the path the desktop package installs it to
// (cmake/Web.cmake preloads it there).
TextFont TextFont::find() {
  TextFont found;
  const std::filesystem::path path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) found.file = path;
  else found.error = std::string(kFamily) + " is not packed with the page";
  return found;
}
#else
TextFont TextFont::find() {
  TextFont found;
  const std::string missing = std::string(kFamily) + " is not installed (install " + kPackage + ")";
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) {
    found.error = "fontconfig cannot be read, so " + std::string(kFamily) + " cannot be found";
    return found;
  }
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
  FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>("Book"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // FcFontMatch expects a pattern that has had both the configuration's substitutions and the
  // defaults applied.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  // Set ahead of the tests below, so that a failure in any of them needs no branch; only a full
  // success clears it.
  found.error = missing;
  if (match) {
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        strcasecmp(reinterpret_cast<const char*>(family), kFamily) == 0) {
      std::error_code ec;
      // The string belongs to `match`, so it is copied into a path before FcPatternDestroy.
      const std::filesystem::path path(reinterpret_cast<const char*>(file));
      if (std::filesystem::is_regular_file(path, ec)) {
        found.file = path;
        found.error.clear();
      }
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}

#endif

}  // namespace eng
