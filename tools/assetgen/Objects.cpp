#include "Registry.h"

namespace assetgen {

void registerObjects(Registry&) {}

} // namespace assetgen
