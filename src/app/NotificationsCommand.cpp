/*
 * Loads the notification file found through the data folder and prints each entry as a
 * tab-separated line on standard output, in the order the loader returned them. A folder or file
 * problem goes to standard error with its path and ends the run with kExitFailed before any entry
 * is printed.
 */
#include "app/NotificationsCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/ExitStatus.h"
#include "app/FolderCheck.h"
#include "platform/services/NotificationFile.h"

namespace app {

namespace {

// A text on one tab-separated line.
std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // The backslash is escaped too, so a text holding a backslash and a "t" comes out with two
    // backslashes and differs from a real tab.
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\\') out += "\\\\";
    else out.push_back(c);
  }
  return out;
}

}  // namespace

int run_notifications(const std::filesystem::path& data_dir) {
  if (const auto problem = folder_problem(data_dir, "no data folder here"); !problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", data_dir.c_str(), problem.c_str());
    return kExitFailed;
  }
  const std::filesystem::path file = eng::device_notification_file(data_dir);
  const eng::NotificationFileLoad load = eng::load_notification_file(file);
  // An existing folder without the file is an empty list, so it succeeds and prints nothing.
  if (load.missing) return kExitOk;  // nothing was ever scheduled
  const eng::NotificationFileRead& read = load.read;
  if (!read.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), read.error.c_str());
    return kExitFailed;
  }
  for (const auto& e : read.entries) {
    // Unset values still get their tab, so the twelve columns keep their places, in the order the
    // help text gives. A badge of 0 prints "0"; an absent one leaves its column empty.
    const std::string line = eng::format_local_time(eng::clock_seconds_from_ticks(e.delivery_ticks)) + "\t" +
                             escaped(e.channel) + "\t" + escaped(e.title) + "\t" + escaped(e.body) + "\t" +
                             escaped(e.subtitle) + "\t" + escaped(e.group) + "\t" + escaped(e.small_icon) + "\t" +
                             escaped(e.large_icon) + "\t" + escaped(e.intent_data) + "\t" +
                             (e.auto_cancel ? "auto-cancel" : "") + "\t" + (e.badge ? std::to_string(*e.badge) : "") +
                             "\t" + (e.id ? std::to_string(*e.id) : "") + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return kExitOk;
}

Command add_notifications(CLI::App& cli, SharedOptions& shared) {
  CLI::App* cmd = cli.add_subcommand(
      "notifications",
      "List the reminders the device holds scheduled: one line each, by time: when, channel, title, body, "
      "subtitle, group, small icon, large icon, intent data, auto-cancel, badge, id (tab-separated, empty when "
      "unset; a tab, newline or backslash in a text is written \\t, \\n, \\\\)");
  // Captured by reference because the data folder is read when the command runs, after parsing;
  // shared must outlive the returned Command.
  return {cmd, [&shared] { return run_notifications(shared.data_dir); }};
}

}  // namespace app
