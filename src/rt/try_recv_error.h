// Why a non-blocking receive came back empty-handed.
#pragma once

namespace rt {

enum class TryRecvError {
  Empty,   // nothing there yet; the sending side may still deliver
  Closed,  // nothing there and nothing will come: the sending side is gone
};

}  // namespace rt
