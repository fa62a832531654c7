// The platform's loading icon: the Android one is shown, the iOS one hidden.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Node;
}

namespace Quorvel::Dravik {

class LoadingIcon : public eng::Component {
 public:
  eng::Ref<eng::Node> androidLoadingIcon;
  eng::Ref<eng::Node> iOSLoadingIcon;

 protected:
  void start() override;
};

}  // namespace Quorvel::Dravik
