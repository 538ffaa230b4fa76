// Sound synthesis from sweeps, filtered noise and envelopes; one small recipe per cue.
#include "sounds.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "eng/core/check.hpp"

namespace quillmere::assetgen {
namespace {

// Synthesises cues sample by sample. synthesise picks a recipe, which sets up oscillators, noise
// and filters and passes render a function of time; render adds the edge fades, and normalise then
// brings the result to PEAK. crowd_loop instead pulls samples straight from a Crowd and blends the
// ends together, and encode_wav packs finished samples into bytes. The generators carry state from
// one sample to the next, so samples must be produced in time order.
constexpr float TAU = 2.0F * std::numbers::pi_v<float>;
constexpr float DT = 1.0F / static_cast<float>(SAMPLE_RATE);

// xorshift32 white noise in -1..1; each recipe seeds its own so files never depend on order.
struct Noise {
  // Must start non-zero: the shifts map 0 to 0, and next() would return -1 forever.
  std::uint32_t state;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The upper 24 bits fit a float exactly: 0 gives -1, 8388608 gives 0, and the largest value
    // stays just below 1.
    return static_cast<float>(state >> 8) / 8388608.0F - 1.0F;
  }
};

// One-pole filter: y closes the fraction k of its distance to x at each step. It also serves to
// glide control values such as levels and pitches.
struct LowPass {
  float y = 0.0F;
  // No real cutoff is negative, so the first step computes k.
  float cutoff = -1.0F;
  float k = 0.0F;
  float step(float x, float hz) {
    if (hz != cutoff) {  // the coefficient is only recomputed when the cutoff moves
      cutoff = hz;
      k = 1.0F - std::exp(-TAU * hz * DT);
    }
    y += k * (x - y);
    return y;
  }
};

// Band-pass biquad whose centre may move every sample.
struct BandPass {
  // The last two inputs and outputs; the filter needs them in sequence, so one object serves one
  // signal.
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  float centre = -1.0F, q = 0.0F;
  float b0 = 0, a1 = 0, a2 = 0;
  float step(float x, float hz, float quality) {
    if (hz != centre || quality != q) {
      centre = hz;
      q = quality;
      // Clamping keeps a moving centre away from 0 Hz, where alpha and with it the output gain
      // would be zero. A higher quality makes alpha smaller and the band narrower.
      const float w = TAU * std::clamp(hz, 20.0F, 18000.0F) * DT;
      const float alpha = std::sin(w) / (2.0F * quality);
      const float a0 = 1.0F + alpha;
      b0 = alpha / a0;
      // Stored with the sign already turned, which is why the a1 term is added below while the a2
      // term is subtracted.
      a1 = 2.0F * std::cos(w) / a0;
      a2 = (1.0F - alpha) / a0;
    }
    const float y = b0 * (x - x2) + a1 * y1 - a2 * y2;
    // The older value must be shifted first, or both slots would hold the newest one.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// A sine whose frequency may change every sample.
struct Osc {
  // Counted in cycles from 0 to 1, not radians. Accumulating it keeps the wave continuous when hz
  // changes, where sin(TAU * hz * t) would jump.
  float phase = 0.0F;
  float sine(float hz) {
    phase = std::fmod(phase + hz * DT, 1.0F);
    return std::sin(TAU * phase);
  }
  // Advances the same phase as sine(), so calling both on one object would run it twice per
  // sample. Phase 0.25 gives -0.5.
  float saw(float hz) {
    phase = std::fmod(phase + hz * DT, 1.0F);
    return 2.0F * phase - 1.0F;
  }
};

// Falls from 1 at t = 0 to about 0.37 at tau. Callers that pass std::abs(t - x) get a peak at x
// with a tail on both sides.
float decay(float t, float tau) { return std::exp(-t / tau); }

// Short fade in and out so no cue starts or stops with a click.
float edges(float t, float length, float in = 0.002F, float out = 0.01F) {
  // Two clamped ramps multiplied together. With the defaults the gain is 0 at t = 0, 0.5 at 1 ms
  // and 1 from 2 ms until 10 ms before the end.
  return std::clamp(t / in, 0.0F, 1.0F) * std::clamp((length - t) / out, 0.0F, 1.0F);
}

// Glides exponentially: 900 to 160 with tau 0.012 has reached about 432 after 12 ms.
float sweep(float t, float from, float to, float tau) {
  return to + (from - to) * std::exp(-t / tau);
}

// Calls `sample` exactly once per output sample with rising t, which lets recipes step their
// oscillators and filters inside the lambda.
template <typename F>
std::vector<float> render(float seconds, F&& sample) {
  // Rounds down, so a duration below one sample gives an empty vector; synthesise checks for that.
  const auto count = static_cast<std::size_t>(seconds * static_cast<float>(SAMPLE_RATE));
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) * DT;
    out[i] = sample(t) * edges(t, seconds);
  }
  return out;
}

void normalise(std::vector<float>& samples) {
  float peak = 0.0F;
  for (const float s : samples) {
    peak = std::max(peak, std::abs(s));
  }
  // An empty or all-zero buffer has peak 0 and would lead to a division by zero below.
  CHECK(peak > 0.0F, "a synthesised sound is not silent");
  for (float& s : samples) {
    s *= PEAK / peak;
  }
}

std::vector<float> ink_pop(float seconds) {
  Osc pop, bubble;
  Noise n{0x1234567U};
  BandPass bp;
  return render(seconds, [&](float t) {
    const float body = pop.sine(sweep(t, 900.0F, 160.0F, 0.012F)) * decay(t, 0.03F);
    const float spray =
        bp.step(n.next(), sweep(t, 2200.0F, 500.0F, 0.03F), 1.5F) * decay(t, 0.025F);
    // The pitch wobbles between 800 and 1800 Hz, and the layer swells around 40 ms, after the main
    // pop has largely faded.
    const float wet = bubble.sine(1300.0F + 500.0F * std::sin(TAU * 60.0F * t)) *
                      decay(std::abs(t - 0.04F), 0.006F) * 0.4F;
    return body + 1.6F * spray + wet;
  });
}

std::vector<float> zap(float seconds) {
  Osc o;
  Noise n{0x2345678U};
  LowPass lp;
  return render(seconds, [&](float t) {
    const float f = sweep(t, 1800.0F, 320.0F, 0.09F) * (1.0F + 0.04F * std::sin(TAU * 38.0F * t));
    // t stays below seconds, so the base of the power is never negative; the saw fades out exactly
    // over the cue's length.
    const float zap = o.saw(f) * std::pow(1.0F - t / seconds, 1.5F);
    const float sizzle = (n.next() - lp.step(n.next(), 3000.0F)) * 0.25F * decay(t, 0.12F);
    return zap + sizzle;
  });
}

std::vector<float> rumble(float seconds) {
  Noise n{0x3456789U};
  LowPass lp;
  BandPass bp;
  return render(seconds, [&](float t) {
    // The 28 Hz tremolo moves the gain between 0.2 and 1, so the noise throbs without dropping
    // out.
    const float rumble = lp.step(n.next(), 900.0F) * (0.6F + 0.4F * std::sin(TAU * 28.0F * t));
    const float gurgle = bp.step(n.next(), 500.0F + 300.0F * std::sin(TAU * 9.0F * t), 4.0F);
    // A 30 ms attack multiplied by a straight fall to zero at the end.
    const float env = std::min(t / 0.03F, 1.0F) * (1.0F - t / seconds);
    return (2.0F * rumble + gurgle) * env;
  });
}

std::vector<float> splat(float seconds) {
  Osc thump;
  Noise n{0x456789AU};
  BandPass bp;
  return render(seconds, [&](float t) {
    const float low = thump.sine(sweep(t, 160.0F, 70.0F, 0.03F)) * decay(t, 0.04F);
    // Noise in a band sliding down from 1400 toward 600 Hz, decaying a little slower than the
    // thump below it.
    const float wet = bp.step(n.next(), sweep(t, 1400.0F, 600.0F, 0.05F), 1.2F) * decay(t, 0.05F);
    return low + 2.0F * wet;
  });
}

std::vector<float> boom(float seconds) {
  Osc boom;
  Noise n{0x56789ABU};
  LowPass lp, lp2;
  return render(seconds, [&](float t) {
    const float low = boom.sine(sweep(t, 90.0F, 34.0F, 0.15F)) * decay(t, 0.25F);
    // Two low-passes in series cut the highs more steeply than one. The first closes from 1200
    // toward 90 Hz, so the noise darkens as it fades.
    const float rumble =
        lp2.step(lp.step(n.next(), sweep(t, 1200.0F, 90.0F, 0.08F)), 400.0F) * decay(t, 0.2F);
    // Unfiltered noise, gone within a few hundredths of a second, marks the onset.
    const float crack = n.next() * decay(t, 0.006F);
    return low + 3.0F * rumble + 0.3F * crack;
  });
}

std::vector<float> whoosh(float seconds) {
  Noise n{0x6789ABCU};
  BandPass bp;
  return render(seconds, [&](float t) {
    // One hump, 0 to 1 and back, drives both brightness and loudness: the band centre peaks at
    // 2500 Hz halfway. Squaring it below softens the start and end.
    const float shape = std::sin(std::numbers::pi_v<float> * t / seconds);
    return bp.step(n.next(), 500.0F + 2000.0F * shape, 2.0F) * shape * shape;
  });
}

std::vector<float> ding(float seconds) {
  Osc a, b;
  Noise n{0x789ABCDU};
  return render(seconds, [&](float t) {
    // The partials stand 2:3, a fifth apart; the noise lasts about a millisecond and acts as the
    // strike.
    return (a.sine(2400.0F) + 0.5F * b.sine(3600.0F)) * decay(t, 0.015F) +
           n.next() * decay(t, 0.0008F);
  });
}

std::vector<float> thud(float seconds) {
  Osc o;
  Noise n{0x89ABCDEU};
  LowPass lp;
  return render(seconds, [&](float t) {
    return o.sine(sweep(t, 130.0F, 60.0F, 0.08F)) * decay(t, 0.07F) +
           2.0F * lp.step(n.next(), 400.0F) * decay(t, 0.05F);
  });
}

std::vector<float> knock_out(float seconds) {
  Osc tone;
  Noise n{0x9ABCDEFU};
  BandPass bp;
  return render(seconds, [&](float t) {
    const float burst = bp.step(n.next(), sweep(t, 2500.0F, 250.0F, 0.15F), 0.9F) * decay(t, 0.15F);
    // Drops two octaves over the cue, from 880 to 220 Hz, whatever its length.
    const float fall = tone.sine(880.0F * std::pow(0.25F, t / seconds));
    // Taken from the sign of the same sine, so both waves stay in phase and glide together.
    const float square = fall > 0.0F ? 0.3F : -0.3F;
    return 2.0F * burst + (0.5F * fall + square) * decay(t, 0.25F);
  });
}

std::vector<float> rise(float seconds) {
  Osc o;
  return render(seconds, [&](float t) {
    // Climbs from 300 to 810 Hz while the level falls in a straight line to zero.
    return o.sine(300.0F * std::pow(2.7F, t / seconds)) * std::min(t / 0.005F, 1.0F) *
           (1.0F - t / seconds);
  });
}

// Water: filtered noise with a moving cutoff and a few bubbles gliding in pitch.
std::vector<float> splash(float seconds, bool into, std::uint32_t seed) {
  Osc low, bubble;
  Noise n{seed};
  LowPass lp;
  return render(seconds, [&](float t) {
    // k runs 0 to 1 going in and 1 to 0 coming out, so one cutoff formula serves both: 3000 down
    // to 300 Hz for the dive, 300 up to 3000 for the exit.
    const float k = into ? t / seconds : 1.0F - t / seconds;
    const float cutoff = 300.0F * std::pow(10.0F, 1.0F - k);
    const float water =
        lp.step(n.next(), cutoff) * (into ? decay(t, 0.12F) : 0.3F + 0.7F * (t / seconds));
    // Bubbles fall from 600 to 200 Hz going in and climb from 200 to 700 coming out, pulsing 18
    // times a second.
    const float bub = bubble.sine(into ? 600.0F - 400.0F * k : 200.0F + 500.0F * (t / seconds)) *
                      (0.5F + 0.5F * std::sin(TAU * 18.0F * t));
    const float plunge = into ? low.sine(sweep(t, 220.0F, 80.0F, 0.06F)) * decay(t, 0.06F) : 0.0F;
    return 2.5F * water + 0.3F * bub + plunge;
  });
}

std::vector<float> tone(float seconds, float hz) {
  Osc a, b;
  return render(seconds, [&](float t) {
    // These longer fades multiply with the ones render applies.
    return (a.sine(hz) + 0.2F * b.sine(2.0F * hz)) * edges(t, seconds, 0.005F, 0.025F);
  });
}

std::vector<float> horn(float seconds) {
  Osc a, b, c;
  LowPass lp;
  return render(seconds, [&](float t) {
    // One vibrato of 0.6 percent is shared by the three voices, so the chord's intervals stay
    // fixed while it moves.
    const float vib = 1.0F + 0.006F * std::sin(TAU * 5.0F * t);
    // 233, 294 and 349 Hz form a B flat major triad.
    const float chord = a.saw(233.0F * vib) + b.saw(294.0F * vib) + c.saw(349.0F * vib);
    return lp.step(chord, 1800.0F) * edges(t, seconds, 0.03F, 0.15F);
  });
}

std::vector<float> tick(float seconds) {
  Osc o;
  Noise n{0xABCDEF1U};
  return render(seconds, [&](float t) {
    return o.sine(3000.0F) * decay(t, 0.004F) + 0.5F * n.next() * decay(t, 0.001F);
  });
}

std::vector<float> footfall(float seconds) {
  Osc o;
  Noise n{0xBCDEF12U};
  LowPass lp;
  return render(seconds, [&](float t) {
    return 2.0F * lp.step(n.next(), 500.0F) * decay(t, 0.018F) +
           0.6F * o.sine(90.0F) * decay(t, 0.02F);
  });
}

std::vector<float> landing(float seconds) {
  Osc o;
  Noise n{0xCDEF123U};
  LowPass lp;
  BandPass bp;
  return render(seconds, [&](float t) {
    // The band noise peaks at 20 ms, a moment after the thump; at t = 0 it is at about half
    // strength.
    return o.sine(sweep(t, 110.0F, 50.0F, 0.04F)) * decay(t, 0.05F) +
           2.0F * lp.step(n.next(), 800.0F) * decay(t, 0.06F) +
           bp.step(n.next(), 1200.0F, 1.0F) * decay(std::abs(t - 0.02F), 0.03F);
  });
}

std::vector<float> pulse(float seconds) {
  Osc o;
  LowPass lp;
  return render(seconds, [&](float t) {
    // Two beeps of 80 ms with a 70 ms gap. The oscillator below keeps running through the gap, and
    // the low-pass rounds off the switching steps.
    const bool on = t < 0.08F || (t > 0.15F && t < 0.23F);
    const float s = o.sine(660.0F) > 0.0F ? 1.0F : -1.0F;
    return lp.step(on ? s : 0.0F, 2500.0F);
  });
}

// One talker: a buzzing voice through two vowel formants, syllable after syllable.
class Talker {
 public:
  // Pitch and first delay are drawn from the talker's own noise, so seeds decide the voice: calm
  // ones lie between 110 and 230 Hz, fully excited ones between 190 and 310. The random delay
  // keeps talkers from starting together.
  Talker(std::uint32_t seed, float excitement) : rng_{seed}, excitement_(excitement) {
    base_pitch_ = 110.0F + 120.0F * unit() + 80.0F * excitement;
    timer_ = 0.3F * unit();
  }

