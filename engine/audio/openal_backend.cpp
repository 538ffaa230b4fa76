// OpenAL Soft mixing into a loopback device whose output SDL's audio callback pulls, so the
// same path runs with a real sound card and with SDL's dummy driver.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL.h>
#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/audio/audio.hpp"
#include "eng/core/log.hpp"

namespace eng {

namespace {

// Mixes the voices with OpenAL Soft and lets SDL carry the result to the sound device. open sets
// up SDL's device, then the mixer and one source per voice; after that SDL calls pull whenever it
// needs samples, and pull renders them straight into SDL's buffer. start, stop and finished act on
// the source at the voice's index, and samples are uploaded once per clip id. Both libraries must
// agree on the rate and channel count, so these constants feed both.
constexpr int MIX_RATE = 48000;
constexpr int MIX_CHANNELS = 2;

// ALSA prints its own lines on stderr for every probe that finds no card, before our log says
// the same once; they go to our debug log instead.
void alsa_message(const char* file, int line, const char* function, int err, const char* format,
                  ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Longer messages are cut to 511 characters and the closing zero.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  log::logger("eng::audio")
      ->debug("ALSA {}:{} ({}) {}{}", file, line, function, text,
              err != 0 ? std::string(": ") + snd_strerror(err) : std::string());
}

class OpenAlBackend final : public AudioBackend {
 public:
  ~OpenAlBackend() override { shut_down(); }

  // False with the reason when a step fails; the destructor undoes what was done.
  bool open(std::size_t voices, std::string& error) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
      error = "OpenAL without ALC_SOFT_loopback";
      return false;
    }
    open_loopback_ = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (open_loopback_ == nullptr || render_ == nullptr) {
      error = "ALC_SOFT_loopback functions missing";
      return false;
    }
    if (!open_sdl_device(error) || !open_mixer(error)) return false;
    sources_.resize(voices, 0);
    alGenSources(static_cast<ALsizei>(voices), sources_.data());
    if (alGetError() != AL_NO_ERROR) {
      // Keeps shut_down from deleting source names that were not made.
      sources_.clear();
      error = "cannot make OpenAL sources";
      return false;
    }
    for (ALuint s : sources_) {
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);  // heard at the listener: never positioned
      alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
    // SDL opens devices paused, so pull has not run so far. This comes last because pull runs on
    // SDL's audio thread and needs render_ and device_ set.
    SDL_PauseAudioDevice(sdl_device_, 0);
    return true;
  }

