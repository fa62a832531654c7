// Simulated local notifications: channels, a schedule kept in the data folder's "device" folder (so
// it outlives the run, as on a device), delivery into the shade when the device clock reaches a fire time, and the
// received callback while the app is in the foreground. Every call is traced as kind "notify".
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "platform/core/World.h"
#include "platform/services/NotificationFile.h"
#include "platform/services/Simulated.h"

namespace eng::detail {

namespace {

// Scheduled entries wait in scheduled_, ordered by fire time and mirrored to the file after each
// change. The world system moves due ones to displayed_, which lives in memory only and is lost
// with the run. Methods that change either list call load() first, because the data folder may
// become known only after construction.
class SimulatedNotifications final : public LocalNotifications {
 public:
  explicit SimulatedNotifications(ServiceHub& hub) : hub_(hub) {
    system_id_ = hub_.world().add_system(Phase::AfterRoutines, [this](World&) { deliver_due(); });
  }
  // The registered system holds this, so it must be gone before the members are.
  ~SimulatedNotifications() override { hub_.world().remove_system(system_id_); }

  void register_channel(const NotificationChannelSpec& channel) override {
    load();
    // Registering an id again replaces its earlier spec.
    channels_[channel.id] = channel;
    hub_.trace(
        "notify",
        Value::object(
            {{"op", "channel"}, {"channel", channel.id}, {"name", channel.name}, {"importance", channel.importance}}));
  }

  int send_notification(const DeviceNotification& notification, std::string_view channel) override {
    // Has to come before the id is taken: loading raises next_id_ past the ids read from the file,
    // which a new notification would otherwise reuse.
    load();
    const int id = next_id_++;
    schedule(id, notification, channel);
    return id;
  }

  void send_notification_with_explicit_id(const DeviceNotification& notification, std::string_view channel,
                                          int id) override {
    load();
    // Keeps automatic ids clear of explicit ones. With next_id_ at 3, an explicit 40 makes the
    // next automatic id 41, while an explicit 2 leaves it at 3.
    next_id_ = std::max(next_id_, id + 1);
    schedule(id, notification, channel);
  }

  void cancel_scheduled_notification(int id) override {
    load();
    // An unknown id removes nothing, yet the call is still traced and the file written.
    std::erase_if(scheduled_, [id](const ChannelNotification& n) { return n.id == id; });
    hub_.trace("notify", Value::object({{"op", "cancel"}, {"id", id}}));
    save();
  }
  void cancel_displayed_notification(int id) override {
    load();
    // The shade is not part of the stored schedule, so nothing is saved here.
    std::erase_if(displayed_, [id](const ChannelNotification& n) { return n.id == id; });
    hub_.trace("notify", Value::object({{"op", "dismiss"}, {"id", id}}));
  }
  void cancel_all_scheduled_notifications() override {
    load();
    scheduled_.clear();
    hub_.trace("notify", Value::object({{"op", "cancel"}, {"all", true}}));
    save();
  }
  void cancel_all_displayed_notifications() override {
    load();
    displayed_.clear();
    hub_.trace("notify", Value::object({{"op", "dismiss"}, {"all", true}}));
  }

  [[nodiscard]] std::optional<ChannelNotification> last_notification_intent() const override {
    // A simulated run is started from the command line, never by a tap on a notification.
    return std::nullopt;
  }

  int subscribe_received(ReceivedHandler handler) override {
    const int token = next_token_++;
    handlers_.emplace_back(token, std::move(handler));
    return token;
  }
  void unsubscribe_received(int token) override {
    std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
  }

  [[nodiscard]] std::vector<ChannelNotification> scheduled() const override { return scheduled_; }
  [[nodiscard]] std::vector<ChannelNotification> displayed() const override { return displayed_; }

 private:
  void schedule(int id, const DeviceNotification& notification, std::string_view channel) {
    // An id stands in the schedule at most once; sending it again replaces the waiting entry.
    std::erase_if(scheduled_, [id](const ChannelNotification& n) { return n.id == id; });
    ChannelNotification entry{id, std::string(channel), notification};
    const auto at =
        std::upper_bound(scheduled_.begin(), scheduled_.end(), entry.notification.fire_time,
                         [](double t, const ChannelNotification& n) { return t < n.notification.fire_time; });
    scheduled_.insert(at, entry);
    hub_.trace("notify", record("schedule", entry));
    save();
  }

  Value record(std::string_view op, const ChannelNotification& n) const {
    // Every field the notification has; no badge is null.
    const DeviceNotification& d = n.notification;
    return Value::object({{"op", op},
                          {"id", n.id},
                          {"channel", n.channel},
                          {"when", format_local_time(d.fire_time)},
                          {"title", d.title},
                          {"body", d.text},
                          {"subtitle", d.subtitle},
                          {"group", d.group},
                          {"small_icon", d.small_icon},
                          {"large_icon", d.large_icon},
                          {"intent_data", d.intent_data},
                          {"auto_cancel", d.should_auto_cancel},
                          {"badge", d.number >= 0 ? Value(d.number) : Value()}});
  }

  [[nodiscard]] bool in_foreground() const {
    const World& w = hub_.world();
    return !w.application_paused() && w.application_focused();
  }

