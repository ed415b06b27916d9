#include "authoring/SimPlatform.h"

#include <utility>

namespace tessaroll {

void SimPlatform::PlaySound(std::string_view fileName) {
    // Recorded by the sound's name: "chop.wav" becomes "chop".
    std::string_view name = fileName;
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos) {
        name = name.substr(0, dot);
    }
    events_.emplace_back(name);
}

void SimPlatform::RoundEnded(RoundEnd end) {
    // Told before the end of the round resets score and lives.
    end_ = end;
    scoreAtEnd_ = game_.Score;
    livesAtEnd_ = game_.Lives;
}

void SimPlatform::ShowMessage(std::string_view text) {
    events_.emplace_back(text);
    result_ = text;
}

std::vector<std::string> SimPlatform::TakeEvents() {
    return std::exchange(events_, {});
}

}  // namespace tessaroll