  bool start(std::uint32_t voice, AssetId clip_id, const AudioClip& clip, float volume, float speed,
             bool looping) override {
    const ALuint buffer = buffer_for(clip_id, clip);
    if (buffer == 0) return false;
    const ALuint s = sources_[voice];
    // OpenAL refuses a new buffer on a source that is still playing.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(s, AL_GAIN, volume);
    alSourcef(s, AL_PITCH, speed);
    alSourcei(s, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    alSourcePlay(s);
    // OpenAL holds the first error until it is read, so one check covers the calls above.
    return alGetError() == AL_NO_ERROR;
  }

  void stop(std::uint32_t voice) override {
    alSourceStop(sources_[voice]);
    // Lets go of the buffer, which OpenAL will not delete while a source holds it.
    alSourcei(sources_[voice], AL_BUFFER, 0);
  }

  // Playback moves with the samples SDL pulls, so frame time is not used.
  void advance(double) override {}

  bool finished(std::uint32_t voice) const override {
    // If the query fails this value stays, and the voice counts as finished.
    ALint state = AL_STOPPED;
    alGetSourcei(sources_[voice], AL_SOURCE_STATE, &state);
    return state == AL_STOPPED || state == AL_INITIAL;
  }

  const char* name() const override { return driver_name_.c_str(); }

 private:
  static void SDLCALL pull(void* user, Uint8* stream, int length) {
    auto* self = static_cast<OpenAlBackend*>(user);
    // SDL counts bytes and OpenAL counts frames: 8192 / (4 * 2) = 1024 frames.
    self->render_(self->device_, stream, length / static_cast<int>(sizeof(float) * MIX_CHANNELS));
  }

  bool try_open_sdl(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = std::string("SDL audio: ") + SDL_GetError();
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = MIX_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = MIX_CHANNELS;
    want.samples = 1024;
    want.callback = &OpenAlBackend::pull;
    // SDL keeps this pointer for pull, so the object must stay at its address until the device is
    // closed.
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the device wants, the mixer's format stays fixed.
    sdl_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (sdl_device_ == 0) {
      error = std::string("SDL audio device: ") + SDL_GetError();
      // Balances the init above, so the dummy attempt can start the subsystem afresh. sdl_device_
      // stays 0, which keeps shut_down from quitting it a second time.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_name_ = std::string("OpenAL Soft via SDL ") + (driver != nullptr ? driver : "?");
    return true;
  }

  // The default driver first; with no device there, SDL's dummy driver keeps the same path.
  bool open_sdl_device(std::string& error) {
    // Set before SDL probes for devices, or the first messages would still reach stderr.
    snd_lib_error_set_handler(&alsa_message);
    if (try_open_sdl(error)) return true;
    log::logger("eng::audio")->warn("no sound device ({}): the game plays without sound", error);
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    const bool opened = try_open_sdl(error);
    // Undone whether or not the retry worked, so the forced driver does not affect later audio
    // opens.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return opened;
  }

  bool open_mixer(std::string& error) {
    device_ = open_loopback_(nullptr);
    if (device_ == nullptr) {
      error = "cannot open the OpenAL loopback device";
      return false;
    }
    // Pairs of name and value, ended by 0. They must match the format requested in try_open_sdl,
    // as pull converts nothing.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 MIX_RATE,
                                 0};
    context_ = alcCreateContext(device_, attributes);
    // Source and buffer calls act on the current context, so open can make sources only after
    // this.
    if (context_ == nullptr || alcMakeContextCurrent(context_) == ALC_FALSE) {
      error = "cannot make the OpenAL context";
      return false;
    }
    return true;
  }

  // Uploads a clip the first time its id is played and keeps the buffer until shut_down. Later
  // calls with that id return it without looking at `clip`. A result of 0 means failure and is not
  // stored, so the next request tries again.
  ALuint buffer_for(AssetId id, const AudioClip& clip) {
    if (auto it = buffers_.find(id); it != buffers_.end()) return it->second;
    if (clip.samples.empty() || clip.sample_rate == 0 || (clip.channels != 1 && clip.channels != 2))
      return 0;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // OpenAL copies the samples, so the clip need not outlive this call. The size is in bytes:
    // 1000 stereo frames are 2000 samples, or 4000 bytes.
    alBufferData(buffer, clip.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                 clip.samples.data(),
                 static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)),
                 static_cast<ALsizei>(clip.sample_rate));
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      return 0;
    }
    buffers_.emplace(id, buffer);
    return buffer;
  }

  // Also runs after an open that stopped halfway, so it tests each handle before releasing it.
  void shut_down() {
    // The callback must stop before the device it renders goes.
    if (sdl_device_ != 0) {
      SDL_CloseAudioDevice(sdl_device_);
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      sdl_device_ = 0;
    }
    if (context_ != nullptr) {
      // Sources go before buffers, because a buffer still attached to a source cannot be deleted.
      if (!sources_.empty())
        alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
      for (auto& [id, buffer] : buffers_) alDeleteBuffers(1, &buffer);
      // The context is released before it is destroyed, and it must be gone before its device can
      // be closed.
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
      context_ = nullptr;
    }
    if (device_ != nullptr) {
      alcCloseDevice(device_);
      device_ = nullptr;
    }
  }

  LPALCLOOPBACKOPENDEVICESOFT open_loopback_ = nullptr;
  LPALCRENDERSAMPLESSOFT render_ = nullptr;
  SDL_AudioDeviceID sdl_device_ = 0;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  // Indexed by voice number.
  std::vector<ALuint> sources_;
  std::unordered_map<AssetId, ALuint> buffers_;
  std::string driver_name_;
};

}  // namespace

std::unique_ptr<AudioBackend> make_device_backend(std::size_t voices, std::string& error) {
  auto backend = std::make_unique<OpenAlBackend>();
  // On failure the half-opened backend is destroyed here, and its destructor releases what open
  // had made.
  if (!backend->open(voices, error)) return nullptr;
  return backend;
}

}  // namespace eng
