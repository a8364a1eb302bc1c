/*
 * Gives the undo action and thing kinds their names and builds UndoAction entries. Each name table
 * is indexed by the enumerator's value, so its order must match the enum declaration exactly: an
 * enumerator added or moved without its name at the same place gives the wrong name.
 */
#include "model/UndoAction.h"

namespace mapgen::model {

namespace {
const char* const kActionNames[] = {
    "ADD", "REMOVE", "MODIFY", "MODIFY_FILL", "MODIFY_BORDER", "MODIFY_OPACITY", "MODIFY_WIDTH", "MODIFY_HEIGHT",
    "MODIFY_CLOSURE", "MODIFY_END_ANGLE", "MODIFY_START_ANGLE", "MODIFY_SNAP", "MODIFY_TAGS", "MODIFY_STYLE",
    "MODIFY_TEXTURE", "MODIFY_COLOR", "MODIFY_HASH_INVERT", "MODIFY_ID_TYPE", "MODIFY_SIZE", "MODIFY_LOCATION",
    "MODIFY_TEXT", "MODIFY_ROTATION", "MODIFY_OUTLINE_COLOR", "MODIFY_OUTLINE_SIZE", "MODIFY_FONT", "MODIFY_GMONLY",
    "MODIFY_LABEL", "MODIFY_LABEL_BG_COLOR", "MODIFY_LABEL_TEXT_COLOR", "MODIFY_SHOW_ROOFLINE", "REORDER"};
const char* const kThingNames[] = {"LINE", "LINE_PT", "CONTOUR", "CONTOUR_PT", "CONTOUR_FILL",
                                   "MAPITEM", "TEXT", "LINE_GROUP", "CONTOUR_GROUP", "MAPITEM_GROUP", "HEX"};
} // namespace

QString UndoAction::actionName(Action a)
{
    // The argument must be one of the declared enumerators, since the index is not checked against
    // the table.
    return QString::fromLatin1(kActionNames[static_cast<int>(a)]);
}

QString UndoAction::thingName(Thing t)
{
    return QString::fromLatin1(kThingNames[static_cast<int>(t)]);
}

UndoAction::UndoAction(Action action_, Thing thing_, UndoValue object_)
    : action(action_)
    , thing(thing_)
    , object(std::move(object_))
{
}

// The three-argument constructor leaves modifier1, modifier2 and parent default-built, which is
// the monostate alternative, meaning absent.
UndoAction::UndoAction(Action action_, Thing thing_, UndoValue object_, UndoValue modifier1_, UndoValue modifier2_,
                       UndoValue parent_)
    : action(action_)
    , thing(thing_)
    , object(std::move(object_))
    , modifier1(std::move(modifier1_))
    , modifier2(std::move(modifier2_))
    , parent(std::move(parent_))
{
}

} // namespace mapgen::model
