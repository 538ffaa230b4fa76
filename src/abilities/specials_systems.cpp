// The systems that start specials and step ability timers, in the match group.
#include <algorithm>

#include "abilities/specials.hpp"

namespace quillmere::abilities {

// Turns special presses into effects and advances what is running, once for all champions per
// call. Both systems collect the hit boxes before looping, so every champion in a pass is tested
// against the same boxes, and both build a combat context over a frame local to the call.
// Activation gathers its beams and devices in that frame and hands them to the commands after the
// loop.
void activate_specials(weapons::CombatParams params, eng::Commands commands,
                       eng::Query<sim::Champion&, const sim::Intent&> champions,
                       eng::Local<std::vector<sim::ChampionHitBox>> hit_boxes) {
  const sim::MatchPhase phase = params.clock.read().phase;
  // Most frames nobody activates: touch nothing then, so the shared resources stay unchanged.
  bool any = false;
  for (auto [entity, champion, intent] : champions)
    any = any || can_activate_special(champion, intent, phase);
  if (!any) return;
  sim::collect_hit_boxes(champions, *hit_boxes);
  const std::vector<sim::ChampionHitBox>& boxes = *hit_boxes;
  weapons::CombatFrame frame;
  weapons::CombatContext ctx = weapons::combat_context(params, frame);
  for (auto [entity, champion, intent] : champions) {
    // The first pass only showed that somebody can activate, so each champion is checked again.
    if (can_activate_special(champion, intent, phase))
      activate_special(ctx, champion, intent, boxes);
  }
  weapons::flush_spawns(commands, frame.spawns);
}

void update_abilities(eng::Res<eng::Time> time, weapons::CombatParams params,
                      eng::ResMut<Intel> intel, eng::Query<sim::Champion&> champions,
                      eng::Local<std::vector<sim::ChampionHitBox>> hit_boxes) {
  // The cap keeps a long frame from running timers down by more than one combat step.
  const float dt = std::min(time->delta_secs(), weapons::MAX_COMBAT_STEP);
  const auto& reveal = intel.read().reveal;
  // Looks through read() first and takes mutable access only while some team's timer is running.
  if (std::any_of(reveal.begin(), reveal.end(), [](float t) { return t > 0.0f; }))
    step_intel(*intel, dt);
  sim::collect_hit_boxes(champions, *hit_boxes);
  const std::vector<sim::ChampionHitBox>& boxes = *hit_boxes;
  weapons::CombatFrame frame;
  weapons::CombatContext ctx = weapons::combat_context(params, frame);
  for (auto [entity, champion] : champions) update_champion_abilities(ctx, champion, dt, boxes);
}

}  // namespace quillmere::abilities
