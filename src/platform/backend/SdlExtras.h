// SDL's sound, image and font libraries, opened the first time the window needs them. A headless
// run never does, so it does not load them nor the thirty-odd libraries they bring (codecs, font
// shaping): a faster start. Each getter returns nullptr, with why in `error`, when its library
// cannot be opened.
#pragma once
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <string>

namespace eng::sdl {

struct MixerLibrary {
  int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunksize);
  int (*QuerySpec)(int* frequency, Uint16* format, int* channels);
  int (*AllocateChannels)(int count);
  void (*CloseAudio)();
  Mix_Chunk* (*QuickLoad_RAW)(Uint8* mem, Uint32 len);
  void (*FreeChunk)(Mix_Chunk* chunk);
  Mix_Chunk* (*GetChunk)(int channel);
  int (*PlayChannel)(int channel, Mix_Chunk* chunk, int loops);
  int (*HaltChannel)(int channel);
  int (*Volume)(int channel, int volume);
  void (*Pause)(int channel);
  void (*Resume)(int channel);
};

struct ImageLibrary {
  SDL_Texture* (*LoadTexture)(SDL_Renderer* renderer, const char* file);
  int (*SavePNG)(SDL_Surface* surface, const char* file);
};

struct FontLibrary {
  int (*Init)();
  void (*Quit)();
  TTF_Font* (*OpenFont)(const char* file, int point_size);
  void (*CloseFont)(TTF_Font* font);
  void (*SetFontWrappedAlign)(TTF_Font* font, int align);
  SDL_Surface* (*RenderUTF8_Blended)(TTF_Font* font, const char* text, SDL_Color fg);
  SDL_Surface* (*RenderUTF8_Blended_Wrapped)(TTF_Font* font, const char* text, SDL_Color fg, Uint32 wrap_length);
};

const MixerLibrary* mixer_library(std::string& error);
const ImageLibrary* image_library(std::string& error);
const FontLibrary* font_library(std::string& error);

}  // namespace eng::sdl
