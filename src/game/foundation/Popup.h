// Base of every popup: open activates the popup's node, close deactivates it. Every open and close
// goes to the trace as a "popup" record named by the component's type.
#pragma once
#include "platform/core/Component.h"

namespace Quorvel::Dravik {

class Popup : public eng::Component {
 public:
  // Activates this popup's node.
  virtual void OnOpen();
  // Deactivates this popup's node.
  virtual void OnClose();
  // A level entry of the level browser has chosen a level; nothing by default.
  virtual void OnSelectLevelInLevelPopup() {}
  // Whether this popup's node is active in the hierarchy.
  [[nodiscard]] virtual bool IsOpening() const;

 protected:
  // Writes {"k":"popup","name":<type>,"open":open} to the trace.
  void TracePopup(bool open) const;
};

}  // namespace Quorvel::Dravik