  float next() {
    timer_ -= DT;
    if (timer_ <= 0.0F) {
      // A syllable lasts 0.1 to 0.32 s. The draws below all come from the generator that also
      // feeds the buzz, so adding or reordering one changes every later sample.
      timer_ = 0.1F + 0.22F * unit();
      // Pauses between words; excited voices rarely pause.
      target_level_ = unit() < 0.3F - 0.2F * excitement_ ? 0.0F : 0.35F + 0.65F * unit();
      f1_target_ = 300.0F + 500.0F * unit();
      f2_target_ = 900.0F + 1400.0F * unit();
      pitch_target_ = base_pitch_ * (0.85F + 0.3F * unit() + 0.5F * excitement_ * unit());
    }
    // Level and pitch glide to their targets, since jumping at each syllable would click.
    level_ = level_lp_.step(target_level_, 18.0F);
    const float pitch = pitch_lp_.step(pitch_target_, 6.0F);
    // Formants glide slowly; moving the filters every 64 samples is inaudible and cheap.
    if (++tick_ % 64 == 0) {
      // The filter's coefficient assumes one step per sample. Called every 64th, it needs 64 times
      // the cutoff to move as far as 64 steps at 12 Hz would.
      f1_ = f1_lp_.step(f1_target_, 12.0F * 64.0F);
      f2_ = f2_lp_.step(f2_target_, 12.0F * 64.0F);
    }
    const float f1 = f1_;
    const float f2 = f2_;
    const float buzz = glottis_.saw(pitch) + 0.15F * rng_.next();
    // Both formants filter the same buzz side by side and are summed, the upper one quieter.
    return level_ * (formant1_.step(buzz, f1, 5.0F) + 0.6F * formant2_.step(buzz, f2, 7.0F));
  }

