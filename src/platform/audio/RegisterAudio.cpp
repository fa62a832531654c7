/*
 * Tells the resource loader how to turn a sound file into a named clip, and exposes the audio
 * component's fields and methods to the registry by name.
 */
#include "platform/audio/RegisterAudio.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"

namespace eng {

void register_audio(Resources& resources, Registry& registry) {
  resources.register_kind(
      std::string(AudioClip::kAssetKind), {".wav", ".json"},
      [](Resources&, const std::filesystem::path& file, std::string_view path,
         LoadError& error) -> std::shared_ptr<Asset> {
        auto clip = load_clip_file(file, error);
        // The loader has already filled in the error, so a null clip is passed on as it is.
        if (!clip) return nullptr;
        clip->path = std::string(path);
        // A path without a slash is its own name: "Ding" stays "Ding".
        const auto slash = path.find_last_of('/');
        clip->name = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
        return clip;
      },
      "Sounds");
  registry.add<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip_)
      .field("volume", &AudioSource::volume_)
      .field("loop", &AudioSource::loop_)
      .field("playOnAwake", &AudioSource::play_on_awake_)
      .method("play", &AudioSource::play)
      .method("stop", &AudioSource::stop)
      .method("pause", &AudioSource::pause)
      .method("unPause", &AudioSource::unpause);
}

}  // namespace eng
