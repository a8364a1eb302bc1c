#pragma once
// The tool application a canvas belongs to, as the canvas sees it: a widget with the process-wide
// services, and the requests a canvas hands up to its application.
#include <QWidget>

#include "base/AppServices.h"
#include "util/ScrollWheelGuard.h"

namespace mapgen {

class ToolApplication : public QWidget, public AppServices {
public:
    // Every tool's windows share the application's input rules: the mouse wheel scrolls tables
    // and forms instead of changing the number boxes in them.
    explicit ToolApplication(QWidget* parent = nullptr, Qt::WindowFlags flags = {})
        : QWidget(parent, flags)
    {
        ::util::ScrollWheelGuard::install();
    }

    // The editor's "New": the application asks and starts a new map in place of the open one.
    // Only the city tool has one; the others ignore it.
    virtual void requestNewMap() {}
};

} // namespace mapgen
