// Registers the audio module with the data layer: the "clip" asset kind (.wav files, .json
// synthesis recipes; every file under content/Sounds/ is a clip) and the AudioSource component
// with its authored fields.
#pragma once

namespace eng {

class Resources;
class Registry;

void register_audio(Resources& resources, Registry& registry);

}  // namespace eng
