// The loaders' progress texts ("Loading scene", "Loading Object", ...). They
// go nowhere unless a hook is set; a tool that wants to show progress sets
// one.
#pragma once

#include <string_view>

namespace scenefiles {

using TraceHook = void (*)(std::string_view text);

// The hook in use (null: texts are dropped). Process-wide, set from the main
// thread before loading.
extern TraceHook trace_hook;

inline void Trace(std::string_view text) {
  if (trace_hook != nullptr) trace_hook(text);
}

}  // namespace scenefiles
