#include "Registry.h"

namespace assetgen {

void registerCivic(Registry&) {}

} // namespace assetgen
