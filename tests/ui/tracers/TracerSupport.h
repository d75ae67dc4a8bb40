/*
 * Shared helpers for the tracer tests: an overlay that keeps what it is told instead of showing
 * it, and a builder for touches.
 */
#pragma once

#include <QPoint>

#include <vector>

#include "ui/tracers/Overlay.h"
#include "ui/tracers/TracePath.h"

namespace zorvo::test {

// An overlay that records what the manager asks of it.
class RecordingOverlay : public IZvOverlay, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    // The object deletes itself, so it must be created with new and held by reference.
    void DeleteThis() override { delete this; }
    QPoint GetPosition() override { return position; }
    ZVRect GetGeometry() override { return geometry; }
    void Update() override { ++updates; }
    // Repeated values are kept too, so a test can check the order of calls.
    void SetVisible(bool value) override { visibility.push_back(value); }
    void SetGeometry(const ZVRect& rect) override { geometry = rect; }

    QPoint position;
    ZVRect geometry;
    int updates = 0;
    std::vector<bool> visibility;
};

inline ZvTouchInfo MakeTouch(int x, int y, int time = 0, int sequence = 0, int id = 0) {
    ZvTouchInfo touch;
    touch.x = x;
    touch.y = y;
    touch.time = time;
    touch.sequence = sequence;
    touch.id = id;
    // Only id 0 makes a primary touch.
    touch.primary = id == 0;
    return touch;
}

}  // namespace zorvo::test