 private:
  float unit() { return 0.5F * (rng_.next() + 1.0F); }

  Noise rng_;
  float excitement_;
  float base_pitch_ = 150.0F;
  float timer_ = 0.0F;
  float target_level_ = 0.0F, level_ = 0.0F;
  float f1_target_ = 500.0F, f2_target_ = 1500.0F, pitch_target_ = 150.0F;
  float f1_ = 500.0F, f2_ = 1500.0F;
  unsigned tick_ = 0;
  LowPass level_lp_, f1_lp_, f2_lp_, pitch_lp_;
  Osc glottis_;
  BandPass formant1_, formant2_;
};

// A stand full of people: many talkers over a soft noise bed, with claps when excited.
class Crowd {
 public:
  Crowd(std::uint32_t seed, int talkers, float excitement) : rng_{seed}, excitement_(excitement) {
    for (int i = 0; i < talkers; ++i) {
      // Mixes the index into the seed so that talkers differ; unsigned overflow wraps, and the
      // same arguments always rebuild the same crowd.
      talkers_.emplace_back(seed * 2654435761U + static_cast<std::uint32_t>(i) * 40503U + 1U,
                            excitement);
    }
  }

  float next() {
    float voices = 0.0F;
    for (Talker& t : talkers_) {
      voices += t.next();
    }
    // Noise low-passed at 0.8 Hz drifts slowly and makes the bed swell and sink.
    const float bed =
        bed_band_.step(rng_.next(), 900.0F, 0.7F) * (1.0F + 3.0F * swell_.step(rng_.next(), 0.8F));
    // Noise is spread over -1..1, so at excitement 1 a clap starts about once in 1700 samples; at
    // 0 the threshold is 1, which next() never exceeds.
    const float clap_trigger = rng_.next() > 1.0F - 0.0012F * excitement_ ? 1.0F : 0.0F;
    // A trigger sets the envelope to 1, and it then halves about every 138 samples.
    clap_env_ = std::max(clap_env_ * 0.995F, clap_trigger);
    const float clap = clap_band_.step(rng_.next(), 2000.0F, 0.8F) * clap_env_;
    // Unrelated voices add up by power, so dividing by the root of their number keeps the level
    // similar for 16 or 20 talkers. At least one is needed.
    const float mix =
        voices / std::sqrt(static_cast<float>(talkers_.size())) + 0.6F * bed + 1.5F * clap;
    // Heard across a stadium: the air and the distance take the top off.
    return tone_[1].step(tone_[0].step(mix, 3200.0F), 3200.0F);
  }

