#pragma once
// The tool application a canvas belongs to, as the canvas sees it: a widget with the process-wide
// services, and the requests a canvas hands up to its application.
#include <QWidget>

#include "base/AppServices.h"

namespace mapgen {

class ToolApplication : public QWidget, public AppServices {
public:
    using QWidget::QWidget;

    // The editor's "New": the application asks and starts a new map in place of the open one.
    // Only the city tool has one; the others ignore it.
    virtual void requestNewMap() {}
};

} // namespace mapgen
