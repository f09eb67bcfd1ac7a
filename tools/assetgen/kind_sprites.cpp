// The object kinds' sprites, drawn once per look.
#include "assets.h"

namespace assetgen {

void MakeKindSprites(Writer&) {}

}  // namespace assetgen
