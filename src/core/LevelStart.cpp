#include "LevelStart.h"

#include "Game.h"

namespace tessaroll {

std::string_view OpponentRefusal(bool multiplayer, std::int32_t opponent) {
    if (multiplayer && opponent == OpponentNone) {
        return "Dies ist ein Multiplayer-Level! Bitte wählen sie zuerst einen Gegner!";
    }
    if (!multiplayer && opponent != OpponentNone) {
        return "Dies ist kein Multiplayer-Level! Bitte wählen sie einen Muliplayerlevel oder deaktivieren "
               "sie "
               "den Gegner!";
    }
    return {};
}

}  // namespace tessaroll
