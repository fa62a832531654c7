// The store opened only to look (tools): nothing on disk changes, whatever state the files are in;
// and the table of a game's keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/prefs/PrefSchema.h"
#include "platform/prefs/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;
using eng::PreferenceStore;

// The folder name has only the process id, so tests of one process share it in turn and rely on
// SetUp and TearDown to empty it. SetUp leaves the folder missing, which the first test needs.
class ReadOnlyStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("dravik-prefs-ro-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the next step.
  static void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  // Every file of the folder with its bytes.
  std::string snapshot() const {
    std::string all;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      // The name goes in with the bytes, so an added, removed or renamed file shows up as well as
      // a changed one.
      all += entry.path().filename().string() + "=" + text.str() + "\n";
    }
    return all;
  }

  fs::path dir_;
};

TEST_F(ReadOnlyStoreTest, AMissingFolderIsNotCreatedAndWritesStayInMemory) {
  {
    PreferenceStore store(dir_, PreferenceStore::Mode::ReadOnly);
    EXPECT_TRUE(store.entries().empty());
    store.set_int("A", 1);
    store.flush();
    EXPECT_EQ(store.get_int("A"), 1);
  }
  // Checked after the store is gone, so a save on closing would be caught too.
  EXPECT_FALSE(fs::exists(dir_));
}

TEST_F(ReadOnlyStoreTest, DamagedFilesAndLeftoversStayAsTheyAre) {
  {
    PreferenceStore store(dir_);
    store.set_int("gen", 1);
    store.flush();
    store.set_int("gen", 2);
  }
  write(dir_ / "prefs.json", "{\"gen\": 3");  // damaged: the previous copy holds gen 1
  write(dir_ / "prefs.json.tmp", "half a write");
  // Taken after the damage is planted; the comparison at the end therefore forbids a repair, a
  // .corrupt file and the removal of the leftover temporary file.
  const std::string before = snapshot();
  {
    PreferenceStore store(dir_, PreferenceStore::Mode::ReadOnly);
    EXPECT_EQ(store.get_int("gen"), 1);
    ASSERT_FALSE(store.open_report().empty());
    // The last line of the report tells which source was finally used.
    EXPECT_NE(store.open_report().back().find("previous copy"), std::string::npos) << store.open_report().back();
  }
  EXPECT_EQ(snapshot(), before);
}

TEST(PrefSchemaTest, AKeyIsFoundExactlyOrByTheLongestFamily) {
  eng::PrefSchema schema;
  schema.add("Data", std::string("{}"), "record");
  schema.add_family("Data.", 0, "numbers under Data.");
  schema.add_family("Data.unreadable", std::string(), "kept copies");
  ASSERT_NE(schema.find("Data"), nullptr);
  EXPECT_FALSE(schema.find("Data")->family);
  // Both families are prefixes of this key; the longer one, 15 characters against 5, wins.
  EXPECT_EQ(schema.find("Data.unreadable-2")->name, "Data.unreadable");
  EXPECT_EQ(schema.find("Data.x")->name, "Data.");
  EXPECT_EQ(schema.find("Dat"), nullptr);
  // The type of a family comes from its default, here the literal 0.
  EXPECT_EQ(eng::pref_type_of(schema.find("Data.x")->default_value), eng::PrefType::Int);
  EXPECT_STREQ(eng::pref_type_name(eng::PrefType::Float), "float");
}

}  // namespace