 private:
  Noise rng_;
  float excitement_;
  std::vector<Talker> talkers_;
  BandPass bed_band_, clap_band_;
  LowPass swell_;
  std::array<LowPass, 2> tone_{};
  float clap_env_ = 0.0F;
};

std::vector<float> cheer(float seconds) {
  Crowd crowd(0xDEF1234U, 16, 1.0F);
  Osc whoo;
  Noise n{0x2468ACEU};
  BandPass formant;
  return render(seconds, [&](float t) {
    // Rises over 0.25 s and falls over the last 0.9 s.
    const float env = std::min(t / 0.25F, 1.0F) * std::clamp((seconds - t) / 0.9F, 0.0F, 1.0F);
    // Glides from 420 up to 680 Hz at 0.6 s and back by 1.2 s, then holds 420.
    const float pitch =
        420.0F + 260.0F * std::sin(std::numbers::pi_v<float> * std::min(t / 1.2F, 1.0F));
    const float shout = formant.step(whoo.saw(pitch) + 0.3F * n.next(), 900.0F, 2.0F);
    return env * (crowd.next() + 0.25F * shout);
  });
}

std::vector<float> chime(float seconds) {
  Osc a, b, c;
  return render(seconds, [&](float t) {
    return (a.sine(1568.0F) + 0.5F * b.sine(2349.0F) + 0.2F * c.sine(3136.0F)) * decay(t, 0.1F) *
           std::min(t / 0.002F, 1.0F);
  });
}

}  // namespace

