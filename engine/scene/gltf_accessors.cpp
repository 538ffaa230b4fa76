// Bounds-checked glTF accessor reads; tinygltf leaves these checks to its caller.
#include "eng/scene/gltf_accessors.hpp"

#include <cstring>
#include <limits>

namespace eng::gltf {
namespace {

// Turns accessor and buffer view indices into plain arrays that own their data. layout_of checks
// an accessor against its view and buffer and describes where the elements lie; read_floats and
// read_uints then walk that description component by component without further bounds checks. A
// failure returns nothing and leaves a message in the error string. The base pointer borrows from
// the model's buffer, so a layout must not outlive the model or a change to that buffer.
struct Layout {
  const std::uint8_t* base = nullptr;  // first element; null for an accessor without a view
  // Bytes between the starts of neighbouring elements; stays 0 without a view, where nothing is
  // walked.
  std::size_t stride = 0;
  std::size_t count = 0;
  int components = 0;
  int component_type = 0;
  std::size_t component_size = 0;
  bool normalized = false;
};

// Zero marks a type these readers don't handle, and layout_of turns it into an error.
std::size_t component_bytes(int component_type) {
  switch (component_type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
      return 4;
    default:
      return 0;
  }
}

// A viewless accessor allocates count elements from a few bytes of JSON.
constexpr std::size_t MAX_ZERO_ELEMENTS = std::size_t{1} << 16;

// b <= limit - a without overflow.
bool fits(std::size_t a, std::size_t b, std::size_t limit) { return a <= limit && b <= limit - a; }

// Each index is checked before it is used and each size before it enters arithmetic, so the order
// of the checks matters. The type must match exactly, which lets callers rely on a fixed number of
// components.
std::optional<Layout> layout_of(const tinygltf::Model& model, int index, int type,
                                std::string& error) {
  if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) {
    error = "accessor " + std::to_string(index) + " out of range";
    return std::nullopt;
  }
  const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(index)];
  const std::string name = "accessor " + std::to_string(index);
  if (a.type != type) {
    error = name + " has the wrong type";
    return std::nullopt;
  }
  // Reading only the base data would silently lose the sparse replacements, so the accessor is
  // refused.
  if (a.sparse.isSparse) {
    error = name + " is sparse (unsupported)";
    return std::nullopt;
  }
  Layout out;
  out.components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
  out.component_type = a.componentType;
  out.component_size = component_bytes(a.componentType);
  out.normalized = a.normalized;
  out.count = a.count;
  if (out.components <= 0 || out.component_size == 0) {
    error = name + " has an unknown component type";
    return std::nullopt;
  }
  // Bytes one tightly packed element takes: three floats make 12.
  const std::size_t element = out.component_size * static_cast<std::size_t>(out.components);
  if (a.bufferView < 0) {
    // All zeros, as the format says; the count is not bounded by any data, so cap it.
    if (out.count > MAX_ZERO_ELEMENTS) {
      error = name + " has no buffer view and too many elements";
      return std::nullopt;
    }
    return out;
  }
  if (static_cast<std::size_t>(a.bufferView) >= model.bufferViews.size()) {
    error = name + " names a missing buffer view";
    return std::nullopt;
  }
  const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size()) {
    error = name + ": buffer view names a missing buffer";
    return std::nullopt;
  }
  const std::vector<unsigned char>& data =
      model.buffers[static_cast<std::size_t>(view.buffer)].data;
  // With the view known to lie inside its buffer, the accessor only has to be checked against the
  // view's length.
  if (!fits(view.byteOffset, view.byteLength, data.size())) {
    error = name + ": buffer view runs past its buffer";
    return std::nullopt;
  }
  // A stride of 0 means tightly packed. A shorter stride than the element is refused below, since
  // elements would overlap.
  out.stride = view.byteStride == 0 ? element : view.byteStride;
  if (out.stride < element) {
    error = name + ": stride shorter than an element";
    return std::nullopt;
  }
  // An empty accessor is skipped because count - 1 would wrap around.
  if (out.count > 0) {
    const std::size_t max_count = std::numeric_limits<std::size_t>::max() / out.stride;
    // The division bounds the count so that the product below can't overflow, and the first fits
    // keeps the offset sum from overflowing in the second. For 4 elements of 12 bytes at stride
    // 16, the last starts at 48 and ends at 60, so a view of 60 bytes is enough at offset 0.
    if (out.count - 1 > max_count ||
        !fits(a.byteOffset, (out.count - 1) * out.stride, view.byteLength) ||
        !fits(a.byteOffset + (out.count - 1) * out.stride, element, view.byteLength)) {
      error = name + " runs past its buffer view";
      return std::nullopt;
    }
  }
  out.base = data.data() + view.byteOffset + a.byteOffset;
  return out;
}

