/*
 * Returns the fixed HTML help pages of the palette's tabs, one function per tab with no arguments
 * and no state. Each page is a single QStringLiteral holding an h3 title and paragraphs, which the
 * palette's help button shows in a dialog under the tab's title.
 */
#include "palette/HelpTexts.h"

namespace mapgen::help {

// Page for the styled-lines tab; it names the shared controls that the palette moves into its line
// tabs: New Line, Remove Last Point, Select Line, Snap Line Points, GM Only and Invert Hashes.
QString styledLines()
{
    return QStringLiteral(
        "<html><h3>Styled Lines</h3>"
        "<p>Each button draws one line type of the city: roads, streets, rivers, walls and more. "
        "Choose a button, then press and drag on the map to draw. Release the mouse to finish a stretch; "
        "press again at the end of the line to carry on drawing it.</p>"
        "<p><b>Basic</b> draws the points as you place them, <b>Fractal</b> roughens them like a coast, "
        "<b>Curve</b> smooths them into curves.</p>"
        "<p><b>New Line</b> ends the current line so that the next press starts another. "
        "<b>Remove Last Point</b> takes back the last point drawn. <b>Select Line</b> lets you click a line "
        "to edit its points; right-click a point to remove it, right-drag to move it and shift-click to add one.</p>"
        "<p><b>Snap Line Points</b> puts points on the grid. <b>GM Only</b> marks new lines as seen by the game "
        "master alone. <b>Invert Hashes</b> moves the hash marks of a hashed line to its other side.</p></html>");
}

// Page for the custom-lines tab; its TEXTURED remark matches the palette, which enables the
// texture list only while the stroke list shows that style.
QString customLines()
{
    return QStringLiteral(
        "<html><h3>Custom Lines</h3>"
        "<p>Draw a line of your own colour, width and stroke. Choose <b>Freehand Line</b>, set the colour, width "
        "and stroke, then press and drag on the map.</p>"
        "<p>A <b>TEXTURED</b> stroke fills the line with the texture chosen in the list below it.</p>"
        "<p>The <b>Type</b> boxes tag the line as a natural, political or infrastructure feature so that the "
        "Show/Hide switches can hide it. Changing the widgets while a custom line is selected changes that line.</p>"
        "</html>");
}

// Page for the styled-text tab; Rotate is the shared rotation row that the palette places in both
// text tabs, in degrees from 0 to 360.
QString styledText()
{
    return QStringLiteral(
        "<html><h3>Styled Text</h3>"
        "<p>Choose a text style, type your text in the box and click the map to place it. You may drag the text "
        "to move it. Typing in the box changes the placed text until you press <b>Save/New Text</b>.</p>"
        "<p><b>Select Text</b> lets you click a label to edit it; <b>Delete Selected</b> removes it. "
        "<b>Rotate</b> turns the label in degrees.</p></html>");
}

// Page for the custom-text tab; sizes are given in pixels at the current zoom because the palette
// converts the size spinner through the cell height before storing it.
QString customText()
{
    return QStringLiteral(
        "<html><h3>Custom Text</h3>"
        "<p>Press <b>Start New Text</b>, choose colour, size, style, font and outline, type the text and click "
        "the map to place it. Every change of the widgets applies to the placed text until you press "
        "<b>Save</b>.</p>"
        "<p>Sizes are in pixels at the current zoom. <b>Delete Text</b> removes a label you click.</p></html>");
}

// Page for the map-items tab; Width, Height, Rotation and Label are the widgets whose changes the
// palette applies at once to the selected item.
QString mapItems()
{
    return QStringLiteral(
        "<html><h3>Map Items</h3>"
        "<p>Choose a building or object and click the map to place it. Type words in the box and press "
        "<b>Filter</b> to show only the items whose names or tags hold every word.</p>"
        "<p><b>Width</b>, <b>Height</b> and <b>Rotation</b> size and turn new items, and the selected item. "
        "<b>Label</b> writes a label under the item in the two chosen colours.</p>"
        "<p><b>Select/Move Map Item</b> lets you click an item to select it and drag it; "
        "<b>Delete Selected</b> removes it.</p></html>");
}

} // namespace mapgen::help