// Each recipe is deterministic, so equal input gives equal samples. pitch_hz is read by Tone
// alone, and a recipe value without a case leaves s empty for the check below.
std::vector<float> synthesise(const audio::Synthesis& synthesis) {
  using audio::SoundRecipe;
  const float seconds = synthesis.seconds;
  std::vector<float> s;
  switch (synthesis.recipe) {
    case SoundRecipe::InkPop:
      s = ink_pop(seconds);
      break;
    case SoundRecipe::Zap:
      s = zap(seconds);
      break;
    case SoundRecipe::Rumble:
      s = rumble(seconds);
      break;
    case SoundRecipe::Splat:
      s = splat(seconds);
      break;
    case SoundRecipe::Boom:
      s = boom(seconds);
      break;
    case SoundRecipe::Whoosh:
      s = whoosh(seconds);
      break;
    case SoundRecipe::Ding:
      s = ding(seconds);
      break;
    case SoundRecipe::Thud:
      s = thud(seconds);
      break;
    case SoundRecipe::Knockout:
      s = knock_out(seconds);
      break;
    case SoundRecipe::Rise:
      s = rise(seconds);
      break;
    case SoundRecipe::SplashIn:
      s = splash(seconds, true, 0xEF12345U);
      break;
    case SoundRecipe::SplashOut:
      s = splash(seconds, false, 0xF123456U);
      break;
    case SoundRecipe::Tone:
      s = tone(seconds, synthesis.pitch_hz);
      break;
    case SoundRecipe::Horn:
      s = horn(seconds);
      break;
    case SoundRecipe::Tick:
      s = tick(seconds);
      break;
    case SoundRecipe::Footfall:
      s = footfall(seconds);
      break;
    case SoundRecipe::Landing:
      s = landing(seconds);
      break;
    case SoundRecipe::Pulse:
      s = pulse(seconds);
      break;
    case SoundRecipe::Cheer:
      s = cheer(seconds);
      break;
    case SoundRecipe::Chime:
      s = chime(seconds);
      break;
  }
  CHECK(!s.empty(), "every recipe makes a sound");
  normalise(s);
  return s;
}

