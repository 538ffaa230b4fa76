// A pass-through stream converter that counts the bytes written through it. libsoup has no way
// to tell how much a WebSocket connection still holds to send, so the server puts this between
// soup and the socket and compares what it handed to soup with what went out.
#pragma once

#include <gio/gio.h>

#include <cstdint>

namespace quillmere::signal {

// A new GConverter (a GObject reference owned by the caller).
GConverter* new_output_counter();

std::uint64_t counted_bytes(GConverter* counter);

}  // namespace quillmere::signal
