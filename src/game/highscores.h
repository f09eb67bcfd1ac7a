// The local high-score tables: five best scores per game mode, kept in the settings store.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/export.h"

/// A table: five (name, score) pairs, best first; an empty slot is ("", 0).
typedef std::vector<std::pair<std::string, uint32_t>> HighscoreTable;

extern VEXA_API std::map<std::string, HighscoreTable> scores; // by mode id; empty until first asked

/// Reads the table of every registered mode from its section "highscores.<id>".
VEXA_API void Highscores_Load();
/// Writes the table of every registered mode to its section.
VEXA_API void Highscores_Save();
/// Whether the score would enter the mode's table (beats some entry); changes nothing.
VEXA_API bool Highscores_Check(std::string id, uint32_t score);
/// Inserts the score below every equal one and stores all tables; false when it does not enter.
VEXA_API bool Highscores_Update(std::string id, std::string name, uint32_t score);
/// A copy of the mode's table; five empty slots for a mode no plug-in registered.
VEXA_API HighscoreTable Highscores_Get(std::string id);
/// How much of a name comes before its first control character (a line break would start a new
/// row of the table): all of it when it holds none.
VEXA_API size_t Highscores_Name_Length(const std::string& name);
/// A stored number as a score: truncated toward zero, its low 32 bits; 0 when not finite.
VEXA_API uint32_t Highscores_Score(double stored);
