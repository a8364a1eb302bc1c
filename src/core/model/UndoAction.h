#pragma once
// One recorded edit of a map document: what kind of edit, on what kind of object, the object
// and the values before and after.
#include <QString>
#include <memory>

#include "model/UndoValue.h"

namespace mapgen::model {

class UndoAction {
public:
    enum class Action {
        ADD,
        REMOVE,
        MODIFY,
        MODIFY_FILL,
        MODIFY_BORDER,
        MODIFY_OPACITY,
        MODIFY_WIDTH,
        MODIFY_HEIGHT,
        MODIFY_CLOSURE,
        MODIFY_END_ANGLE,
        MODIFY_START_ANGLE,
        MODIFY_SNAP,
        MODIFY_TAGS,
        MODIFY_STYLE,
        MODIFY_TEXTURE,
        MODIFY_COLOR,
        MODIFY_HASH_INVERT,
        MODIFY_ID_TYPE,
        MODIFY_SIZE,
        MODIFY_LOCATION,
        MODIFY_TEXT,
        MODIFY_ROTATION,
        MODIFY_OUTLINE_COLOR,
        MODIFY_OUTLINE_SIZE,
        MODIFY_FONT,
        MODIFY_GMONLY,
        MODIFY_LABEL,
        MODIFY_LABEL_BG_COLOR,
        MODIFY_LABEL_TEXT_COLOR,
        MODIFY_SHOW_ROOFLINE,
        REORDER
    };
    enum class Thing {
        LINE,
        LINE_PT,
        CONTOUR,
        CONTOUR_PT,
        CONTOUR_FILL,
        MAPITEM,
        TEXT,
        LINE_GROUP,
        CONTOUR_GROUP,
        MAPITEM_GROUP,
        HEX // a terrain cell; the object is its (column, row)
    };
    static QString actionName(Action a);
    static QString thingName(Thing t);

    UndoAction(Action action, Thing thing, UndoValue object);
    UndoAction(Action action, Thing thing, UndoValue object, UndoValue modifier1, UndoValue modifier2,
               UndoValue parent);
    virtual ~UndoAction() = default;

    virtual Action getAction() const { return action; }
    virtual const UndoValue& getModifier1() const { return modifier1; }
    virtual const UndoValue& getModifier2() const { return modifier2; }
    virtual const UndoValue& getObject() const { return object; }
    virtual const UndoValue& getParent() const { return parent; }
    virtual Thing getThing() const { return thing; }
    virtual void setParent(const UndoValue& p) { parent = p; }

protected:
    // For a group, which has no action, thing or object of its own.
    UndoAction() = default;

private:
    Action action = Action::MODIFY;
    Thing thing = Thing::LINE;
    UndoValue object;
    UndoValue modifier1;
    UndoValue modifier2;
    UndoValue parent;
};

using UndoActionPtr = std::shared_ptr<UndoAction>;

} // namespace mapgen::model
