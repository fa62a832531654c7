/*
 * Checks the file in which pending notifications are stored: values survive a round trip, the
 * leading bytes have a fixed layout, and a damaged file is refused with a message that says where
 * reading failed. An Android platform object over a simulated service hub creates both the entries
 * to write and the notifications read back. The tests use one temp file named by process id.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "game/notifications/AndroidNotificationsPlatform.h"
#include "game/notifications/DefaultSerializer.h"
#include "platform/core/World.h"
#include "platform/services/NotificationFile.h"
#include "platform/services/ServiceHub.h"

namespace {

namespace fs = std::filesystem;
using namespace Quorvel::Notifications;

class Serializer : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = fs::temp_directory_path() / ("dravik-notify-" + std::to_string(::getpid()) + ".bin");
    // A file left by an earlier run would break the test that expects none.
    fs::remove(file_);
  }
  void TearDown() override { fs::remove(file_); }

  std::unique_ptr<PendingNotification> Entry(std::optional<int> id, std::string title, std::optional<int> badge,
                                             double clock) {
    auto n = platform_.CreateNotification();
    n->SetId(id);
    n->SetTitle(std::move(title));
    n->SetBody("Come back and take your action!");
    n->SetGroup("notification_channel");
    n->SetBadgeNumber(badge);
    n->SetDeliveryTime(LocalDateTime{clock});
    return PendingNotification::Make(std::move(n));
  }
  std::string Bytes() const {
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path file_;
  // Declared in order of dependency. Destruction runs in reverse, so the platform goes before the
  // hub it uses, and the hub before its world.
  eng::World world_;
  eng::ServiceHub hub_{world_};
  Android::AndroidNotificationsPlatform platform_{hub_.notifications()};
};

TEST_F(Serializer, ReadsBackWhatItWrote) {
  DefaultSerializer serializer(file_);
  std::vector<std::unique_ptr<PendingNotification>> list;
  // The first entry has an id and no badge, the second a badge and no id, so each optional member
  // is stored both present and absent.
  list.push_back(Entry(12345, "Pimsy is in danger.", std::nullopt, 1700086400.5));
  list.push_back(Entry(std::nullopt, std::string(200, 'x') + " é", 3, 1700259200.0));  // a two-byte length
  serializer.Serialize(list);
  ASSERT_EQ(serializer.LastError(), "");

  auto read = serializer.Deserialize(platform_);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const IGameNotification& in = list[i]->Notification();
    const IGameNotification& out = *(*read)[i];
    EXPECT_EQ(out.Id(), in.Id());
    EXPECT_EQ(out.Title(), in.Title());
    EXPECT_EQ(out.Body(), in.Body());
    EXPECT_EQ(out.Group(), in.Group());
    EXPECT_EQ(out.BadgeNumber(), in.BadgeNumber());
    // A double of this size resolves only about 0.0000002 seconds, so the times are compared
    // within a microsecond.
    EXPECT_NEAR(out.DeliveryTime()->clockSeconds, in.DeliveryTime()->clockSeconds, 1e-6);
  }
  // The stored form: format 0, count 2, the first entry's id flag and id.
  const std::string bytes = Bytes();
  ASSERT_GE(bytes.size(), 10u);
  // 12345 is 0x3039, stored lowest byte first as 39 30 00 00. One format byte, four for the count,
  // one flag and four for the id make ten.
  EXPECT_EQ(bytes.substr(0, 10), std::string("\0\2\0\0\0\1\x39\x30\0\0", 10));
}

TEST_F(Serializer, AMissingFileIsNoneAndADamagedOneSaysWhere) {
  DefaultSerializer serializer(file_);
  // A missing file gives no list and no error text, which tells it apart from a damaged one.
  EXPECT_FALSE(serializer.Deserialize(platform_));
  EXPECT_EQ(serializer.LastError(), "");

  std::vector<std::unique_ptr<PendingNotification>> list;
  list.push_back(Entry(7, "Mission is possible!", 1, 1700000000.0));
  serializer.Serialize(list);
  const std::string good = Bytes();
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  // Each text is cut or patched from one good file. Bytes 1 to 4 hold the count, here raised to
  // 2147483647, and byte 5 is the first entry's id flag, where 7 is neither 0 nor 1.
  const Case cases[] = {
      {"empty", "", "byte 0: the file ends inside the format byte"},
      {"cut in the title", good.substr(0, 14), "the file ends inside the title"},
      {"cut in the time", good.substr(0, good.size() - 3), "the file ends inside the delivery time"},
      {"huge count", std::string("\0\xff\xff\xff\x7f", 5) + good.substr(5), "entries cannot fit"},
      {"bad flag", good.substr(0, 5) + "\x07" + good.substr(6), "not a flag"},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // they are read.
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_FALSE(serializer.Deserialize(platform_)) << c.name;
    EXPECT_NE(serializer.LastError().find(c.error), std::string::npos) << c.name << ": " << serializer.LastError();
    // A result of 0 means the message starts with the file's path.
    EXPECT_EQ(serializer.LastError().rfind(file_.string(), 0), 0u) << c.name;
  }
}

}  // namespace
