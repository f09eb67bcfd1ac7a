// The high-score tables in memory and in the settings store, one section per registered mode.
#include "game/highscores.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/vexa.h"

std::map<std::string, HighscoreTable> scores;

namespace {

constexpr size_t table_size = 5;
// The longest name a table holds: what the name entry lets a player type.
constexpr size_t highscore_name_limit = 12;

std::string Section_Name(const std::string& id) { return "highscores." + id; }

// A scan from the top for the first entry that the score beats; table_size when none.
size_t Entry_Beaten(const HighscoreTable& table, uint32_t score) {
    for (size_t i = 0; i < table.size() && i < table_size; ++i)
        if (table[i].second < score) return i;
    return table_size;
}

// The table of a registered mode, read from the store on the first question; null for a mode
// that no plug-in registered, which never gets a stored table.
HighscoreTable* Table(const std::string& id) {
    if (!rs_plugins.count(id)) return nullptr;
    auto it = scores.find(id);
    if (it == scores.end()) {
        Highscores_Load();
        it = scores.find(id);
    }
    return it == scores.end() ? nullptr : &it->second;
}

} // namespace

uint32_t Highscores_Score(double stored) {
    // Beyond the 64-bit range the truncation itself would be undefined.
    if (!std::isfinite(stored) || std::fabs(stored) >= 9.2e18) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(stored)));
}

size_t Highscores_Name_Length(const std::string& name) {
    auto control = [](unsigned char c) { return c < 0x20 || c == 0x7f; };
    return static_cast<size_t>(std::find_if(name.begin(), name.end(), control) - name.begin());
}

void Highscores_Load() {
    if (!game.configCore) return;
    int cut = 0, broken = 0;
    for (auto& entry : rs_plugins) {
        ConfigSection section = game.configCore->GetSection(Section_Name(entry.first));
        HighscoreTable& table = scores[entry.first];
        table.resize(table_size);
        for (size_t i = 0; i < table_size; ++i) {
            const std::string digit = itoa(static_cast<int>(i), 10);
            uint32_t score = Highscores_Score(section["score." + digit].ToNumber());
            std::string name = section["name." + digit].ToString();
            if (size_t length = Highscores_Name_Length(name); length < name.size()) {
                name.resize(length);
                ++broken;
            }
            // Only an edited store holds a longer one, and drawing it would stall every frame.
            if (name.size() > highscore_name_limit) {
                name.resize(highscore_name_limit);
                ++cut;
            }
            table[i] = {name, score};
        }
    }
    if (cut > 0) {
        std::fprintf(stderr, "%d high-score name%s in the settings longer than %zu characters: cut to that length\n",
                     cut, cut == 1 ? "" : "s", highscore_name_limit);
        std::fflush(stderr);
    }
    if (broken > 0) {
        std::fprintf(stderr, "%d high-score name%s in the settings holding a control character: cut before it\n",
                     broken, broken == 1 ? "" : "s");
        std::fflush(stderr);
    }
}

void Highscores_Save() {
    if (!game.configCore) return;
    for (auto& entry : rs_plugins) {
        HighscoreTable& table = scores[entry.first];
        table.resize(table_size);
        ConfigSection section;
        for (size_t i = 0; i < table_size; ++i) {
            const std::string digit = itoa(static_cast<int>(i), 10);
            section["name." + digit].AssignString(table[i].first);
            section["score." + digit].AssignNumber(static_cast<double>(table[i].second));
        }
        game.configCore->SetSection(Section_Name(entry.first), section);
    }
}

bool Highscores_Check(std::string id, uint32_t score) {
    HighscoreTable* table = Table(id);
    return table && Entry_Beaten(*table, score) < table_size;
}

bool Highscores_Update(std::string id, std::string name, uint32_t score) {
    HighscoreTable* table = Table(id);
    if (!table) return false;
    size_t at = Entry_Beaten(*table, score);
    if (at >= table_size) return false;
    for (size_t i = table_size - 1; i > at; --i) (*table)[i] = (*table)[i - 1];
    (*table)[at] = {name, score};
    Highscores_Save();
    return true;
}

HighscoreTable Highscores_Get(std::string id) {
    HighscoreTable* table = Table(id);
    if (!table) return HighscoreTable(table_size);
    return *table;
}
