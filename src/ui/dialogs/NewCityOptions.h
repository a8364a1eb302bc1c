#pragma once
// What a confirmed new-city dialog hands to its worker: plain values, so the worker never touches
// a widget.
#include <QString>

namespace mapgen {

// One data-override row: whether its choice box shows the override entry, and what its chooser
// last picked (empty when nothing was picked).
struct OverrideChoice {
    bool override = false;
    QString path;       // full path of the chosen file or folder
    QString buttonText; // the button's text: the file's name, or the folder's path
};

struct NewCityOptions {
    bool complete = false; // the one-step city; otherwise a blank city
    QString populationText = QStringLiteral("5000");
    int population = 5000; // the parsed population
    int width = 120;       // cells
    int height = 100;      // cells
    int hexSize = 10;      // pixels
    // Complete city only, percent.
    int harborChance = 85;
    int riverChance = 85;
    int wallChance = 5;
    int forestPercent = 25;

    OverrideChoice data;
    OverrideChoice lineStyles;
    OverrideChoice textStyles;
    OverrideChoice textures;
    OverrideChoice mapItems;
    OverrideChoice interiorMaps;
};

} // namespace mapgen
