/*
 * Checks a level against the chosen opponent first and touches the menus and the grid only when it
 * fits, so a refusal leaves both as they were.
 */
#include "core/LevelStart.h"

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
    // An empty view is the sign of a fit that LoadLevel tests for.
    return {};
}

std::string_view LoadLevel(Game& game, Platform& platform, const Level& level) {
    // The message points to a string literal, so it stays valid after both functions have
    // returned.
    if (const std::string_view refusal = OpponentRefusal(level.multiplayer, game.Opponent);
        !refusal.empty()) {
        return refusal;
    }
    // The menus switch before the grid is filled, so they stand even if painting the level fails.
    platform.EnableMenuItem(MenuItem::Multiplayer1, false);
    platform.EnableMenuItem(MenuItem::Spielstarten1, true);
    platform.EnableMenuItem(MenuItem::Levelladen1, false);
    PutLevelIntoGrid(level, game.grid);
    return {};
}

}  // namespace tessaroll
