/*
 * Tests audio from raw bytes to timed playback. WAV bytes and synthesis recipes are parsed into
 * clips directly, then loaded by path through a resource store that has the audio types
 * registered, where failures are collected in a report instead of being thrown. The playback tests
 * give silent clips of exact length to a source and step its world frame by frame at 60 frames a
 * second, so each end of playback falls on a known frame. The last tests put another mixer into a
 * world and build a source from authored JSON.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/RegisterAudio.h"
#include "platform/core/World.h"
#include "platform/data/Json.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"

namespace {

namespace fs = std::filesystem;
// The base directory is a macro supplied by the build, so the tests don't depend on the working
// directory.
const fs::path kContent = fs::path(DRAVIK_FIXTURE_DIR) / "audio" / "content";

// A silent clip of exactly `seconds` (1000 frames a second).
eng::AudioClipPtr ClipOf(double seconds, std::string name = "Test") {
  auto clip = std::make_shared<eng::AudioClip>();
  clip->name = std::move(name);
  clip->sample_rate = 1000;
  // The cast drops any fraction of a frame; 0.5 s gives exactly 500 frames.
  clip->frames = static_cast<std::int64_t>(seconds * 1000);
  clip->set_samples(std::vector<std::int16_t>(static_cast<std::size_t>(clip->frames), 0));
  return clip;
}

// --- WAV bytes for the parser cases ---
void Put16(std::vector<std::uint8_t>& b, unsigned v) {
  // WAV numbers are little-endian, so the low byte goes first.
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
// Writes the low half before the high half, which keeps all four bytes in little-endian order.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Copies exactly four characters and no terminator, so a tag must have at least four; "fmt " needs
// its trailing space.
void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// The defaults describe a valid file: 160 bytes of 16-bit mono at 8 kHz, which is 80 frames. A
// test changes just the fields it is about. Where -1 means "work it out", 0 stays usable as a
// deliberately wrong value.
struct WavLayout {
  unsigned format = 1, channels = 1, rate = 8000, bits = 16;
  int block_align = -1;            // -1: the right one
  std::uint32_t data_bytes = 160;  // bytes of sample data written
  int declared_data = -1;          // -1: data_bytes
  bool with_fmt = true, with_data = true;
  const char* form = "WAVE";
};

// Builds everything after the RIFF size first, because that size must be written ahead of it. With
// both chunks present, the format chunk starts at byte 12, the data chunk at byte 36, its size at
// byte 40 and the samples at byte 44. Tests that patch bytes or expect an offset in a message rely
// on this order.
std::vector<std::uint8_t> MakeWav(const WavLayout& s) {
  std::vector<std::uint8_t> body;
  PutTag(body, s.form);
  if (s.with_fmt) {
    PutTag(body, "fmt ");
    Put32(body, 16);
    Put16(body, s.format);
    Put16(body, s.channels);
    Put32(body, s.rate);
    // Bytes per second: 8000 x 1 x 16 / 8 is 16000 for the defaults. Dividing last keeps the
    // result whole for odd bit counts too.
    Put32(body, s.rate * s.channels * s.bits / 8);
    Put16(body, s.block_align >= 0 ? static_cast<unsigned>(s.block_align) : s.channels * s.bits / 8);
    Put16(body, s.bits);
  }
  if (s.with_data) {
    PutTag(body, "data");
    // The declared size may differ from the bytes really written, which is how a truncated file is
    // made.
    Put32(body, s.declared_data >= 0 ? static_cast<std::uint32_t>(s.declared_data) : s.data_bytes);
    body.resize(body.size() + s.data_bytes, 0);
  }
  std::vector<std::uint8_t> out;
  PutTag(out, "RIFF");
  // The size covers the form tag and the chunks but not the eight bytes of tag and size before
  // them: 4 + 24 + 8 + 160 is 196 for the defaults.
  Put32(out, static_cast<std::uint32_t>(body.size()));
  for (std::uint8_t byte : body) out.push_back(byte);
  return out;
}

TEST(WavTest, ReadsPcmFormatsAndLength) {
  struct Case {
    unsigned format, channels, bits;
    std::uint32_t bytes;
    std::int64_t frames;
  };
  // Frames are the data bytes divided by channels times bytes per sample: 1200 bytes of 24-bit
  // mono are 1200 / 3 = 400 frames, and 800 bytes of 32-bit stereo are 800 / 8 = 100. The last row
  // has format 3, which is floating point.
  const Case cases[] = {
      {1, 1, 16, 16000, 8000},  // one second
      {1, 2, 8, 4000, 2000},   {1, 1, 24, 1200, 400}, {1, 2, 32, 800, 100}, {3, 1, 32, 400, 100},
  };
  for (const Case& c : cases) {
    WavLayout layout;
    layout.format = c.format;
    layout.channels = c.channels;
    layout.bits = c.bits;
    layout.data_bytes = c.bytes;
    eng::LoadError error;
    auto clip = eng::read_wav(MakeWav(layout), error);
    // The clip is used below, so a failed parse must end the test here with the parser's own
    // message.
    ASSERT_TRUE(clip) << c.bits << "-bit: " << error.message;
    EXPECT_EQ(clip->frames, c.frames);
    EXPECT_EQ(clip->channels, static_cast<int>(c.channels));
    // Samples of the channels are stored together, so 2000 stereo frames hold 4000 samples.
    EXPECT_EQ(clip->samples().size(), static_cast<std::size_t>(c.frames) * c.channels);
    EXPECT_DOUBLE_EQ(clip->length(), static_cast<double>(c.frames) / 8000.0);
  }
}

TEST(WavTest, ConvertsSamplesToSigned16Bit) {
  WavLayout layout;
  layout.bits = 8;
  // The file starts without samples; the test appends its own and corrects the sizes by hand.
  layout.data_bytes = 0;
  auto bytes = MakeWav(layout);
  // Two 8-bit samples: silence (128) and the top value.
  bytes.push_back(128);
  bytes.push_back(255);
  bytes[40] = 2;  // the data chunk's size
  // The RIFF size grows by the same two bytes, from 36 to 38. Both sizes fit in their low byte, so
  // the other three stay zero.
  bytes[4] = static_cast<std::uint8_t>(bytes[4] + 2);
  eng::LoadError error;
  auto clip = eng::read_wav(bytes, error);
  ASSERT_TRUE(clip) << error.message;
  ASSERT_EQ(clip->samples().size(), 2u);
  EXPECT_EQ(clip->samples()[0], 0);
  // 8-bit WAV samples are unsigned around 128, so 255 is 127 above silence and is scaled by 256 to
  // 32512.
  EXPECT_EQ(clip->samples()[1], 127 * 256);
}

TEST(WavTest, BadHeadersSayWhatIsWrong) {
  struct Case {
    const char* name;
    WavLayout layout;
    const char* message;
  };
  // Starts from a valid layout and applies one change, so each case has a single reason to fail.
  auto with = [](auto change) {
    WavLayout s;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"not WAVE", with([](WavLayout& s) { s.form = "AVI "; }), "RIFF form is 'AVI ', not 'WAVE'"},
      {"no fmt", with([](WavLayout& s) { s.with_fmt = false; }), "no 'fmt ' chunk"},
      {"no data", with([](WavLayout& s) { s.with_data = false; }), "no 'data' chunk"},
      {"compressed", with([](WavLayout& s) { s.format = 2; }), "unsupported sample format 2"},
      {"no channels", with([](WavLayout& s) { s.channels = 0; }), "unsupported channel count 0"},
      {"zero rate", with([](WavLayout& s) { s.rate = 0; }), "unsupported sample rate 0"},
      {"12-bit", with([](WavLayout& s) { s.bits = 12; }), "unsupported 12-bit PCM samples"},
      {"64-bit float", with([](WavLayout& s) {
         // Floating-point samples are accepted at 32 bits, as the reading test shows, but not at
         // 64.
         s.format = 3;
         s.bits = 64;
       }),
       "unsupported 64-bit float samples"},
      {"block align", with([](WavLayout& s) { s.block_align = 3; }), "block align 3 does not match"},
      {"half frame", with([](WavLayout& s) { s.data_bytes = 161; }), "is not a whole number of 2-byte frames"},
      {"truncated", with([](WavLayout& s) { s.declared_data = 1000; }), "chunk 'data' at byte 36 runs past the end"},
  };
  for (const Case& c : cases) {
    eng::LoadError error;
    EXPECT_FALSE(eng::read_wav(MakeWav(c.layout), error)) << c.name;
    // Looks for the text anywhere in the message, because several expected texts are only its
    // distinctive part.
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.name << ": " << error.message;
  }
  eng::LoadError error;
  std::vector<std::uint8_t> four;
  // Even a correct tag is not enough when the rest of the header is missing.
  PutTag(four, "RIFF");
  EXPECT_FALSE(eng::read_wav(four, error));
  EXPECT_EQ(error.message, "not a WAV file: only 4 bytes");
  // 64 bytes are long enough to pass the length check, so this input reaches the check of the RIFF
  // tag.
  EXPECT_FALSE(eng::read_wav(std::vector<std::uint8_t>(64, 'x'), error));
  EXPECT_EQ(error.message, "not a WAV file: no RIFF header");
}

TEST(SynthTest, RecipesBuildClipsOfTheirLength) {
  eng::LoadError error;
  auto tone =
      eng::read_synth_recipe(*eng::parse_json(R"({"synth":"tone","frequency":440,"seconds":0.5,"volume":0.5})"), error);
  ASSERT_TRUE(tone) << error.message;
  EXPECT_DOUBLE_EQ(tone->length(), 0.5);
  EXPECT_EQ(tone->samples().size(), static_cast<std::size_t>(tone->frames));  // rendered when first asked for
  std::int16_t peak = 0;
  // Only the highest positive sample is kept. At volume 0.5 it should be about half of 32767, with
  // room for samples that miss the exact top of the wave.
  for (auto s : tone->samples()) peak = std::max<std::int16_t>(peak, s);
  EXPECT_NEAR(peak, 16383, 50);           // the volume scales the wave
  EXPECT_EQ(tone->samples().front(), 0);  // faded in: no click

  // Parses the same recipe twice into separate clips, so equal samples mean the noise is generated
  // repeatably.
  auto a = eng::read_synth_recipe(*eng::parse_json(R"({"synth":"noise","seconds":0.1})"), error);
  auto b = eng::read_synth_recipe(*eng::parse_json(R"({"synth":"noise","seconds":0.1})"), error);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->samples(), b->samples());  // the same content always sounds the same
}

// A tune is one token a beat: its length follows from the tempo and the longer voice, a held note
// sounds on, a rest is silent.
TEST(SynthTest, TunesLastTheirBeats) {
  eng::LoadError error;
  // At tempo 120 a beat lasts 0.5 s. The melody has four tokens and ends at 2 s, while the bass
  // has six and ends at 3 s.
  auto tune = eng::read_synth_recipe(
      *eng::parse_json(R"({"synth":"melody","tempo":120,"volume":0.5,"notes":"A4 - . E5","bass":"A2 - - - E3 -"})"),
      error);
  ASSERT_TRUE(tune) << error.message;
  EXPECT_DOUBLE_EQ(tune->length(), 3.0);  // six beats of the bass at 0.5 s
  const auto& pcm = tune->samples();
  // One sample per frame means one channel, so the helper below can turn a time straight into an
  // index.
  ASSERT_EQ(pcm.size(), static_cast<std::size_t>(tune->frames));
  // Returns the largest distance from zero between two times, the end excluded. Samples are
  // widened to int before abs, so -32768 has a positive counterpart.
  auto loudest = [&](double from, double to) {
    int peak = 0;
    for (auto i = static_cast<std::size_t>(from * tune->sample_rate);
         i < static_cast<std::size_t>(to * tune->sample_rate); ++i)
      peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
    return peak;
  };
  EXPECT_GT(loudest(0.6, 0.9), 8000);  // A4 held through its second beat (with the bass)
  // E3 is the bass's fifth token, so it begins at 2.0 s and is held to 3.0 s, when the melody has
  // already ended.
  EXPECT_GT(loudest(2.1, 2.9), 1000);  // the bass's E3 outlasts the melody
  auto silent = eng::read_synth_recipe(*eng::parse_json(R"({"synth":"melody","tempo":60,"notes":". . A4"})"), error);
  ASSERT_TRUE(silent) << error.message;
  // At tempo 60 the note after two rests begins at 2 s. Stopping at 1.9 s keeps the search clear
  // of it.
  int start = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(1.9 * silent->sample_rate); ++i)
    start = std::max(start, std::abs(static_cast<int>(silent->samples()[i])));
  EXPECT_EQ(start, 0) << "two beats of rest";
}

// Each message begins with the path of the member at fault, so the author of a recipe can find it.
// Beats are counted from 1, which makes H4 in "C4 H4" beat 2.
TEST(SynthTest, BadRecipesNameTheMember) {
  const std::pair<const char*, const char*> cases[] = {
      {R"([1])", "/: expected a synthesis recipe object, found array"},
      {R"({"seconds":1})", "/synth: missing"},
      {R"({"synth":"saw","seconds":1})", "/synth: expected \"tone\", \"noise\" or \"melody\""},
      {R"({"synth":"melody","notes":"C4"})", "/tempo: expected beats per minute"},
      {R"({"synth":"melody","tempo":100})", "/notes: missing"},
      {R"({"synth":"melody","tempo":100,"notes":"C4 H4"})", "/notes: beat 2: 'H4' is not a note"},
      {R"({"synth":"melody","tempo":100,"notes":"- C4"})", "/notes: '-' holds a note, but no note comes before it"},
      {R"({"synth":"melody","tempo":100,"notes":"C4","wave":"saw"})", "/wave: expected"},
      {R"({"synth":"melody","tempo":100,"notes":"C4","seconds":3})", "/seconds: unknown member"},
      {R"({"synth":"tone"})", "/seconds: missing"},
      {R"({"synth":"tone","seconds":"1"})", "/seconds: expected a number, found string"},
      {R"({"synth":"tone","seconds":0})", "/seconds: 0 is outside"},
      {R"({"synth":"tone","seconds":1,"volume":2})", "/volume: 2 is outside 0 to 1"},
      {R"({"synth":"tone","seconds":1,"frequency":20000})", "/frequency: 20000 is outside 1 to 11025"},
      {R"({"synth":"noise","seconds":1,"frequency":50})", "/frequency: a noise recipe has no frequency"},
      {R"({"synth":"tone","seconds":1,"freq":50})", "/freq: unknown member"},
  };
  for (const auto& [json, message] : cases) {
    eng::LoadError error;
    EXPECT_FALSE(eng::read_synth_recipe(*eng::parse_json(json), error)) << json;
    const std::string place = error.pointer_and_message();
    // rfind limited to position 0 tests for a prefix: the path must come first, while the end of
    // the message may be left out of the table.
    EXPECT_EQ(place.rfind(message, 0), 0u) << json << " -> " << place;
  }
}

// The registry is declared before the resources that are constructed with it, so it is built first
// and destroyed last.
class ClipResourcesTest : public ::testing::Test {
 protected:
  // Clips can be loaded by path only after the audio types are registered, so this is done before
  // the test body runs.
  ClipResourcesTest() : resources_(kContent, registry_) { eng::register_audio(resources_, registry_); }
  eng::Registry registry_;
  eng::Resources resources_;
};

TEST_F(ClipResourcesTest, LoadsWavFilesAndRecipesByPath) {
  // Paths carry no extension; the loader finds a WAV file or a JSON recipe under the same kind of
  // name.
  auto tone = resources_.load<eng::AudioClip>("Sounds/Tone");
  ASSERT_TRUE(tone);
  EXPECT_EQ(tone->name, "Tone");
  EXPECT_EQ(tone->path, "Sounds/Tone");
  EXPECT_DOUBLE_EQ(tone->length(), 0.25);  // 2000 frames at 8 kHz, past an odd-sized LIST chunk
  auto stereo = resources_.load<eng::AudioClip>("Sounds/Stereo8");
  ASSERT_TRUE(stereo);
  EXPECT_EQ(stereo->channels, 2);
  EXPECT_DOUBLE_EQ(stereo->length(), 0.05);
  auto ding = resources_.load<eng::AudioClip>("Sounds/Ding");
  ASSERT_TRUE(ding);
  EXPECT_EQ(ding->name, "Ding");
  EXPECT_DOUBLE_EQ(ding->length(), 0.5);
  // Taken after all the loads, so one complaint from any of them would fail the test.
  EXPECT_TRUE(resources_.take_report().empty());
}

TEST_F(ClipResourcesTest, BrokenClipsAreReportedWithTheirFile) {
  EXPECT_FALSE(resources_.load<eng::AudioClip>("Sounds/Truncated"));
  EXPECT_FALSE(resources_.load<eng::AudioClip>("Sounds/LoudRecipe"));
  EXPECT_FALSE(resources_.load<eng::AudioClip>("Sounds/Missing"));
  // Each failed load returns null and adds a line, in the order of the calls, so the indexes below
  // match the three loads above.
  const auto report = resources_.take_report();
  ASSERT_EQ(report.size(), 3u);
  EXPECT_NE(report[0].find("Truncated.wav"), std::string::npos) << report[0];
  EXPECT_NE(report[0].find("chunk 'data' at byte 52 runs past the end of the file"), std::string::npos) << report[0];
  EXPECT_NE(report[1].find("LoudRecipe.json"), std::string::npos) << report[1];
  EXPECT_NE(report[1].find("/volume: 2 is outside 0 to 1"), std::string::npos) << report[1];
  EXPECT_NE(report[2].find("Sounds/Missing"), std::string::npos) << report[2];
}

// Only audio is registered here, so validation's findings about scenes and prefabs are not ours.
std::vector<std::string> SoundProblems(const std::vector<std::string>& report) {
  // Keeps the order of the report, which lets callers compare the lines by index.
  std::vector<std::string> sounds;
  for (const auto& line : report)
    if (line.starts_with("Sounds/")) sounds.push_back(line);
  return sounds;
}

TEST(ContentSoundsTest, EveryGameClipLoads) {
  eng::Registry registry;
  // Reads the game's own content here, not the fixture folder used by the other tests.
  eng::Resources resources(DRAVIK_CONTENT_DIR, registry);
  eng::register_audio(resources, registry);
  std::vector<std::string> paths = {"Sounds/Button", "Sounds/LevelSuccess", "Sounds/StageSuccess", "Sounds/StageFail",
                                    "Sounds/Ding"};
  // The episode tracks are numbered from 1 to 8 without a gap, so removing or renaming one fails
  // the test.
  for (int i = 1; i <= 8; ++i) paths.push_back("Sounds/Music/Episode" + std::to_string(i));
  for (const auto& path : paths) {
    auto clip = resources.load<eng::AudioClip>(path);
    ASSERT_TRUE(clip) << path;
    EXPECT_GT(clip->length(), 0.0) << path;
  }
  // Checked before validation runs, so it covers only the loads above.
  EXPECT_TRUE(resources.take_report().empty());
  // Validation reads every file of the sounds folder as a clip.
  EXPECT_EQ(SoundProblems(resources.validate_all()), std::vector<std::string>{});
}

TEST_F(ClipResourcesTest, ValidationReportsEveryBrokenClipOfTheFolder) {
  const auto report = SoundProblems(resources_.validate_all());
  // Validation goes by the files in the folder, so a path with no file, such as "Sounds/Missing",
  // adds nothing and two findings remain.
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[0].rfind("Sounds/LoudRecipe.json: /volume:", 0), 0u) << report[0];
  EXPECT_EQ(report[1].rfind("Sounds/Truncated.wav:", 0), 0u) << report[1];
}

// --- playback timing ---

class PlaybackTest : public ::testing::Test {
 protected:
  PlaybackTest() {
    // Without this step the frame numbers in the tests would not match the times: a source played
    // now starts at time 0.
    world_.step();  // frame 0, time 0
    // The node owns the component; this pointer stays usable because the world lives as long as
    // the fixture.
    source_ = &world_.create_node("Speaker").add_component<eng::AudioSource>();
  }
  // Steps until `frame`, then says whether the source plays.
  bool PlayingAt(std::int64_t frame) {
    while (world_.frame_count() < frame) world_.step();
    // The count only rises, so each call must ask for the present frame or a later one.
    return source_->is_playing();
  }
  eng::World world_;
  eng::AudioSource* source_ = nullptr;
};

TEST_F(PlaybackTest, NonLoopingSourceStopsOnTheFrameItsClipEnds) {
  source_->set_clip(ClipOf(0.5));
  source_->play();
  EXPECT_TRUE(source_->is_playing());
  // Frame 29 is at about 0.483 s, the last one before the clip's 0.5 s are over.
  EXPECT_TRUE(PlayingAt(29));
  EXPECT_DOUBLE_EQ(source_->time(), 29.0 / 60.0);
  EXPECT_FALSE(PlayingAt(30));  // 0.5 s after frame 0
  EXPECT_DOUBLE_EQ(source_->time(), 0.0);
  // Starts on frame 30, so the second pass ends 30 frames later, on frame 60.
  source_->play();  // plays again from the start
  EXPECT_TRUE(PlayingAt(59));
  EXPECT_FALSE(PlayingAt(60));
}

TEST_F(PlaybackTest, LoopingSourceKeepsPlayingAndWraps) {
  source_->set_clip(ClipOf(0.5));
  source_->set_loop(true);
  source_->play();
  EXPECT_TRUE(PlayingAt(30));
  EXPECT_TRUE(PlayingAt(45));
  // Frame 45 is at 0.75 s, which is 0.25 s into the second pass.
  EXPECT_NEAR(source_->time(), 0.25, 1e-9);
  // Told to stop looping, it finishes the pass it is in.
  source_->set_loop(false);
  // The second pass began on frame 30 and runs its full 30 frames before the source stops.
  EXPECT_TRUE(PlayingAt(59));
  EXPECT_FALSE(PlayingAt(60));
}

TEST_F(PlaybackTest, PauseHoldsThePositionAndUnpauseGoesOn) {
  source_->set_clip(ClipOf(0.5));
  source_->play();
  PlayingAt(12);  // 0.2 s in
  // Playback is held at 0.2 s, and the source counts as paused, not as playing.
  source_->pause();
  EXPECT_FALSE(source_->is_playing());
  EXPECT_TRUE(source_->is_paused());
  EXPECT_FALSE(PlayingAt(120));  // a paused clip never runs out
  EXPECT_NEAR(source_->time(), 0.2, 1e-9);
  source_->unpause();
  // Resumed on frame 120 with 0.3 s left, which is 18 more frames.
  EXPECT_TRUE(PlayingAt(137));  // 0.3 s left: ends on frame 138
  EXPECT_FALSE(PlayingAt(138));
  // The clip has run out and nothing is held, so this must not start it again.
  source_->unpause();  // nothing to resume
  EXPECT_FALSE(source_->is_playing());
}

TEST_F(PlaybackTest, StopClipChangeAndDisableEndPlayback) {
  // No frame is stepped in this test, so the clip can't run out and each stop comes from the call
  // before it.
  source_->set_clip(ClipOf(1));
  source_->play();
  source_->stop();
  EXPECT_FALSE(source_->is_playing());
  source_->play();
  source_->set_clip(ClipOf(1, "Other"));  // a new clip stops the old one
  EXPECT_FALSE(source_->is_playing());
  source_->play();
  // Deactivating the node stops the sound; the source does not have to be stopped separately.
  source_->node().set_active(false);
  EXPECT_FALSE(source_->is_playing());
  source_->play();  // an inactive source cannot play
  EXPECT_FALSE(source_->is_playing());
  // Must be set while the node is still inactive, because the flag takes effect when the node is
  // enabled.
  source_->set_play_on_awake(true);
  source_->node().set_active(true);  // play-on-awake plays again when enabled
  EXPECT_TRUE(source_->is_playing());
}

TEST_F(PlaybackTest, OneShotsDoNotCountAsTheSourcePlaying) {
  source_->set_volume(0.5f);
  // The one-shot gets a voice of its own in the mixer, so the source has no playback to report.
  source_->play_one_shot(ClipOf(0.5), 0.5f);
  EXPECT_FALSE(source_->is_playing());
  // The cast to a reference throws if the world has another mixer, so it also confirms that the
  // headless one is the default.
  auto& headless = dynamic_cast<eng::HeadlessMixer&>(eng::mixer(world_));
  EXPECT_EQ(headless.voice_count(), 1u);
  // Called only to reach the frame on which the 0.5 s voice ends; the result is not needed.
  PlayingAt(30);
  EXPECT_EQ(headless.voice_count(), 0u);
}

// An attached mixer replaces the headless one for every source of the World.
struct CountingMixer final : eng::Mixer {
  // The two counters are all this mixer records. Its other answers are fixed: a voice is reported
  // as playing, not paused and at position 0, so a clip never runs out on its own.
  int starts = 0, advances = 0;
  // Returns the raised count as the handle, so handles start at 1 and differ from each other.
  Voice start(eng::AudioClipPtr, float, bool) override { return static_cast<Voice>(++starts); }
  void stop(Voice) override {}
  void pause(Voice) override {}
  void resume(Voice) override {}
  void set_volume(Voice, float) override {}
  void set_loop(Voice, bool) override {}
  bool is_playing(Voice) const override { return true; }
  bool is_paused(Voice) const override { return false; }
  double position(Voice) const override { return 0; }
  void advance(double) override { ++advances; }
};

TEST(MixerTest, AttachedMixerServesTheWorldAndIsAdvancedEveryFrame) {
  eng::World world;
  auto owned = std::make_unique<CountingMixer>();
  // Kept because ownership moves to the world in the next statement. The pointer may be used as
  // long as the world holds the mixer.
  CountingMixer* counting = owned.get();
  // Attached before the source plays, so the voice is started on this mixer and counted.
  eng::attach_mixer(world, std::move(owned));
  auto& source = world.create_node("Speaker").add_component<eng::AudioSource>();
  source.set_clip(ClipOf(0.1));
  source.play();
  world.step();
  world.step();
  EXPECT_EQ(counting->starts, 1);
  // Two steps give two advances, one for each frame.
  EXPECT_EQ(counting->advances, 2);
  EXPECT_EQ(&eng::mixer(world), counting);
}

TEST(MixerTest, RegisteredSourceReadsItsAuthoredFields) {
  eng::Registry registry;
  eng::Resources resources(kContent, registry);
  // The registration also makes the "AudioSource" type and its fields known, which the JSON below
  // depends on.
  eng::register_audio(resources, registry);
  eng::World world;
  // The prefab is built in memory, while its clip is still looked up by path in the fixture
  // content.
  auto prefab = std::make_shared<eng::Prefab>();
  prefab->file = "speaker.json";
  prefab->root = *eng::parse_json(
      R"({"name":"Speaker","components":[{"type":"AudioSource","clip":{"clip":"Sounds/Ding"},"volume":0.4,"loop":true}]})");
  eng::Node* node = resources.instantiate(*prefab, world);
  ASSERT_NE(node, nullptr) << (resources.take_report().empty() ? "" : resources.take_report()[0]);
  auto* source = node->get_component<eng::AudioSource>();
  // Both the node and the component must exist before their values are read.
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->clip()->name, "Ding");
  EXPECT_FLOAT_EQ(source->volume(), 0.4f);
  EXPECT_TRUE(source->loop());
  EXPECT_TRUE(source->is_playing());  // play-on-awake is the default
  // Calls the method by its name instead of through the class; the result must be true and the
  // sound must really have stopped.
  EXPECT_TRUE(source->call_method("stop"));
  EXPECT_FALSE(source->is_playing());
}

}  // namespace
