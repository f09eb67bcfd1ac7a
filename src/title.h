// The game's own title text, shown on the game's window and menus and on the updater's window.
// The updater links nothing of the game, so the text lives here, in a header both include.
#pragma once

namespace title {

constexpr char kTagline[] = "ride the glowing grid";

} // namespace title