std::vector<float> crowd_loop() {
  const auto length =
      static_cast<std::size_t>(CROWD_LOOP_SECONDS * static_cast<float>(SAMPLE_RATE));
  // One second's worth of samples; the loop must last at least that long.
  const std::size_t fade = SAMPLE_RATE;
  Crowd crowd(0x13579BDU, 20, 0.25F);
  std::vector<float> raw(length + fade);
  for (float& sample : raw) {
    sample = crowd.next();
  }
  // The head is cross-faded with what follows the tail, so the last sample leads
  // straight into the first; equal power keeps the level steady through the fade.
  std::vector<float> out(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(length));
  for (std::size_t i = 0; i < fade; ++i) {
    const float w = static_cast<float>(i) / static_cast<float>(fade);
    // At i = 0 only raw[length] is heard, the direct successor of the last output sample. Halfway
    // both gains are about 0.707, and their squares add up to 1 throughout.
    out[i] = raw[i] * std::sqrt(w) + raw[length + i] * std::sqrt(1.0F - w);
  }
  normalise(out);
  return out;
}

std::vector<std::uint8_t> encode_wav(std::span<const float> samples) {
  std::vector<std::uint8_t> out;
  // Writing byte by byte, lowest first, gives the little-endian layout WAV requires on any host.
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
  };
  const auto u16 = [&](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The size leaves out the first 8 bytes. For 100 samples data_size is 200, this field 236 and
  // the whole result 244 bytes.
  u32(36 + data_size);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(SAMPLE_RATE);
  // Bytes per second, then bytes per sample frame, then bits per sample; all three must change
  // together with the sample format.
  u32(SAMPLE_RATE * 2);
  u16(2);
  u16(16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  u32(data_size);
  for (const float s : samples) {
    // Clamping comes before the conversion, as values beyond full scale wouldn't fit 16 bits. 0.5
    // becomes 16384, and -1 becomes -32767, mirroring +1.
    const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0F, 1.0F) * 32767.0F));
    u16(static_cast<std::uint16_t>(v));
  }
  return out;
}

}  // namespace quillmere::assetgen
