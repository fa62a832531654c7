// A sound asset (kind "clip"): PCM samples with a known length, read from a RIFF/WAVE file or
// synthesised from a small JSON recipe ({"synth": "tone"|"noise", "frequency", "seconds", "volume"},
// or a tune: {"synth": "melody", "tempo", "wave", "volume", "notes": "C4 E4 - .", "bass": "C3 - G2 -"}).
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"
#include "platform/data/Asset.h"
#include "platform/data/LoadError.h"

namespace eng {

// One note of a tune: a pitch (0: a rest) held from one beat for a number of beats.
struct SynthNote {
  double frequency = 0;  // Hz
  int beat = 0;
  int beats = 1;
};

enum class SynthWave { Sine, Triangle, Square };

// What a synthesised clip plays; its samples are made from this when first needed.
struct SynthRecipe {
  bool tone = true;        // a sine tone, else white noise (when there are no notes)
  double frequency = 440;  // Hz, tones only
  double volume = 0.5;     // peak, 0..1
  // A tune instead: a melody voice and a softer bass voice, one beat every 60 / tempo seconds.
  double tempo = 0;
  SynthWave wave = SynthWave::Triangle;
  std::vector<SynthNote> melody, bass;
};

struct AudioClip : Asset {
  static constexpr std::string_view kAssetKind = "clip";

  std::string name;                   // the last segment of the resource path ("Sounds/Ding" -> "Ding")
  int sample_rate = 44100;            // frames per second
  int channels = 1;                   // interleaved in the samples
  std::int64_t frames = 0;            // sample frames per channel
  std::filesystem::path file;         // the file it came from
  std::optional<SynthRecipe> recipe;  // set for a synthesised clip

  // Signed 16-bit PCM, converted from the source format. A synthesised clip renders its samples on
  // the first call (the headless mixer never asks, so loading costs nothing); safe from any thread.
  [[nodiscard]] const std::vector<std::int16_t>& samples() const;
  void set_samples(std::vector<std::int16_t> pcm) { samples_ = std::move(pcm); }

  // Length in seconds (frames / sample rate).
  [[nodiscard]] double length() const {
    return sample_rate > 0 ? static_cast<double>(frames) / static_cast<double>(sample_rate) : 0.0;
  }

 private:
  mutable std::vector<std::int16_t> samples_;
  mutable std::once_flag rendered_;
};

using AudioClipPtr = AssetPtr<AudioClip>;

// The readers below fill the place inside the file (`pointer`) and the `message` of the first
// problem found; `error.file` is the caller's, who knows the file by the name it reports.

// Parses a RIFF/WAVE file held in memory (PCM 8/16/24/32-bit integer or 32-bit float). On failure
// returns nullptr and says what is wrong ("no 'fmt ' chunk", "unsupported format 2").
std::shared_ptr<AudioClip> read_wav(const std::vector<std::uint8_t>& bytes, LoadError& error);

// Builds a clip from a synthesis recipe; nullptr (and `error` set) on failure.
std::shared_ptr<AudioClip> read_synth_recipe(const Value& json, LoadError& error);

// Loads a clip from a .wav file or a .json recipe; nullptr (and `error` set) on failure.
std::shared_ptr<AudioClip> load_clip_file(const std::filesystem::path& file, LoadError& error);

}  // namespace eng
