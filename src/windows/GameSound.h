#pragma once

#include <string_view>

namespace tessaroll {

// Plays the sound file NAME that lies beside the program file, with sndPlaySoundW and SND_ASYNC: it
// returns at once, a new sound cuts off the one still playing, and a missing file plays the system's
// default sound. A file read whole once is played from memory after that (SND_MEMORY). Nothing
// reaches the game.
void PlayGameSound(std::string_view name);
// Stops the sound playing, if any: called before the program ends.
void StopGameSound();

}  // namespace tessaroll
