// The one kind of hook of the program: a function with the context it works
// on (the screen to leave, to flush or to draw again).
//
// A hook is a plain record; whoever installs one keeps the record for as
// long as it is installed, and the slot that holds it keeps only a pointer
// (or a copy, where the hook runs in the program's own flow).  A hook
// without a function does nothing.  Run is async-signal-safe when the
// function is: the hooks of the program's end and of a stop run from signal
// handlers.
#pragma once

namespace zeeman {

struct Hook {
  void (*run)(void* context) = nullptr;
  void* context = nullptr;

  void Run() const {
    if (run != nullptr) run(context);
  }
};

// Runs `hook` when there is one (nullptr: nothing).
inline void RunHook(const Hook* hook) {
  if (hook != nullptr) hook->Run();
}

}  // namespace zeeman
