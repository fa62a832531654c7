// Completion callbacks of the scheduling helpers.
#pragma once
#include <functional>

namespace Quorvel::Dravik {

using Callback = std::function<void()>;
template <class T>
using Callback1 = std::function<void(T)>;
template <class T1, class T2>
using Callback2 = std::function<void(T1, T2)>;

}  // namespace Quorvel::Dravik
