#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/NotificationFile.h"

namespace {

// The device's file keeps every field a notification has, and a file written before the icons
// were kept reads as it did.
TEST(NotificationFile, TheDeviceTrailerKeepsEveryFieldAndAnOlderFileStillReads) {
  eng::StoredNotification n;
  n.id = 7;
  n.title = "T";
  n.body = "B";
  n.group = "g";
  n.badge = 3;
  n.delivery_ticks = eng::ticks_from_clock_seconds(1700000000.0);
  n.channel = "c";
  n.small_icon = "small";
  n.large_icon = "large";
  n.intent_data = "level=3";
  n.auto_cancel = true;
  const std::string bytes = eng::encode_notifications({n}, true);
  const eng::NotificationFileRead read = eng::decode_notifications(bytes);
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.entries.size(), 1u);
  const eng::StoredNotification& back = read.entries[0];
  EXPECT_EQ(back.id, 7);
  EXPECT_EQ(back.channel, "c");
  EXPECT_EQ(back.small_icon, "small");
  EXPECT_EQ(back.large_icon, "large");
  EXPECT_EQ(back.intent_data, "level=3");
  EXPECT_TRUE(back.auto_cancel);
  EXPECT_EQ(back.badge, 3);

  // The same file as written with channels alone: the trailer's last part is "small", "large",
  // "level=3" (each a length byte and its text) and the flag.
  const std::size_t rest = 1 + 5 + 1 + 5 + 1 + 7 + 1;
  const eng::NotificationFileRead older =
      eng::decode_notifications(std::string_view(bytes).substr(0, bytes.size() - rest));
  ASSERT_EQ(older.error, "");
  ASSERT_EQ(older.entries.size(), 1u);
  EXPECT_EQ(older.entries[0].channel, "c");
  EXPECT_EQ(older.entries[0].small_icon, "");
  EXPECT_FALSE(older.entries[0].auto_cancel);
}

}  // namespace
