// The numbers the game's weapons, devices and specials emit their paint and hits with, as their
// rules give them: the bounds of what another peer's champion makes are worked out from these.
#pragma once

namespace quillmere::net {

inline constexpr float CM = 100.0f;

inline constexpr float CHARGE_SPLAT_GROWTH = 1.55f;  // a charger's end splat at full charge
inline constexpr float ROLL_SPLAT_GROWTH = 1.19f;    // a roller's or brush's stroke
inline constexpr float TRAIL_RADIUS = 0.55f;         // a flying shot's trail splat
inline constexpr float HITSCAN_TRAIL_RADIUS = 0.9f;  // a charger's at full charge
inline constexpr float BLADE_BLOB_PAINT = 0.9f;      // a swing's ink blob, of the paint radius
inline constexpr float BLADE_BLOB_DAMAGE = 0.45f;    // and of the damage
inline constexpr float CLUSTER_SMALL = 0.7f;         // a cluster's four small blasts, of its radius
inline constexpr float CURLER_PAINT = 0.9f;
inline constexpr float SPRINKLER_PAINT = 0.8f;
inline constexpr float RAIN_PAINT = 1.3f;
inline constexpr float SENTRY_PAINT = 0.7f;
inline constexpr float SENTRY_INTERVAL = 0.2f;
inline constexpr float ROCKET_PAINT = 0.8f;  // a special's rocket, of its radius
inline constexpr float CANNON_SPEED = 30.0f;
inline constexpr float JET_SPEED = 34.0f;
inline constexpr float JET_INTERVAL = 0.42f;
inline constexpr float FRENZY_SPEED = 15.0f;
inline constexpr float FRENZY_FUSE = 0.7f;
inline constexpr float FRENZY_INTERVAL = 0.32f;
inline constexpr float LANCE_PAINT = 1.2f;
inline constexpr float STRIKE_SPREAD = 0.125f;  // orbital strikes land D / 8 apart
// Specials take a full meter: a champion starts one at most this often, whatever it paints.
inline constexpr float SPECIAL_PERIOD_FLOOR = 1.0f;

}  // namespace quillmere::net
