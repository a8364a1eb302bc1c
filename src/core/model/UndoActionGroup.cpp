#include "model/UndoActionGroup.h"
