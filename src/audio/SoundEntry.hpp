#pragma once
#include "engine/audio/Sound.hpp"

#include <memory>
#include <string>
#include <vector>

namespace game {

// One sound of an AudioPlayer list. `audio` is the owner's own sound object: an owner that is
// rebuilt makes new ones, so its sounds start again from the beginning.
struct SoundEntry {
    std::string id;                       // named in failure messages
    std::shared_ptr<audio::Sound> audio;
    double volume = 1;                    // the entry's own gain, 0..1
    bool loop = false;
};

// Lists are handed over as shared immutable vectors and compared by identity: a new list is a
// change even when it holds the same entries.
using SoundList = std::shared_ptr<const std::vector<SoundEntry>>;

inline SoundList makeSoundList(std::vector<SoundEntry> entries) {
    return std::make_shared<const std::vector<SoundEntry>>(std::move(entries));
}

} // namespace game