// Copies instead of casting the pointer, because offsets and strides from the file need not align
// p for T. The caller guarantees sizeof(T) readable bytes.
template <class T>
T load(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}

float component_as_float(const Layout& l, const std::uint8_t* p) {
  switch (l.component_type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
      return load<float>(p);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return l.normalized ? load<std::uint8_t>(p) / 255.0f : load<std::uint8_t>(p);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return l.normalized ? load<std::uint16_t>(p) / 65535.0f : load<std::uint16_t>(p);
    case TINYGLTF_COMPONENT_TYPE_BYTE:
      return l.normalized ? std::max(load<std::int8_t>(p) / 127.0f, -1.0f) : load<std::int8_t>(p);
    case TINYGLTF_COMPONENT_TYPE_SHORT:
      return l.normalized ? std::max(load<std::int16_t>(p) / 32767.0f, -1.0f)
                          : load<std::int16_t>(p);
    default:
      return static_cast<float>(load<std::uint32_t>(p));
  }
}

}  // namespace

std::optional<std::vector<float>> read_floats(const tinygltf::Model& model, int accessor, int type,
                                              std::string& error) {
  const std::optional<Layout> l = layout_of(model, accessor, type, error);
  if (!l) return std::nullopt;
  // Zero-filled up front, so an accessor without a view is already complete. Elements are packed
  // without the source stride: component 1 of element 2 in a three-component accessor lands at
  // index 7.
  std::vector<float> out(l->count * static_cast<std::size_t>(l->components), 0.0f);
  if (l->base == nullptr) return out;
  for (std::size_t i = 0; i < l->count; ++i) {
    for (int c = 0; c < l->components; ++c) {
      const std::uint8_t* p =
          l->base + i * l->stride + static_cast<std::size_t>(c) * l->component_size;
      out[i * static_cast<std::size_t>(l->components) + static_cast<std::size_t>(c)] =
          component_as_float(*l, p);
    }
  }
  return out;
}

std::optional<std::vector<std::uint32_t>> read_uints(const tinygltf::Model& model, int accessor,
                                                     int type, std::string& error) {
  const std::optional<Layout> l = layout_of(model, accessor, type, error);
  if (!l) return std::nullopt;
  // Signed integers are refused along with floats, so a negative index can't turn into a huge
  // unsigned one.
  if (l->component_type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
      l->component_type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
      l->component_type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
    error = "accessor " + std::to_string(accessor) + " is not unsigned integers";
    return std::nullopt;
  }
  std::vector<std::uint32_t> out(l->count * static_cast<std::size_t>(l->components), 0u);
  if (l->base == nullptr) return out;
  for (std::size_t i = 0; i < l->count; ++i) {
    for (int c = 0; c < l->components; ++c) {
      const std::uint8_t* p =
          l->base + i * l->stride + static_cast<std::size_t>(c) * l->component_size;
      std::uint32_t v = 0;
      // Only unsigned types are left after the check above, so the size alone picks the type to
      // load.
      if (l->component_size == 1)
        v = load<std::uint8_t>(p);
      else if (l->component_size == 2)
        v = load<std::uint16_t>(p);
      else
        v = load<std::uint32_t>(p);
      out[i * static_cast<std::size_t>(l->components) + static_cast<std::size_t>(c)] = v;
    }
  }
  return out;
}

// The returned bytes are a copy, independent of the model. A view of length zero gives an empty
// vector, not a failure.
std::optional<std::vector<std::uint8_t>> read_view(const tinygltf::Model& model, int index,
                                                   std::string& error) {
  if (index < 0 || static_cast<std::size_t>(index) >= model.bufferViews.size()) {
    error = "buffer view " + std::to_string(index) + " out of range";
    return std::nullopt;
  }
  const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(index)];
  if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size()) {
    error = "buffer view " + std::to_string(index) + " names a missing buffer";
    return std::nullopt;
  }
  const std::vector<unsigned char>& data =
      model.buffers[static_cast<std::size_t>(view.buffer)].data;
  if (!fits(view.byteOffset, view.byteLength, data.size())) {
    error = "buffer view " + std::to_string(index) + " runs past its buffer";
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(
      data.begin() + static_cast<std::ptrdiff_t>(view.byteOffset),
      data.begin() + static_cast<std::ptrdiff_t>(view.byteOffset + view.byteLength));
}

}  // namespace eng::gltf
