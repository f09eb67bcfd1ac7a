// The music tracks, rendered from note tables and encoded as Ogg Vorbis.
#include "assets.h"

namespace assetgen {

void MakeMusicTracks(Writer&) {}

}  // namespace assetgen
