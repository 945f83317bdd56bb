#pragma once
// GTK is touched only on the main thread. Work from other threads (async
// command answers, updater progress) is posted here.

#include <functional>

namespace orvanta::shell {

// Runs `task` on the main loop; from the main thread itself it runs at the
// next loop iteration. Safe to call from any thread.
void post_to_main(std::function<void()> task);

// True on the thread that runs the main loop.
bool on_main_thread();

}  // namespace orvanta::shell
