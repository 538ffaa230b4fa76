// GStreamer start-up and the bookkeeping of background threads.
#include "eng/net/net_runtime.hpp"

#include <gst/gst.h>
#include <openssl/crypto.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace eng::net_runtime {

namespace {

struct Background {
  std::mutex mutex;
  std::condition_variable idle;
  int running = 0;

  // Exit waits for the sockets' threads to finish what they started, but not forever.
  ~Background() { wait(std::chrono::seconds(3)); }

  bool wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return idle.wait_for(lock, timeout, [this] { return running == 0; });
  }
};

Background background;
std::once_flag gst_started;

}  // namespace

void ensure_gstreamer() {
  std::call_once(gst_started, [] {
    // OpenSSL's own exit handler would free its locks while a DTLS thread (the certificate
    // below, a link's teardown) may still use them, and crash the exiting process. Asked first,
    // before GStreamer's DTLS elements start it, it registers none; the memory goes with the
    // process.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    gst_init(nullptr, nullptr);
    // The first DTLS element makes the process's certificate, a 2048-bit RSA key that takes
    // 0.5 to 2.5 s here; making it now keeps that wait out of the first answer to an offer.
    spawn_background([] {
      if (GstElement* dtls = gst_element_factory_make("dtlsdec", nullptr)) gst_object_unref(dtls);
    });
  });
}

void spawn_background(std::function<void()> work) {
  {
    std::lock_guard lock(background.mutex);
    ++background.running;
  }
  std::thread([work = std::move(work)]() mutable {
    {
      // Whatever the work holds is released before the thread counts as finished.
      auto job = std::move(work);
      job();
    }
    std::lock_guard lock(background.mutex);
    if (--background.running == 0) background.idle.notify_all();
  }).detach();
}

bool wait_idle(std::chrono::milliseconds timeout) { return background.wait(timeout); }

}  // namespace eng::net_runtime
