/*
 * Stands in for a real bubble so that a test can read back, in order, what was asked of it. Show,
 * hide and auto-release calls append to one list, while the setters fill public fields that the
 * getters and the test read. Nothing is drawn and no timer runs: a scheduled hide is just another
 * entry.
 */
#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "engine/runtime/Rect.h"
#include "ui/bubbles/Bubble.h"

namespace zorvo::test {

// A bubble that writes down the calls made on it: "show", "hide", "schedule-hide",
// "hide-immediately", "auto-release on", "auto-release off". The rest keeps its values.
class RecordingBubble : public IZvBubble, public RefCounted {
public:
    explicit RecordingBubble(const ZVRect& rect) : rect(rect) {}
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void Show() override { calls.push_back("show"); }
    void Hide() override { calls.push_back("hide"); }
    void ScheduleHide() override { calls.push_back("schedule-hide"); }
    void HideImmediately(int /*unused*/) override { calls.push_back("hide-immediately"); }
    // Negative times are stored as 0, so -5 gives a dwell of 0; the call leaves no entry in the
    // list.
    void SetDwellTime(int ms) override { dwell = ms < 0 ? 0 : ms; }
    // Stays false even after Show, so a test has to judge visibility from the list.
    bool IsShown() override { return false; }
    void RemoveFromScene() override {}
    void SetAutoRelease(bool on) override {
        autoRelease = on;
        calls.push_back(on ? "auto-release on" : "auto-release off");
    }
    bool IsAutoRelease() override { return autoRelease; }
    QString GetName() override { return name; }
    void SetName(const QString& value) override { name = value; }
    void SetTag(int value) override { tag = value; }
    int GetTag() override { return tag; }
    void SetAnchor(const QPointF& value) override { anchor = value; }
    QPointF GetAnchor() override { return anchor; }
    QObject* GetQObject() override { return &object; }
    ZvTextBubbleRef QueryTextBubble() override { return {}; }

    ZVRect rect;
    std::vector<std::string> calls;
    int dwell = 0;
    bool autoRelease = true;
    QString name;
    int tag = 0;
    QPointF anchor;
    QObject object;
};

}  // namespace zorvo::test
