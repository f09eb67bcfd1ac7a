// The game's own title text, shown on the game's window and menus and on the updater's window.
#pragma once

namespace title {

constexpr char tagline[] = "ride the glowing grid";

} // namespace title
