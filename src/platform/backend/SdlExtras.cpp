/*
 * Fills tables of function pointers, one per library, and hands out pointers to them that stay
 * valid while the program runs. In a browser build the tables hold the addresses of linked
 * functions; elsewhere each getter passes a library file and a list of symbol names to one shared
 * template, which looks them up at run time. Names meet table entries by position alone, so a list
 * and its struct must change together and keep the same order.
 */
#include "platform/backend/SdlExtras.h"

#include <cstring>
#include <type_traits>

namespace eng::sdl {
namespace {

#ifdef __EMSCRIPTEN__
// The browser build links these libraries into the program: nothing to open.
template <class Library>
const Library* linked(const Library& library, std::string&) {
  // The caller keeps only this address, so `library` must be a static, as it is in the getters
  // below.
  return &library;
}
#else
// Opens `file` once and resolves every entry of `Library` from `names`; nullptr when anything is missing.
template <class Library, std::size_t N>
const Library* opened(const char* file, const char* const (&names)[N], std::string& error) {
  // Catches a missing or extra name, but not two swapped ones: those would compile and call the
  // wrong function.
  static_assert(sizeof(Library) == N * sizeof(void*), "one name per entry");
  struct Loaded {
    Library library{};
    std::string error;
    bool ok = false;
  };
  // One result per `Library` type, not per `file`: a later call with another file would still get
  // the first one. A failure is kept too, so it is not tried again.
  static const Loaded loaded = [&] {
    Loaded l;
    void* object = SDL_LoadObject(file);
    if (!object) {
      l.error = std::string("cannot open ") + file + ": " + SDL_GetError();
      return l;
    }
    void* entries[N];
    for (std::size_t i = 0; i < N; ++i) {
      entries[i] = SDL_LoadFunction(object, names[i]);
      if (!entries[i]) {
        l.error = std::string(file) + " has no " + names[i];
        return l;  // the object stays open: unloading a half-used library gains nothing
      }
    }
    static_assert(std::is_trivially_copyable_v<Library>);
    // Copies by position: names[7], "Mix_PlayChannel", lands in the eighth member, PlayChannel. It
    // runs only once the loop has filled all N entries.
    std::memcpy(&l.library, entries, sizeof(entries));
    l.ok = true;
    return l;
  }();
  // Repeats the stored reason on each failed call; on success the caller's string is left as it
  // was.
  if (!loaded.ok) error = loaded.error;
  return loaded.ok ? &loaded.library : nullptr;
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
const MixerLibrary* mixer_library(std::string& error) {
  // PlayChannel goes through a lambda because some SDL_mixer releases define Mix_PlayChannel as a
  // macro, which has no address.
  static const MixerLibrary library{Mix_OpenAudio,
                                    Mix_QuerySpec,
                                    Mix_AllocateChannels,
                                    Mix_CloseAudio,
                                    Mix_QuickLoad_RAW,
                                    Mix_FreeChunk,
                                    Mix_GetChunk,
                                    [](int c, Mix_Chunk* k, int l) { return Mix_PlayChannel(c, k, l); },
                                    Mix_HaltChannel,
                                    Mix_Volume,
                                    Mix_Pause,
                                    Mix_Resume};
  return linked(library, error);
}
const ImageLibrary* image_library(std::string& error) {
  static const ImageLibrary library{IMG_LoadTexture, IMG_SavePNG, IMG_Load};
  return linked(library, error);
}
const FontLibrary* font_library(std::string& error) {
  static const FontLibrary library{TTF_Init,
                                   TTF_Quit,
                                   TTF_OpenFont,
                                   TTF_CloseFont,
                                   TTF_SetFontWrappedAlign,
                                   TTF_RenderUTF8_Blended,
                                   TTF_RenderUTF8_Blended_Wrapped};
  return linked(library, error);
}
#else
const MixerLibrary* mixer_library(std::string& error) {
  static constexpr const char* names[] = {"Mix_OpenAudio",  "Mix_QuerySpec",     "Mix_AllocateChannels",
                                          "Mix_CloseAudio", "Mix_QuickLoad_RAW", "Mix_FreeChunk",
                                          "Mix_GetChunk",   "Mix_PlayChannel",   "Mix_HaltChannel",
                                          "Mix_Volume",     "Mix_Pause",         "Mix_Resume"};
  return opened<MixerLibrary>("libSDL2_mixer-2.0.so.0", names, error);
}
const ImageLibrary* image_library(std::string& error) {
  static constexpr const char* names[] = {"IMG_LoadTexture", "IMG_SavePNG", "IMG_Load"};
  return opened<ImageLibrary>("libSDL2_image-2.0.so.0", names, error);
}
const FontLibrary* font_library(std::string& error) {
  static constexpr const char* names[] = {"TTF_Init",
                                          "TTF_Quit",
                                          "TTF_OpenFont",
                                          "TTF_CloseFont",
                                          "TTF_SetFontWrappedAlign",
                                          "TTF_RenderUTF8_Blended",
                                          "TTF_RenderUTF8_Blended_Wrapped"};
  // A library without TTF_SetFontWrappedAlign is refused whole, even for text that never wraps.
  return opened<FontLibrary>("libSDL2_ttf-2.0.so.0", names, error);
}
#endif

}  // namespace eng::sdl
