// Marker base of every bus event; the registry keeps its one instance per type under it.
#pragma once

namespace Quorvel::Dravik {

class IZintEvent {
 public:
  virtual ~IZintEvent() = default;

 protected:
  IZintEvent() = default;
  IZintEvent(const IZintEvent&) = delete;
  IZintEvent& operator=(const IZintEvent&) = delete;
};

}  // namespace Quorvel::Dravik
