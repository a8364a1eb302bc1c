#pragma once
// Parameters of the street generator, filled by the streets dialog or the one-step city.

namespace mapgen {

class StreetGenConfig {
public:
    double segmentLength = 0.0; // cells: minimum segment of a wiggled street and unit of street length
    double skipChance = 0.0;    // percent: chance that the planned layout leaves out one half-road
    int mapWidth = 0;           // model units, set by the street phase
    int mapHeight = 0;
    int numStreets = 0;         // planned layout: parallel roads on each side of each highway
    int variance = 0;           // planned layout: jitter of road points in percent of a cell
    int numStreetLinks = 0;     // planned layout: highway vertices walked each way from the centre
    int numLongerStreets = 0;   // haphazard layout
    int numShorterStreets = 0;  // haphazard layout
    bool isCircular = false;    // stored, never read by the generator
};

} // namespace mapgen
