/*
 * Turns a WAV file or a JSON synthesis recipe into a clip of 16-bit samples. load_clip_file()
 * picks the reader by file extension. WAV data is checked and converted at once, whereas a recipe
 * is only validated and stored with its frame count; samples() renders it on first use. The
 * readers return null on failure and describe the fault in LoadError, with a JSON pointer to the
 * member where there is one.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>

#include "platform/data/Json.h"

namespace eng {

namespace {

// The constant false lets a bool function return the call directly; functions that return a clip
// follow it with a comma and nullptr.
bool wrong(LoadError& error, std::string pointer, std::string message) {
  error.pointer = std::move(pointer);
  error.message = std::move(message);
  return false;
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxChannels = 8;
constexpr int kSynthRate = 22050;
constexpr double kMaxSynthSeconds = 300.0;

// Builds the value from single bytes, so neither the host's byte order nor alignment matters: 0x44
// 0xAC gives 0xAC44, or 44100.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
bool tag_is(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }
std::string tag_text(const std::uint8_t* p) {
  std::string s;
  // Unprintable bytes become '?', which keeps the error message readable for arbitrary input.
  for (int i = 0; i < 4; ++i) s += (p[i] >= 32 && p[i] < 127) ? static_cast<char>(p[i]) : '?';
  return s;
}

// Reads one sample and scales it to 16 bits. Floats are clamped to -1 to 1 first, so 0.5 becomes
// 16384 and 1.7 becomes 32767. The caller must have checked the bit depth: the default case takes
// any other value for 32 bits.
std::int16_t to_int16(const std::uint8_t* p, int bits, bool is_float) {
  if (is_float) {
    float f;
    std::uint32_t raw = u32(p);
    std::memcpy(&f, &raw, sizeof f);
    // NaN passes through clamp, and lround has no defined result for it, so such samples become
    // silence.
    if (!std::isfinite(f)) f = 0;
    return static_cast<std::int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
  }
  switch (bits) {
    // 8-bit WAV samples are unsigned around 128: 0 gives -32768, 128 gives 0 and 255 gives 32512.
    case 8: return static_cast<std::int16_t>((static_cast<int>(p[0]) - 128) * 256);
    case 16: return static_cast<std::int16_t>(u16(p));
    // Keeps the upper two of the three bytes; the sign bit is in the last one, so the cast
    // restores negative values.
    case 24: return static_cast<std::int16_t>(u16(p + 1));
    default: return static_cast<std::int16_t>(u16(p + 2));  // 32-bit: the top half
  }
}

}  // namespace

// Walks all chunks first and checks them afterwards, so 'fmt ' and 'data' may come in either order
// and unknown chunks are passed over. Of repeated chunks the first counts.
std::shared_ptr<AudioClip> read_wav(const std::vector<std::uint8_t>& bytes, LoadError& error) {
  auto fail = [&](std::string message) { return wrong(error, "", std::move(message)), nullptr; };
  const std::uint8_t* b = bytes.data();
  const std::size_t n = bytes.size();
  if (n < 12) return fail("not a WAV file: only " + std::to_string(n) + " bytes");
  if (!tag_is(b, "RIFF")) return fail("not a WAV file: no RIFF header");
  if (!tag_is(b + 8, "WAVE")) return fail("not a WAV file: RIFF form is '" + tag_text(b + 8) + "', not 'WAVE'");

  const std::uint8_t* fmt = nullptr;
  std::uint32_t fmt_size = 0;
  const std::uint8_t* data = nullptr;
  std::uint32_t data_size = 0;
  std::size_t at = 12;
  // A chunk header takes 8 bytes; a shorter remainder at the end of the file is ignored.
  while (at + 8 <= n) {
    const std::uint8_t* chunk = b + at;
    const std::uint32_t size = u32(chunk + 4);
    // The loop condition guarantees at + 8 <= n, so this subtraction cannot wrap, and comparing
    // with the remainder avoids a sum that might overflow.
    if (size > n - at - 8)
      return fail("chunk '" + tag_text(chunk) + "' at byte " + std::to_string(at) + " runs past the end of the file (" +
                  std::to_string(size) + " bytes declared, " + std::to_string(n - at - 8) + " present)");
    if (tag_is(chunk, "fmt ") && !fmt) fmt = chunk + 8, fmt_size = size;
    if (tag_is(chunk, "data") && !data) data = chunk + 8, data_size = size;
    // A chunk of 5 bytes advances by 8 + 5 + 1 = 14.
    at += 8 + static_cast<std::size_t>(size) + (size & 1u);  // chunks are padded to even sizes
  }
  if (!fmt) return fail("no 'fmt ' chunk");
  if (fmt_size < 16) return fail("'fmt ' chunk is " + std::to_string(fmt_size) + " bytes, expected at least 16");
  if (!data) return fail("no 'data' chunk");

  std::uint16_t format = u16(fmt);
  const int channels = u16(fmt + 2);
  const std::uint32_t rate = u32(fmt + 4);
  const int block_align = u16(fmt + 12);
  const int bits = u16(fmt + 14);
  // The extensible format keeps its real code in the first two bytes of the sub-format at offset
  // 24, hence the minimum of 26 bytes.
  if (format == kFormatExtensible) {
    if (fmt_size < 26) return fail("extensible 'fmt ' chunk is too short for its sub-format");
    format = u16(fmt + 24);
  }
  if (format != kFormatPcm && format != kFormatFloat)
    return fail("unsupported sample format " + std::to_string(format) + " (only PCM and 32-bit float)");
  if (channels < 1 || channels > kMaxChannels)
    return fail("unsupported channel count " + std::to_string(channels) + " (1 to " + std::to_string(kMaxChannels) +
                ")");
  if (rate == 0 || rate > 384000) return fail("unsupported sample rate " + std::to_string(rate));
  const bool is_float = format == kFormatFloat;
  if (is_float ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return fail("unsupported " + std::to_string(bits) + "-bit " + (is_float ? "float" : "PCM") + " samples");
  // Stereo at 16 bits gives 2 * 2 = 4 bytes. The checks above keep this above 0, which the
  // remainder and the division below rely on.
  const int frame_bytes = channels * (bits / 8);
  if (block_align != frame_bytes)
    return fail("block align " + std::to_string(block_align) + " does not match " + std::to_string(channels) +
                " channel(s) of " + std::to_string(bits) + " bits");
  // With 4-byte frames, 1000 bytes make 250 frames and 1002 are refused. An empty chunk passes and
  // yields a clip of 0 frames.
  if (data_size % static_cast<std::uint32_t>(frame_bytes) != 0)
    return fail("'data' chunk of " + std::to_string(data_size) + " bytes is not a whole number of " +
                std::to_string(frame_bytes) + "-byte frames");

  auto clip = std::make_shared<AudioClip>();
  clip->sample_rate = static_cast<int>(rate);
  clip->channels = channels;
  clip->frames = data_size / static_cast<std::uint32_t>(frame_bytes);
  const std::size_t count = static_cast<std::size_t>(clip->frames) * static_cast<std::size_t>(channels);
  std::vector<std::int16_t> pcm(count);
  const int sample_bytes = bits / 8;
  // Channels are interleaved in the file and stay so in the clip, so one pass over all samples is
  // enough.
  for (std::size_t i = 0; i < count; ++i) pcm[i] = to_int16(data + i * sample_bytes, bits, is_float);
  clip->set_samples(std::move(pcm));
  return clip;
}

namespace {

double wave_at(SynthWave wave, double phase) {  // phase in cycles
  // Keeps only the fraction of the phase, so x stays within one cycle however long the note lasts.
  const double x = phase - std::floor(phase);
  switch (wave) {
    case SynthWave::Sine: return std::sin(2.0 * std::numbers::pi * x);
    // Rises from -1 at x = 0 to 1 at 0.5 and falls back, meeting itself at the cycle's end without
    // a jump.
    case SynthWave::Triangle: return x < 0.5 ? 4.0 * x - 1.0 : 3.0 - 4.0 * x;
    default: return x < 0.5 ? 0.6 : -0.6;  // a square, softened
  }
}

// Adds one voice of a tune: each note rises in 10 ms, settles to 70 % and fades over its last 40 ms,
// so that held and repeated notes are heard apart and nothing clicks.
void add_voice(std::vector<double>& mix, const std::vector<SynthNote>& notes, SynthWave wave, double gain,
               double beat_seconds, double rate) {
  for (const SynthNote& note : notes) {
    // Rests are stored with frequency 0; skipping them leaves their span silent.
    if (note.frequency <= 0) continue;
    // Beats become sample positions: at 0.5 s a beat and 22050 Hz, a note on beat 2 starts at
    // sample 22050 and lasts 11025 samples per beat.
    const auto first = static_cast<std::int64_t>(std::llround(note.beat * beat_seconds * rate));
    const auto count = static_cast<std::int64_t>(std::llround(note.beats * beat_seconds * rate));
    // A note shorter than 80 ms fades over its second half instead of the full 40 ms.
    const double attack = 0.01 * rate, release = std::min(0.04 * rate, count / 2.0);
    // Rounding start and length separately can put a note's end past the buffer, so the mix size
    // also bounds the loop.
    for (std::int64_t i = 0; i < count && first + i < static_cast<std::int64_t>(mix.size()); ++i) {
      const auto t = static_cast<double>(i);
      // After the attack the level falls by 0.3 over 0.15 s, reaching its floor of 0.7 about 0.16
      // s into the note.
      double env = t < attack ? t / attack : std::max(0.7, 1.0 - 0.3 * (t - attack) / (0.15 * rate));
      // Taking the smaller value lets the release ramp take over from whatever level the note has
      // reached.
      env = std::min(env, (static_cast<double>(count) - t) / std::max(1.0, release));
      // The phase counts from the note's own start, and samples are added, so the voices sound
      // together.
      mix[static_cast<std::size_t>(first + i)] += gain * env * wave_at(wave, note.frequency * t / rate);
    }
  }
}

std::vector<std::int16_t> render_tune(const SynthRecipe& recipe, std::int64_t frames, double rate) {
  std::vector<double> mix(static_cast<std::size_t>(frames), 0.0);
  const double beat_seconds = 60.0 / recipe.tempo;
  add_voice(mix, recipe.melody, recipe.wave, recipe.volume, beat_seconds, rate);
  add_voice(mix, recipe.bass, SynthWave::Sine, recipe.volume * 0.8, beat_seconds, rate);
  std::vector<std::int16_t> pcm(mix.size());
  // Clamped only after both voices are summed: at volume 1 a sine melody and the bass could peak
  // at 1.8, while the default of 0.3 stays within 0.54.
  for (std::size_t i = 0; i < mix.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i], -1.0, 1.0) * 32767.0));
  return pcm;
}

std::vector<std::int16_t> render(const SynthRecipe& recipe, std::int64_t frames, double rate) {
  // A tempo above 0 marks a tune; read_tune() accepts only 20 to 400.
  if (recipe.tempo > 0) return render_tune(recipe, frames, rate);
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(frames));
  // Short fades at both ends keep the clip from clicking.
  const double fade = std::min(0.005 * rate, static_cast<double>(frames) / 2.0);
  std::uint32_t noise = 0x2545F491u;  // fixed seed: the same recipe always gives the same samples
  for (std::int64_t i = 0; i < frames; ++i) {
    double s;
    if (recipe.tone) {
      // The phase is computed from the sample index rather than summed step by step, so rounding
      // errors do not pile up.
      s = std::sin(2.0 * std::numbers::pi * recipe.frequency * static_cast<double>(i) / rate);
    } else {
      // An xorshift step. It never reaches 0 from a nonzero seed, so the sequence cannot get
      // stuck.
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      // Maps the 32-bit range onto -1 to 1: the largest value, 4294967295, gives exactly 1.
      s = static_cast<double>(noise) / 2147483647.5 - 1.0;
    }
    double envelope = 1.0;
    const auto from_end = static_cast<double>(frames - 1 - i);
    // Both the first and the last sample get an envelope of 0.
    if (fade > 0) envelope = std::min({1.0, static_cast<double>(i) / fade, from_end / fade});
    pcm[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(std::lround(std::clamp(s * recipe.volume * envelope, -1.0, 1.0) * 32767.0));
  }
  return pcm;
}

}  // namespace

// Concurrent first callers wait for one rendering and then share its buffer. Since that happens
// only once, frames, sample_rate and recipe must be final before the first call. The returned
// reference lives as long as the clip.
const std::vector<std::int16_t>& AudioClip::samples() const {
  std::call_once(rendered_, [this] {
    if (recipe && samples_.empty()) samples_ = render(*recipe, frames, sample_rate);
  });
  return samples_;
}

namespace {

// "C4", "F#3", "Bb2" -> Hz; nullopt when the text is no note.
std::optional<double> note_frequency(std::string_view text) {
  // Semitones above C, since octave numbers change at C and not at A.
  static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') return std::nullopt;
  int semitone = kSemitone[text[0] - 'A'];
  std::size_t at = 1;
  if (text[at] == '#') ++semitone, ++at;
  else if (text[at] == 'b') --semitone, ++at;
  // Exactly one octave digit must be left, so "C#" and "C10" are refused.
  if (at + 1 != text.size() || text[at] < '0' || text[at] > '8') return std::nullopt;
  // A4 gives 12 * 5 + 9 = 69 and so 440 Hz; C4 gives 60, about 261.6 Hz. Cb4 becomes 59, the same
  // pitch as B3.
  const int midi = 12 * (text[at] - '0' + 1) + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A voice written one token a beat: a note, "-" to hold the one before, "." for a beat of rest.
bool read_voice(const Value& json, std::string_view key, std::vector<SynthNote>& notes, int& beats, LoadError& error) {
  const Value* v = json.find(key);
  // A missing voice is fine here; read_tune() itself insists on "notes".
  if (!v) return true;
  if (!v->is_string()) return wrong(error, "/" + std::string(key), "expected a text of notes");
  std::istringstream in(v->as_string());
  int beat = 0;
  // Each token takes one beat. "C4 - . E4" gives C4 on beat 0 for two beats, a rest on 2, E4 on 3,
  // and a length of 4.
  for (std::string token; in >> token; ++beat) {
    if (token == "-") {
      if (notes.empty()) return wrong(error, "/" + std::string(key), "'-' holds a note, but no note comes before it");
      // A rest is an entry too, so '-' after '.' lengthens the rest.
      ++notes.back().beats;
    } else if (token == ".") {
      notes.push_back({0, beat, 1});
    } else if (auto f = note_frequency(token)) {
      notes.push_back({*f, beat, 1});
    } else {
      return wrong(
          error, "/" + std::string(key),
          "beat " + std::to_string(beat + 1) + ": '" + token + "' is not a note (C4, F#3, Bb2; '-' holds, '.' rests)");
    }
  }
  // The longer voice sets the tune's length; the shorter one ends in silence.
  beats = std::max(beats, beat);
  return true;
}

std::shared_ptr<AudioClip> read_tune(const Value& json, LoadError& error) {
  static constexpr std::string_view known[] = {"synth", "tempo", "wave", "volume", "notes", "bass", "sampleRate"};
  // Unknown members are refused, so a misspelled name is reported instead of silently leaving a
  // default in place.
  for (const auto& [key, value] : json.as_object())
    if (std::find(std::begin(known), std::end(known), key) == std::end(known))
      return wrong(error, "/" + json_pointer_token(key),
                   "unknown member (expected synth, tempo, wave, volume, notes, bass, sampleRate)"),
             nullptr;
  SynthRecipe recipe;
  recipe.volume = 0.3;
  double rate = kSynthRate;
  const Value* tempo = json.find("tempo");
  // The negated range test also refuses NaN, for which both comparisons are false.
  if (!tempo || !tempo->is_number() || !(tempo->as_double() >= 20 && tempo->as_double() <= 400))
    return wrong(error, "/tempo", "expected beats per minute, 20 to 400"), nullptr;
  recipe.tempo = tempo->as_double();
  if (const Value* v = json.find("volume")) {
    if (!v->is_number() || !(v->as_double() >= 0 && v->as_double() <= 1))
      return wrong(error, "/volume", "expected 0 to 1"), nullptr;
    recipe.volume = v->as_double();
  }
  if (const Value* v = json.find("sampleRate")) {
    if (!v->is_number() || !(v->as_double() >= 8000 && v->as_double() <= 96000))
      return wrong(error, "/sampleRate", "expected 8000 to 96000"), nullptr;
    rate = v->as_double();
  }
  if (const Value* v = json.find("wave")) {
    // A value that is not text becomes an empty name and ends in the error below.
    const std::string name = v->is_string() ? v->as_string() : "";
    if (name == "sine") recipe.wave = SynthWave::Sine;
    else if (name == "triangle") recipe.wave = SynthWave::Triangle;
    else if (name == "square") recipe.wave = SynthWave::Square;
    else return wrong(error, "/wave", "expected \"sine\", \"triangle\" or \"square\""), nullptr;
  }
  if (!json.find("notes")) return wrong(error, "/notes", "missing"), nullptr;
  int beats = 0;
  if (!read_voice(json, "notes", recipe.melody, beats, error) || !read_voice(json, "bass", recipe.bass, beats, error))
    return nullptr;
  if (beats == 0) return wrong(error, "/notes", "no beats"), nullptr;
  // 64 beats at tempo 120 last 32 s, which is 705600 frames at 22050 Hz.
  const double seconds = beats * 60.0 / recipe.tempo;
  if (seconds > kMaxSynthSeconds) return wrong(error, "/notes", "the tune is longer than 300 seconds"), nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->sample_rate = static_cast<int>(rate);
  clip->channels = 1;
  clip->frames = std::max<std::int64_t>(1, std::llround(seconds * rate));
  clip->recipe = std::move(recipe);
  return clip;
}

}  // namespace

std::shared_ptr<AudioClip> read_synth_recipe(const Value& json, LoadError& error) {
  if (!json.is_object())
    return wrong(error, "", "expected a synthesis recipe object, found " + std::string(json.type_name())), nullptr;
  // Melodies branch off before the member check, because they allow a different set of members.
  if (const Value* synth = json.find("synth"); synth && synth->is_string() && synth->as_string() == "melody")
    return read_tune(json, error);
  static constexpr std::string_view known[] = {"synth", "frequency", "seconds", "volume", "sampleRate"};
  for (const auto& [key, value] : json.as_object())
    if (std::find(std::begin(known), std::end(known), key) == std::end(known))
      return wrong(error, "/" + json_pointer_token(key),
                   "unknown member (expected synth, frequency, seconds, volume, sampleRate)"),
             nullptr;
  // Reads an optional number: a missing member takes the fallback without a range check, while a
  // wrong type or range fills the error and returns false.
  auto number = [&](std::string_view key, double fallback, double low, double high, double& out) {
    const Value* v = json.find(key);
    if (!v) return out = fallback, true;
    if (!v->is_number())
      return wrong(error, "/" + std::string(key), "expected a number, found " + std::string(v->type_name()));
    out = v->as_double();
    if (!(out >= low && out <= high)) {
      std::ostringstream s;
      s << out << " is outside " << low << " to " << high;
      return wrong(error, "/" + std::string(key), s.str());
    }
    return true;
  };

  const Value* synth = json.find("synth");
  if (!synth) return wrong(error, "/synth", "missing (\"tone\", \"noise\" or \"melody\")"), nullptr;
  if (!synth->is_string() || (synth->as_string() != "tone" && synth->as_string() != "noise"))
    return wrong(error, "/synth", "expected \"tone\", \"noise\" or \"melody\""), nullptr;
  const bool tone = synth->as_string() == "tone";
  double seconds = 0, volume = 0, rate = 0, frequency = 0;
  if (!json.find("seconds")) return wrong(error, "/seconds", "missing"), nullptr;
  if (!number("seconds", 0, 0.001, kMaxSynthSeconds, seconds)) return nullptr;
  if (!number("volume", 0.5, 0.0, 1.0, volume)) return nullptr;
  if (!number("sampleRate", kSynthRate, 8000, 96000, rate)) return nullptr;
  // Must follow the sample rate, whose half is the upper limit: at 8000 Hz no tone above 4000 Hz
  // is accepted.
  if (!number("frequency", 440, 1, rate / 2, frequency)) return nullptr;
  // For noise the fallback of 440 has passed above unused; only a frequency actually written in
  // the recipe is refused.
  if (!tone && json.find("frequency")) return wrong(error, "/frequency", "a noise recipe has no frequency"), nullptr;

  auto clip = std::make_shared<AudioClip>();
  clip->sample_rate = static_cast<int>(rate);
  clip->channels = 1;
  clip->frames = std::max<std::int64_t>(1, std::llround(seconds * rate));
  SynthRecipe recipe;
  recipe.tone = tone;
  recipe.frequency = frequency;
  recipe.volume = volume;
  clip->recipe = std::move(recipe);
  return clip;
}

std::shared_ptr<AudioClip> load_clip_file(const std::filesystem::path& file, LoadError& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return wrong(error, "", "cannot open the file"), nullptr;
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::shared_ptr<AudioClip> clip;
  // The match is exact, so any other extension, even ".JSON", is read as WAV.
  if (file.extension() == ".json") {
    JsonError json_error;
    auto json = parse_json(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &json_error);
    if (!json) return wrong(error, "", "invalid JSON: " + json_error.message), nullptr;
    clip = read_synth_recipe(*json, error);
  } else {
    clip = read_wav(bytes, error);
  }
  if (clip) clip->file = file;
  return clip;
}

}  // namespace eng
