#include "Registry.h"

namespace assetgen {

void registerIcons(Registry&) {}

} // namespace assetgen
