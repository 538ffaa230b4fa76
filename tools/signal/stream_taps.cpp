// The pass-through converters as one small GObject type.
#include "signal/stream_taps.hpp"

#include <cstring>
#include <string_view>

namespace {

// Copies bytes unchanged from one side of a GIO stream to the other, keeping a running total and,
// on input taps, letting a scanner look at them on the way. Both kinds share one type and one
// convert function; a null scanner marks the output counter. The factories set a tap up, GIO then
// drives the conversion, and the accessors read the tap's state through the same GConverter
// pointer.
struct QmStreamTap {
  GObject parent_instance;
  guint64 bytes;
  quillmere::signal::RequestScanner* scanner;  // input scanners only
  gboolean enforce;
};

struct QmStreamTapClass {
  GObjectClass parent_class;
};

void qm_stream_tap_converter_init(GConverterIface* iface);

G_DEFINE_TYPE_WITH_CODE(QmStreamTap, qm_stream_tap, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(G_TYPE_CONVERTER, qm_stream_tap_converter_init))

void qm_stream_tap_finalize(GObject* object) {
  // Output counters have a null scanner here, which delete accepts.
  delete reinterpret_cast<QmStreamTap*>(object)->scanner;
  G_OBJECT_CLASS(qm_stream_tap_parent_class)->finalize(object);
}

void qm_stream_tap_class_init(QmStreamTapClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = qm_stream_tap_finalize;
}

void qm_stream_tap_init(QmStreamTap* self) {
  self->bytes = 0;
  self->scanner = nullptr;
  self->enforce = FALSE;
}

GConverterResult tap_convert(GConverter* converter, const void* in, gsize in_size, void* out,
                             gsize out_size, GConverterFlags flags, gsize* bytes_read,
                             gsize* bytes_written, GError** error) {
  auto* tap = reinterpret_cast<QmStreamTap*>(converter);
  gsize size = MIN(in_size, out_size);
  // Empty input passes this check, so a bare end-of-input or flush call can still be answered
  // below.
  if (size == 0 && in_size > 0) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NO_SPACE, "no space");
    return G_CONVERTER_ERROR;
  }
  // Only the part that fits is fed, since the rest is offered again on a later call. Feeding comes
  // before the enforce test, so the scanner also follows bytes that arrive before enforcement.
  if (tap->scanner && !tap->scanner->feed(std::string_view(static_cast<const char*>(in), size)) &&
      tap->enforce) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_MESSAGE_TOO_LARGE, "message too big");
    return G_CONVERTER_ERROR;
  }
  if (size > 0) std::memcpy(out, in, size);
  *bytes_read = size;
  *bytes_written = size;
  tap->bytes += size;
  // End or flush is reported only once all input is taken: with 10 bytes in and room for 4, the
  // result is CONVERTED and 6 remain.
  if (size == in_size) {
    if (flags & G_CONVERTER_INPUT_AT_END) return G_CONVERTER_FINISHED;
    if (flags & G_CONVERTER_FLUSH) return G_CONVERTER_FLUSHED;
  }
  return G_CONVERTER_CONVERTED;
}

// Keeps the total and the scanner's progress across a converter reset.
void tap_reset(GConverter*) {}

void qm_stream_tap_converter_init(GConverterIface* iface) {
  iface->convert = tap_convert;
  iface->reset = tap_reset;
}

QmStreamTap* new_tap() {
  return static_cast<QmStreamTap*>(g_object_new(qm_stream_tap_get_type(), nullptr));
}

}  // namespace

namespace quillmere::signal {

GConverter* new_output_counter() { return G_CONVERTER(new_tap()); }

std::uint64_t counted_bytes(GConverter* counter) {
  return reinterpret_cast<QmStreamTap*>(counter)->bytes;
}

GConverter* new_input_scanner(std::uint64_t max_message) {
  QmStreamTap* tap = new_tap();
  tap->scanner = new RequestScanner(max_message);
  return G_CONVERTER(tap);
}

// Needs a tap from new_input_scanner(); the reference lasts only as long as that tap.
const RequestScanner& scanned(GConverter* scanner) {
  return *reinterpret_cast<QmStreamTap*>(scanner)->scanner;
}

void enforce_message_cap(GConverter* scanner) {
  reinterpret_cast<QmStreamTap*>(scanner)->enforce = TRUE;
}

}  // namespace quillmere::signal
