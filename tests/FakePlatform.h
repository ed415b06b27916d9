#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Game.h"
#include "core/LevelStart.h"

namespace tessaroll::testkit {

// A Platform that answers key queries from a script and writes every call down, in order, as a
// short text such as "key Left", "sound chop.wav", "label2 3 Leben", "fill 10 10 60 30", "removed 1_6 8".
class FakePlatform final : public Platform {
  public:
    std::int32_t outerWidth = UsualOuterWidth;
    std::int32_t outerHeight = UsualOuterHeight;
    std::vector<Key> held;           // keys that read as held
    std::vector<std::string> calls;  // every call, in order
    bool timerEnabled = false;
    std::map<MenuItem, bool> menu;
    std::string label1;
    std::string label2;
    // A snapshot of the game at the moment a message box opens (set gameToWatch to take it).
    const Game* gameToWatch = nullptr;
    Game atMessage{};

    bool KeyHeld(Key key) override {
        calls.push_back("key " + KeyName(key));
        for (Key k : held) {
            if (k == key) {
                return true;
            }
        }
        return false;
    }
    std::int32_t OuterWidth() override { return outerWidth; }
    std::int32_t OuterHeight() override { return outerHeight; }
    void FillPlayfieldRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override {
        calls.push_back("fill " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) +
                        " " + std::to_string(b));
    }
    void PlaySound(std::string_view name) override { calls.push_back("sound " + std::string(name)); }
    void ShowMessage(std::string_view text) override {
        calls.push_back("message " + std::string(text));
        if (gameToWatch != nullptr) {
            atMessage = *gameToWatch;
        }
    }
    void EnableMenuItem(MenuItem item, bool enabled) override {
        menu[item] = enabled;
        calls.push_back(std::string(enabled ? "enable " : "disable ") + MenuName(item));
    }
    void EnableFrameTimer(bool enabled) override {
        timerEnabled = enabled;
        calls.push_back(enabled ? "timer on" : "timer off");
    }
    void SetLabel(StatusLabel label, std::string_view text) override {
        (label == StatusLabel::Label1 ? label1 : label2) = text;
        calls.push_back(std::string(label == StatusLabel::Label1 ? "label1 " : "label2 ") +
                        std::string(text));
    }
    void LifeLost() override { calls.push_back("lost"); }
    void BrickRemoved(int row, int column, std::int32_t typ) override {
        calls.push_back("removed " + std::to_string(row) + "_" + std::to_string(column) + " " +
                        std::to_string(typ));
    }
    void RoundEnded(RoundEnd end) override {
        calls.push_back(end == RoundEnd::Won ? "round won" : "round lost");
    }

    static std::string KeyName(Key key) {
        static const char* const names[] = {"Left", "Right", "Up", "Down", "Kp4", "Kp6", "Kp2", "Kp8"};
        return names[static_cast<int>(key)];
    }
    static std::string MenuName(MenuItem item) {
        static const char* const names[] = {"Spielstarten1", "Levelladen1", "Multiplayer1", "Pause1"};
        return names[static_cast<int>(item)];
    }
};

}  // namespace tessaroll::testkit
