#include "Registry.h"

namespace assetgen {

void registerModern(Registry&) {}

} // namespace assetgen
