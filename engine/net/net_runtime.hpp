// Process-wide pieces of the WebRTC room socket: GStreamer's one-time start and the background
// threads that sockets and link teardowns run on.
#pragma once

#include <chrono>
#include <functional>

namespace eng::net_runtime {

// Starts GStreamer once per process, and the making of the DTLS certificate in the background.
void ensure_gstreamer();

// Runs `work` on a detached thread, so that nobody waits for a teardown that hangs. At process
// exit the runtime waits a bounded time for the threads still running.
void spawn_background(std::function<void()> work);

// Waits until no background thread is running, at most `timeout`; true when none is.
bool wait_idle(std::chrono::milliseconds timeout);

}  // namespace eng::net_runtime
