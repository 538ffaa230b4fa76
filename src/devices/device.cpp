// Device spawning and start transforms.
#include "devices/device.hpp"

#include "eng/app/state.hpp"
#include "shared/app_state.hpp"

namespace quillmere::devices {

// Places and scales a device by its kind, and spawns it from a description. Spawning refuses a bad
// team or kind first, then resets the running fields on a copy and derives the transform from that
// copy. Kinds without a case of their own, such as mines and drones, get a fixed scale that
// ignores the radius.
eng::Transform device_start_transform(const Device& device) {
  const float r = device.radius;
  eng::Transform transform = eng::Transform::from_translation(device.position);
  switch (static_cast<DeviceKind>(device.kind)) {
    case DeviceKind::SentryTurret:
      transform.scale = glm::vec3(0.5f);
      break;
    case DeviceKind::SmokeCloud:
    case DeviceKind::CausticMist:
      transform.translation += glm::vec3{0.0f, 0.8f, 0.0f};
      // The cloud grows with its effect radius: radius 2 gives a scale of 4.4 by 2.2 by 4.4.
      transform.scale = {2.2f * r, 1.1f * r, 2.2f * r};
      break;
    case DeviceKind::RainCloud:
      transform.translation += glm::vec3{0.0f, 7.0f, 0.0f};
      transform.scale = {2.2f * r, 0.484f * r, 2.2f * r};
      break;
    case DeviceKind::OrbitalStrike:
    case DeviceKind::CataclysmCharge:
      transform.translation += glm::vec3{0.0f, 0.12f, 0.0f};
      transform.scale = {r, 1.0f, r};
      break;
    default:
      transform.scale = glm::vec3(0.24f);
      break;
  }
  return transform;
}

void spawn_device(eng::Commands& commands, const Device& description, bool live) {
  if (description.team > 1 || description.kind >= DEVICE_KIND_COUNT) return;
  // Age, timer and live in the description are overwritten, so a caller's values for them have no
  // effect.
  Device device = description;
  device.age = 0.0f;
  device.timer = 0.0f;
  device.live = live;
  commands.spawn(device, device_start_transform(device),
                 eng::StateScoped<AppState>{AppState::Match});
}

}  // namespace quillmere::devices
