#include "Registry.h"

namespace assetgen {

void registerFortifications(Registry&) {}

} // namespace assetgen