  void deliver_due() {
    // This also keeps trying until the data folder is known, so a kept schedule is picked up even
    // if the game makes no call.
    load();
    if (scheduled_.empty()) return;
    const double now = hub_.device().clock_seconds();
    std::vector<ChannelNotification> due;
    // The list is ordered, so the search stops at the first entry still to come. All due entries
    // leave the schedule before any handler runs; handlers can then schedule or cancel without
    // upsetting this loop.
    while (!scheduled_.empty() && scheduled_.front().notification.fire_time <= now) {
      due.push_back(std::move(scheduled_.front()));
      scheduled_.erase(scheduled_.begin());
    }
    if (due.empty()) return;
    // Saved ahead of the handlers, so a run that ends inside one does not find these entries in
    // the file again.
    save();
    for (auto& n : due) {
      // A delivery replaces the displayed notification with the same id.
      std::erase_if(displayed_, [&n](const ChannelNotification& d) { return d.id == n.id; });
      displayed_.push_back(n);
      // One that fell due before this run read the kept schedule arrived while no app ran.
      const bool foreground = in_foreground() && n.notification.fire_time > opened_clock_;
      Value r = record("deliver", n);
      r.set("foreground", foreground);
      hub_.trace("notify", std::move(r));
      // In the background the notification still lands in displayed_; only the handlers are
      // skipped.
      if (!foreground) continue;
      const auto handlers = handlers_;  // a handler may unsubscribe
      for (const auto& [token, handler] : handlers)
        if (handler) handler(n);
    }
  }

  // The schedule the device kept from earlier runs, read once the data folder is known.
  void load() {
    // Until the folder is known, file_ stays empty and save() does nothing, so the schedule lives
    // in memory for that time.
    if (loaded_ || hub_.data_folder().empty()) return;
    // Set before the file is read, so a missing or damaged file is not tried again at each call.
    loaded_ = true;
    opened_clock_ = hub_.device().clock_seconds();
    // The device's own storage, apart from the app's files.
    file_ = device_notification_file(hub_.data_folder());
    NotificationFileLoad load = load_notification_file(file_);
    if (load.missing) return;
    NotificationFileRead& read = load.read;
    if (!read.error.empty()) {
      // Kept aside for a look, never overwritten; the device starts with an empty schedule.
      std::filesystem::path aside = file_;
      aside += ".damaged";
      std::error_code ec;
      // The damaged file is moved out of the way because the next save() writes to file_.
      std::filesystem::rename(file_, aside, ec);
      hub_.world().report_error(
          file_.string(), read.error + "; the schedule starts empty, the file is kept as " + aside.filename().string());
      return;
    }
    for (auto& e : read.entries) {
      DeviceNotification n;
      n.title = std::move(e.title);
      n.text = std::move(e.body);
      n.subtitle = std::move(e.subtitle);
      n.group = std::move(e.group);
      // In memory -1 means no badge; save() turns a negative number back into an absent one.
      n.number = e.badge.value_or(-1);
      n.fire_time = clock_seconds_from_ticks(e.delivery_ticks);
      n.small_icon = std::move(e.small_icon);
      n.large_icon = std::move(e.large_icon);
      n.intent_data = std::move(e.intent_data);
      n.should_auto_cancel = e.auto_cancel;
      // An entry without an id takes the next free one. Starting from 1, entries with no id, id 7
      // and no id become 1, 7 and 8.
      const int id = e.id.value_or(next_id_);
      next_id_ = std::max(next_id_, id + 1);
      scheduled_.push_back(ChannelNotification{id, std::move(e.channel), std::move(n)});
    }
    // schedule() and deliver_due() both rely on this order. The stable sort keeps the file's order
    // among equal times.
    std::stable_sort(scheduled_.begin(), scheduled_.end(),
                     [](const auto& a, const auto& b) { return a.notification.fire_time < b.notification.fire_time; });
  }

  // Writes the whole schedule anew each time, so the file always mirrors the full list rather than
  // single changes.
  void save() {
    if (file_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    std::vector<StoredNotification> entries;
    entries.reserve(scheduled_.size());
    for (const auto& s : scheduled_) {
      StoredNotification e;
      e.id = s.id;
      e.title = s.notification.title;
      e.body = s.notification.text;
      e.subtitle = s.notification.subtitle;
      e.group = s.notification.group;
      if (s.notification.number >= 0) e.badge = s.notification.number;
      e.delivery_ticks = ticks_from_clock_seconds(s.notification.fire_time);
      e.channel = s.channel;
      e.small_icon = s.notification.small_icon;
      e.large_icon = s.notification.large_icon;
      e.intent_data = s.notification.intent_data;
      e.auto_cancel = s.notification.should_auto_cancel;
      entries.push_back(std::move(e));
    }
    // An empty string means the write went through. A failure is reported, and the schedule in
    // memory carries on.
    if (auto error = write_file_atomically(file_, encode_notifications(entries, true)); !error.empty())
      hub_.world().report_error(file_.string(), error);
  }

  ServiceHub& hub_;
  int system_id_ = 0;
  bool loaded_ = false;
  double opened_clock_ = 0;  // the device clock when this run read the kept schedule
  std::filesystem::path file_;
  std::map<std::string, NotificationChannelSpec, std::less<>> channels_;
  std::vector<ChannelNotification> scheduled_;  // by fire time
  std::vector<ChannelNotification> displayed_;
  // Kept above every id handed out, given explicitly or read from the file.
  int next_id_ = 1;
  int next_token_ = 1;
  std::vector<std::pair<int, ReceivedHandler>> handlers_;
};

}  // namespace

std::unique_ptr<LocalNotifications> make_simulated_notifications(ServiceHub& hub) {
  return std::make_unique<SimulatedNotifications>(hub);
}

}  // namespace eng::detail
