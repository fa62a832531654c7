/*
 * Drives the preference store against real files in a temporary folder and, where a power cut or a
 * read-only disk is needed, against a simulated disk. The usual path is to write in an inner
 * scope, let the store's destructor put the last changes on disk, then open a second store on the
 * same folder and compare. Recovery tests plant bytes in prefs.json or prefs.json.bak before
 * opening, then check the opening report, the values recovered and the files set aside with a
 * .corrupt-N suffix. An empty report stands for a sound opening, so several tests open once more
 * after a recovery to see that the repair was written back.
 */
#include "platform/prefs/PreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <thread>

#include "SimulatedDisk.h"

namespace {

namespace fs = std::filesystem;
using eng::PreferenceStore;
using eng::PrefValue;

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static because gtest builds a new fixture object for each test. The process id separates
    // test programs running side by side, the counter separates tests within one of them.
    static int counter = 0;
    dir_ = fs::temp_directory_path() / ("dravik-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    // Clears what an earlier process with the same id may have left. The folder is not created
    // here: a test that plants files before opening a store has to create it first.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path file(const std::string& name) const { return dir_ / name; }
  // A file that cannot be opened reads as an empty string, so a comparison with "" cannot tell
  // missing from empty.
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Truncates and rewrites the existing file in place, keeping its inode; the test of the separate
  // copy depends on that. In a missing folder it writes nothing and reports nothing.
  static void write(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // prefs.json holding {"gen": 2} and prefs.json.bak holding {"gen": 1}.
  void make_two_generations() {
    PreferenceStore s(dir_);
    s.set_int("gen", 1);
    // Forces generation 1 into a save of its own. Without it both writes could merge into one
    // save, and no previous copy would exist. Generation 2 is saved when the store closes.
    s.flush();
    s.set_int("gen", 2);
  }

  fs::path dir_;
};

// Plain equality is wrong for floats here: NaN differs from itself, and -0.0f equals 0.0f, so a
// lost sign would go unseen. The alternatives are compared first, so an int 0 never matches a
// float 0.
bool same(const PrefValue& a, const PrefValue& b) {
  if (a.index() != b.index()) return false;
  if (auto* fa = std::get_if<float>(&a)) {
    float fb = std::get<float>(b);
    if (std::isnan(*fa)) return std::isnan(fb);
    return *fa == fb && std::signbit(*fa) == std::signbit(fb);
  }
  return a == b;
}

TEST_F(PrefsTest, EveryTypeRoundTripsExactlyThroughTheFile) {
  // Keys must stay distinct, because the number of entries after reopening is compared with the
  // number of cases. Strings with an inner or leading NUL are built with an explicit length; a
  // bare literal would stop at the NUL.
  const std::vector<std::pair<std::string, PrefValue>> cases = {
      {"zero", std::int32_t{0}},
      {"min", std::numeric_limits<std::int32_t>::min()},
      {"max", std::numeric_limits<std::int32_t>::max()},
      {"tenth", 0.1f},
      {"third", 1.0f / 3.0f},
      {"negzero", -0.0f},
      {"denormal", std::numeric_limits<float>::denorm_min()},
      {"fmax", std::numeric_limits<float>::max()},
      {"flowest", std::numeric_limits<float>::lowest()},
      {"nan", std::numeric_limits<float>::quiet_NaN()},
      {"inf", std::numeric_limits<float>::infinity()},
      {"-inf", -std::numeric_limits<float>::infinity()},
      {"empty", std::string()},
      {"record", std::string(R"({"failCount":0,"appOpenCount":1})")},
      {"unicode", std::string("Ünïcødé — 日本語 🎲")},
      {"escapes", std::string("quote \" backslash \\ newline \n tab \t bell \x07")},
      {"nul inside", std::string("a\0b", 3)},
      {"not utf8", std::string("\xff\xfe\xc0\x80 lone \xed\xa0\x80")},
      {R"(key "with" quotes)", std::int32_t{7}},
      {"key/with/slashes~", std::int32_t{8}},
      {"", std::string("empty key")},
      {std::string("\0lead", 5), std::int32_t{9}},
      {"ключ ✓", 2.5f},
      {"bad key \xff", std::string("v")},
  };
  {
    PreferenceStore s(dir_);
    EXPECT_TRUE(s.open_report().empty());
    for (const auto& [k, v] : cases) {
      std::visit(
          [&, &key = k](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // The visitor receives a const reference, hence the decay above before comparing
            // types. Whatever is neither int nor float goes to set_string.
            if constexpr (std::is_same_v<T, std::int32_t>) s.set_int(key, x);
            else if constexpr (std::is_same_v<T, float>) s.set_float(key, x);
            else s.set_string(key, x);
          },
          v);
      auto got = s.get(k);
      ASSERT_TRUE(got) << k;
      EXPECT_TRUE(same(*got, v)) << "in memory: " << k;
    }
  }
  PreferenceStore s(dir_);
  EXPECT_TRUE(s.open_report().empty());
  // Catches two odd keys merging into one in the file, which the lookups alone might not show.
  EXPECT_EQ(s.entries().size(), cases.size());
  for (const auto& [k, v] : cases) {
    auto got = s.get(k);
    ASSERT_TRUE(got) << k;
    EXPECT_TRUE(same(*got, v)) << "after reopen: " << k;
  }
}

TEST_F(PrefsTest, TypedGettersFallBackOnMissingKeysAndOtherTypes) {
  PreferenceStore s(dir_);
  s.set_int("i", 3);
  s.set_string("s", "text");
  EXPECT_EQ(s.get_int("missing", 1), 1);
  EXPECT_EQ(s.get_int("s", 5), 5);
  // The stored int 3 is not converted to 3.0f: a getter of another type acts as if the key were
  // missing.
  EXPECT_EQ(s.get_float("i", 180.f), 180.f);
  EXPECT_EQ(s.get_string("i", "dflt"), "dflt");
  EXPECT_EQ(s.get_string("s"), "text");
  // A new type replaces the old one under the same key.
  s.set_float("i", 1.5f);
  EXPECT_EQ(s.get_float("i"), 1.5f);
  EXPECT_FALSE(std::holds_alternative<std::int32_t>(*s.get("i")));
}

TEST_F(PrefsTest, DeletionsPersistAndReachTheListener) {
  // Declared outside the scopes so that it outlives each store whose listener writes into it by
  // reference.
  std::vector<std::pair<std::string, std::optional<PrefValue>>> heard;
  {
    PreferenceStore s(dir_);
    s.set_write_listener([&](std::string_view k, const std::optional<PrefValue>& v) { heard.emplace_back(k, v); });
    s.set_int("a", 1);
    s.set_int("b", 2);
    s.set_string("c", "x");
    s.delete_key("a");
    s.delete_key("never there");  // nothing to delete: no write, no trace
    s.flush();
  }
  // Three sets and one real deletion. The deletion arrives as the key with an empty optional.
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[0].first, "a");
  EXPECT_EQ(std::get<std::int32_t>(*heard[0].second), 1);
  EXPECT_EQ(heard[3].first, "a");
  EXPECT_FALSE(heard[3].second);
  {
    PreferenceStore s(dir_);
    EXPECT_FALSE(s.has_key("a"));
    EXPECT_EQ(s.get_int("b"), 2);
    heard.clear();
    s.set_write_listener([&](std::string_view k, const std::optional<PrefValue>& v) { heard.emplace_back(k, v); });
    // Reports one deletion for each key left, b and c; with the write after it that makes the
    // three calls checked below. Their order is not checked.
    s.delete_all();
    s.set_int("after", 1);  // a write after delete_all survives it
  }
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_FALSE(heard[0].second);
  EXPECT_FALSE(heard[1].second);
  PreferenceStore s(dir_);
  ASSERT_EQ(s.entries().size(), 1u);
  EXPECT_EQ(s.get_int("after"), 1);
}

TEST_F(PrefsTest, CorruptFileIsKeptAsideAndThePreviousCopyIsUsed) {
  make_two_generations();
  ASSERT_TRUE(fs::exists(file("prefs.json.bak")));
  const std::string garbage = "\x01\x02 not a store";
  write(file("prefs.json"), garbage);
  {
    PreferenceStore s(dir_);
    // The order matters: first where the damaged file went, then which copy was loaded instead.
    ASSERT_EQ(s.open_report().size(), 2u);
    EXPECT_NE(s.open_report()[0].find("prefs.json.corrupt-1"), std::string::npos) << s.open_report()[0];
    EXPECT_NE(s.open_report()[1].find("prefs.json.bak"), std::string::npos) << s.open_report()[1];
    EXPECT_EQ(s.get_int("gen"), 1);
  }
  EXPECT_EQ(read(file("prefs.json.corrupt-1")), garbage);
  // The main file was made sound again from the copy.
  {
    PreferenceStore s(dir_);
    EXPECT_TRUE(s.open_report().empty());
    EXPECT_EQ(s.get_int("gen"), 1);
  }
  // A second accident never overwrites the first file kept aside.
  write(file("prefs.json"), "{\"gen\":");
  {
    PreferenceStore s(dir_);
    EXPECT_EQ(s.get_int("gen"), 1);
  }
  EXPECT_EQ(read(file("prefs.json.corrupt-1")), garbage);
  // The suffix -1 was taken, so the second damaged file got -2.
  EXPECT_EQ(read(file("prefs.json.corrupt-2")), "{\"gen\":");
}

TEST_F(PrefsTest, TruncatedOrMalformedFilesFallBackToThePreviousCopy) {
  make_two_generations();
  const std::string sound = read(file("prefs.json"));
  const std::string backup = read(file("prefs.json.bak"));
  // Makes sure the cuts below really shorten the file; half of a tiny text might be no useful
  // case.
  ASSERT_GT(sound.size(), 10u);
  // The malformed rows show the stored shape by breaking it: each value is an object with exactly
  // one type name, as in {"gen":{"int":2}}. 4294967296 is 2 to the power 32, which would wrap to 0
  // if it were merely cut to 32 bits.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"one byte", sound.substr(0, 1)},
      {"half", sound.substr(0, sound.size() / 2)},
      {"last brace missing", sound.substr(0, sound.rfind('}'))},
      {"not an object", "[1,2]"},
      {"bare value", R"({"gen":2})"},
      {"int as text", R"({"gen":{"int":"2"}})"},
      {"int out of range", R"({"gen":{"int":4294967296}})"},
      {"fraction as int", R"({"gen":{"int":2.5}})"},
      {"unknown type", R"({"gen":{"long":2}})"},
      {"two types", R"({"gen":{"int":2,"float":2}})"},
      {"damaged bytes", R"({"gen":{"bytes":"zz"}})"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // Starting from an empty folder makes the file set aside get the suffix -1 in every case.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write(file("prefs.json"), bytes);
    write(file("prefs.json.bak"), backup);
    PreferenceStore s(dir_);
    EXPECT_FALSE(s.open_report().empty());
    // None of the planted texts holds a usable 1, so this value can only come from the copy.
    EXPECT_EQ(s.get_int("gen"), 1);
    EXPECT_EQ(read(file("prefs.json.corrupt-1")), bytes);
  }
}

TEST_F(PrefsTest, NoSoundCopyLeftStartsEmptyAndKeepsBothFiles) {
  fs::create_directories(dir_);
  write(file("prefs.json"), "{");
  write(file("prefs.json.bak"), "}");
  {
    PreferenceStore s(dir_);
    EXPECT_FALSE(s.open_report().empty());
    EXPECT_TRUE(s.entries().empty());
    s.set_int("fresh", 1);
    // Two separate saves, so the second one also has to put a new prefs.json.bak where the damaged
    // one stood.
    s.flush();
    s.set_int("fresh", 2);
  }
  EXPECT_EQ(read(file("prefs.json.corrupt-1")), "{");
  EXPECT_EQ(read(file("prefs.json.bak.corrupt-1")), "}");
  PreferenceStore s(dir_);
  EXPECT_TRUE(s.open_report().empty());
  EXPECT_EQ(s.get_int("fresh"), 2);
}

TEST_F(PrefsTest, MissingMainFileLoadsThePreviousCopy) {
  make_two_generations();
  fs::remove(file("prefs.json"));
  PreferenceStore s(dir_);
  // One line only: the copy was used, and there was no damaged file to set aside.
  EXPECT_EQ(s.open_report().size(), 1u);
  EXPECT_EQ(s.get_int("gen"), 1);
}

TEST_F(PrefsTest, ThePreviousCopyIsAFileOfItsOwn) {
  make_two_generations();
  {
    PreferenceStore s(dir_);
    // Opening loads generation 2; saving 3 on closing makes 2 the previous copy, which the last
    // check expects.
    s.set_int("gen", 3);
  }
  struct stat main_info {
  }, backup_info{};
  ASSERT_EQ(::stat(file("prefs.json").c_str(), &main_info), 0);
  ASSERT_EQ(::stat(file("prefs.json.bak").c_str(), &backup_info), 0);
  // Different inodes and a link count of one rule out a copy made as a hard link, which would
  // share any damage done in place.
  EXPECT_NE(main_info.st_ino, backup_info.st_ino);
  EXPECT_EQ(main_info.st_nlink, 1u);
  EXPECT_EQ(backup_info.st_nlink, 1u);
  // Damage written into the store file in place does not reach the copy.
  write(file("prefs.json"), "{\"gen\":");
  PreferenceStore s(dir_);
  EXPECT_EQ(s.get_int("gen"), 2);
}

TEST_F(PrefsTest, WithoutASoundCopyEveryReadableEntryIsKept) {
  struct Case {
    const char* name;
    std::string text;
    const char* problem;  // in the report
  };
  // Every row keeps a and b sound and damages something else, so the same two values and the same
  // count of kept entries hold for all. No prefs.json.bak exists here, so salvage is the only
  // source.
  const Case cases[] = {
      {"one entry of the wrong type", R"({"a":{"int":1},"bad":{"int":"x"},"b":{"string":"two"}})",
       "/bad/int: not an integer"},
      {"one bare value", R"({"a":{"int":1},"bad":3,"b":{"string":"two"}})", "/bad: expected"},
      {"one nested value", R"({"a":{"int":1},"bad":{"int":[[1]]},"b":{"string":"two"}})", "/bad/int: expected"},
      {"cut short after two entries", R"({"a":{"int":1},"b":{"string":"two"},"c":{"int":)", "cut short"},
      {"a float past the float range", R"({"a":{"int":1},"bad":{"float":1e300},"b":{"string":"two"}})",
       "/bad/float: out of range for a float"},
      // A key stored in hex (a leading NUL) whose hex is damaged: the NUL once ended the message.
      {"a damaged hex key", R"({"a":{"int":1},"\u0000zz":{"int":5},"b":{"string":"two"}})", "/\\u0000zz: damaged key"},
      {"control characters in a key", R"({"a":{"int":1},"b\nad\u0001":{"int":"x"},"b":{"string":"two"}})",
       "/b\\nad\\u0001/int: not an integer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write(file("prefs.json"), c.text);
    {
      PreferenceStore s(dir_);
      EXPECT_EQ(s.get_int("a"), 1);
      EXPECT_EQ(s.get_string("b"), "two");
      // Rows that damage another key are covered by the count of two entries after reopening.
      EXPECT_FALSE(s.has_key("bad"));
      std::string report;
      for (const auto& line : s.open_report()) report += line + "\n";
      EXPECT_NE(report.find(c.problem), std::string::npos) << report;
      EXPECT_NE(report.find("kept the 2 entries"), std::string::npos) << report;
    }
    EXPECT_EQ(read(file("prefs.json.corrupt-1")), c.text);
    PreferenceStore s(dir_);  // written back sound
    EXPECT_TRUE(s.open_report().empty());
    EXPECT_EQ(s.entries().size(), 2u);
  }
}

TEST_F(PrefsTest, AFifoInPlaceOfTheStoreIsDamageNotAWait) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "node's file system makes no named pipes";
#endif
  make_two_generations();
  fs::remove(file("prefs.json"));
  // Opening a pipe for reading normally blocks until a writer appears, so a store that did not
  // look at the file type would hang here.
  ASSERT_EQ(::mkfifo(file("prefs.json").c_str(), 0644), 0);
  PreferenceStore s(dir_);
  ASSERT_FALSE(s.open_report().empty());
  EXPECT_NE(s.open_report()[0].find("not a regular file"), std::string::npos) << s.open_report()[0];
  EXPECT_EQ(s.get_int("gen"), 1);
  // Still a pipe under its new name: it was moved, not read and copied.
  EXPECT_TRUE(fs::is_fifo(file("prefs.json.corrupt-1")));
}

TEST_F(PrefsTest, AFailedSaveIsReportedOnceAndTriedAgain) {
  // A directory that is not empty can neither be opened for writing nor removed by a plain delete,
  // so each save fails at its temporary file.
  fs::create_directories(file("prefs.json.tmp"));
  write(file("prefs.json.tmp") / "blocker", "");  // the temporary file cannot be created, even by root
  PreferenceStore s(dir_);
  // With no change pending, a flush succeeds even though a save could not.
  EXPECT_TRUE(s.flush());
  s.set_int("coins", 5);
  EXPECT_FALSE(s.flush());
  // Reading the problem also consumes it; later failures of the same run add no new message.
  const auto problem = s.save_problem();
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("cannot write"), std::string::npos) << *problem;
  EXPECT_FALSE(s.save_problem()) << "told once per run of failures";
  s.set_int("coins", 6);
  EXPECT_FALSE(s.flush());
  EXPECT_FALSE(s.save_problem());
  fs::remove_all(file("prefs.json.tmp"));
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // Without threads there is no writer to try again by itself: the next flush does.
  EXPECT_TRUE(s.flush());
#else
  // The writer tries again by itself once the way is clear.
  for (int i = 0; i < 400 && !fs::exists(file("prefs.json")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
#endif
  // The retry writes the current value, not the 5 whose save failed first.
  EXPECT_NE(read(file("prefs.json")).find("6"), std::string::npos);
  EXPECT_TRUE(s.flush());
  EXPECT_FALSE(s.save_problem());
}

TEST_F(PrefsTest, AReadOnlyFolderStillUsesTheSoundCopyAndSaysNothingIsSaved) {
  prefs_test::SimulatedDisk disk;
  // Both files are placed before the disk turns read-only.
  disk.put("/data/prefs.json", "{\"gen\":{\"int\":");
  disk.put("/data/prefs.json.bak", R"({"gen":{"int":1}})");
  disk.set_read_only(true);
  PreferenceStore s("/data", disk);
  EXPECT_EQ(s.get_int("gen"), 1);
  std::string report;
  for (const auto& line : s.open_report()) report += line + "\n";
  EXPECT_NE(report.find("changes will not be saved"), std::string::npos) << report;
  s.set_int("gen", 2);
  EXPECT_FALSE(s.flush());
  const auto problem = s.save_problem();
  ASSERT_TRUE(problem);
  // The first letter is left out so that either case of it matches.
  EXPECT_NE(problem->find("ead-only file system"), std::string::npos) << *problem;
  EXPECT_TRUE(disk.has("/data/prefs.json")) << "the damaged file is never replaced";
}

// A writer killed at any moment leaves a sound store holding one moment's snapshot: the record and
// the counter are written in that order, so a snapshot holds either both of a step or the record alone.
TEST_F(PrefsTest, CoalescedSavesStillReachTheDiskAndAFlushCutsTheWaitShort) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  GTEST_SKIP() << "without threads every change is written as it is made: nothing waits or coalesces";
#endif
  using namespace std::chrono_literals;
  {
    // A long interval: a burst of writes becomes one save, made at once by the flush.
    prefs_test::SimulatedDisk disk;
    PreferenceStore s("/data", disk);
    s.set_save_interval(1h);
    // Two saves come before the measurement, so that the store file and its previous copy both
    // exist and the measured saves do the same work.
    s.set_int("n", 0);
    ASSERT_TRUE(s.flush());
    s.set_int("n", 1);
    ASSERT_TRUE(s.flush());
    // A running total used as the baseline, not the cost of a save; that cost is taken from the
    // save of 2 just below.
    const std::size_t one_save = disk.operations();
    s.set_int("n", 2);
    ASSERT_TRUE(s.flush());
    const std::size_t ops_per_save = disk.operations() - one_save;
    for (int i = 3; i <= 100; ++i) s.set_int("n", i);
    ASSERT_TRUE(s.flush());
    // Since the baseline there was the save of 2 and one more for the 98 writes from 3 to 100. A
    // save per write would give 99 times the cost.
    EXPECT_EQ(disk.operations() - one_save, 2 * ops_per_save);
    disk.restart();  // a power cut right after the flush keeps all of it
    EXPECT_EQ(PreferenceStore("/data", disk).get_int("n"), 100);
  }
  {
    // A short interval: without any flush the last write still lands on its own.
    prefs_test::SimulatedDisk disk;
    PreferenceStore s("/data", disk);
    s.set_save_interval(5ms);
    for (int i = 1; i <= 50; ++i) s.set_int("n", i);
    // Cuts the power on a copy of the disk, so the live store goes on undisturbed and only what
    // would survive is read.
    const auto on_disk = [&] {
      prefs_test::SimulatedDisk after_cut(disk);
      after_cut.restart();
      return PreferenceStore("/data", after_cut).get_int("n");
    };
    for (int tries = 0; tries < 2000 && on_disk() != 50; ++tries) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(on_disk(), 50);
  }
}

TEST_F(PrefsTest, KilledWriterAlwaysLeavesASoundSnapshot) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "needs fork: the writer is killed in a process of its own";
#endif
  // A fixed seed, so each run draws the same delays before the kill.
  std::mt19937 rng(12345);
  std::int32_t last = 0;
  for (int round = 0; round < 8; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      // Opened after the fork, because threads of the parent do not exist in the child. The folder
      // is kept between rounds, so the counter continues from the last surviving value.
      PreferenceStore s(dir_);
      std::int32_t c = s.get_int("counter");
      const std::string pad(80, 'x');
      // This loop has no exit: the child ends only by the signal and never reaches the fixture's
      // TearDown, which would delete the folder. The first step is flushed before the parent is
      // told, so each round advances the counter by at least one.
      for (bool first = true;; first = false) {
        ++c;
        s.set_string("record", "{\"n\":" + std::to_string(c) + ",\"pad\":\"" + pad + "\"}");
        s.set_int("counter", c);
        if (first) {
          s.flush();
          char b = 1;
          (void)!::write(ready[1], &b, 1);
        }
      }
    }
    ::close(ready[1]);
    char b = 0;
    // Waits for that first flush. With the parent's write end closed, a child that dies early
    // yields 0 instead of blocking forever.
    ASSERT_EQ(::read(ready[0], &b, 1), 1);
    ::close(ready[0]);
    ::usleep(std::uniform_int_distribution<int>(0, 30000)(rng));
    ::kill(pid, SIGKILL);
    // Waiting for the child ensures it is gone before the folder is opened again here.
    int status = 0;
    ::waitpid(pid, &status, 0);

    PreferenceStore s(dir_);
    EXPECT_TRUE(s.open_report().empty()) << s.open_report().front();
    std::int32_t c = s.get_int("counter");
    EXPECT_GT(c, last) << "round " << round;
    std::string record = s.get_string("record");
    // Skips the five characters {"n": and atoi stops at the comma.
    std::int32_t n = std::atoi(record.c_str() + 5);
    // Record 42 with counter 41 is a snapshot taken between the two writes. Record 40 with counter
    // 41 would mean that the order was lost.
    EXPECT_TRUE(n == c || n == c + 1) << record << " with counter " << c;
    last = c;
  }
}

}  // namespace
