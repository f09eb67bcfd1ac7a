// What a first run must leave in the key bindings, written out by hand so the tests check the
// launcher's table against an independent copy.
#pragma once

#include <utility>

namespace testkit {

const std::pair<const char*, const char*> default_bindings[] = {
    {"move.0", "keyboard.w"},      {"move.1", "keyboard.s"},      {"move.2", "keyboard.a"},
    {"move.3", "keyboard.d"},      {"fire", "mouse.b1"},          {"fire.0", "keyboard.up"},
    {"fire.1", "keyboard.down"},   {"fire.2", "keyboard.left"},   {"fire.3", "keyboard.right"},
    {"bomb", "keyboard.space"},    {"menu.0", "keyboard.up"},     {"menu.1", "keyboard.down"},
    {"menu.2", "keyboard.left"},   {"menu.3", "keyboard.right"},  {"menu.s", "keyboard.return"},
    {"menu.b", "keyboard.escape"}, {"menu.p", "keyboard.escape"},
};

} // namespace testkit
