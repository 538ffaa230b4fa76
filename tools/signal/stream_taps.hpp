// Pass-through stream converters between soup and a client's socket. libsoup has no way to tell
// how much a WebSocket connection still holds to send, so an output counter counts the bytes
// written through it, to compare with what was handed to soup. An input scanner shows what the
// client sent to a RequestScanner before soup reads it, and fails the read once a message goes
// over the cap, so that soup closes the connection rather than buffer the rest.
#pragma once

#include <gio/gio.h>

#include <cstdint>

#include "signal/request_scanner.hpp"

namespace quillmere::signal {

// A new GConverter (a GObject reference owned by the caller).
GConverter* new_output_counter();
std::uint64_t counted_bytes(GConverter* counter);

// A new GConverter scanning with a cap of `max_message` bytes. Reads fail at the cap only once
// enforce_message_cap() has been called: before the upgrade the bytes may be plain HTTP.
GConverter* new_input_scanner(std::uint64_t max_message);
const RequestScanner& scanned(GConverter* scanner);
void enforce_message_cap(GConverter* scanner);

}  // namespace quillmere::signal
