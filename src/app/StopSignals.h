// SIGINT and SIGTERM during a run: the run stops at the end of the frame and shuts down as on quit
// (store flushed, trace flushed and closed), then the process ends by the same signal, as shells
// and supervisors expect. A second signal ends the process at once.
#pragma once

namespace app {

class StopSignals {
 public:
  // Installs the handlers; the destructor puts the previous ones back.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that asked to stop, or 0.
  [[nodiscard]] static int received();
  // Ends the process by the signal received, with its default action (after the shut-down).
  static void reraise();
};

}  // namespace app
