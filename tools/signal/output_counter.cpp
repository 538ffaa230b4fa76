// The counting converter as a small GObject type.
#include "signal/output_counter.hpp"

#include <cstring>

namespace {

struct QmOutputCounter {
  GObject parent_instance;
  guint64 bytes;
};

struct QmOutputCounterClass {
  GObjectClass parent_class;
};

void qm_output_counter_converter_init(GConverterIface* iface);

G_DEFINE_TYPE_WITH_CODE(QmOutputCounter, qm_output_counter, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(G_TYPE_CONVERTER, qm_output_counter_converter_init))

void qm_output_counter_class_init(QmOutputCounterClass*) {}

void qm_output_counter_init(QmOutputCounter* self) { self->bytes = 0; }

GConverterResult counter_convert(GConverter* converter, const void* in, gsize in_size, void* out,
                                 gsize out_size, GConverterFlags flags, gsize* bytes_read,
                                 gsize* bytes_written, GError** error) {
  gsize size = MIN(in_size, out_size);
  if (size == 0 && in_size > 0) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NO_SPACE, "no space");
    return G_CONVERTER_ERROR;
  }
  if (size > 0) std::memcpy(out, in, size);
  *bytes_read = size;
  *bytes_written = size;
  reinterpret_cast<QmOutputCounter*>(converter)->bytes += size;
  if (size == in_size) {
    if (flags & G_CONVERTER_INPUT_AT_END) return G_CONVERTER_FINISHED;
    if (flags & G_CONVERTER_FLUSH) return G_CONVERTER_FLUSHED;
  }
  return G_CONVERTER_CONVERTED;
}

void counter_reset(GConverter*) {}

void qm_output_counter_converter_init(GConverterIface* iface) {
  iface->convert = counter_convert;
  iface->reset = counter_reset;
}

}  // namespace

namespace quillmere::signal {

GConverter* new_output_counter() {
  return G_CONVERTER(g_object_new(qm_output_counter_get_type(), nullptr));
}

std::uint64_t counted_bytes(GConverter* counter) {
  return reinterpret_cast<QmOutputCounter*>(counter)->bytes;
}

}  // namespace quillmere::signal
