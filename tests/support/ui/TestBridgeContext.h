#pragma once

#include <QRect>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "ui/engine/EngineSurfaces.h"
#include "ui/engine/bridge/BridgeContext.h"
#include "ui/graphics/FontLoader.h"
#include "ui/runtime/RefCounted.h"

class MessageSink;
class TimerManager;
class ZvConfig;
class ZvPathResolver;

namespace zorvo::test {

// A dialog state that records what the bridge asks of it. The last message box's receiver stays
// until Answer hands it the dialog's result.
class RecordingDialogState : public IZvDialogState, public RefCounted {
public:
    struct Call {
        std::string function;            // "ShowMessage", "ShowMessageBox", ...
        std::vector<std::string> texts;  // UTF-8
        int deferred;
    };

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void ShowMessage(const Str& title, const Str& text, int deferred) override;
    void ShowMessageBox(const Str& title, const Str& text,
                        const RefPtr<DispatchArg1<void, int>>& receiver, int deferred) override;
    void ShowSettingsDialog(int deferred) override;
    void ShowTipsDialog(const Str& tip, int deferred) override;
    void ShowLanguageListDialog(int deferred) override;
    RefPtr<IRefCounted, PointeeTraits<IRefCounted>> CurrentDialog() override;

    std::vector<Call> Calls() const;
    // Finishes the last message box with the result; false when none waits.
    bool Answer(int result);
    // Whether CurrentDialog answers a dialog (default no).
    void SetDialogShown(bool shown) { dialogShown = shown; }

private:
    void Record(const char* function, std::vector<std::string> texts, int deferred);

    mutable std::mutex mutex;
    std::vector<Call> calls;
    RefPtr<DispatchArg1<void, int>> receiver;
    bool dialogShown = false;
};

// An engine-drawn surface, of the keyboard and of the choice list at once, that counts its
// invalidations and records every other call: its name, its numbers in argument order
// (rectangles as left, top, right, bottom, points as x, y) and its text (UTF-8). Its visibility
// and screen geometry are what the test sets.
class RecordingSurface : public IZvKeyboardSurface, public IZvChoiceListSurface, public RefCounted {
public:
    struct Call {
        std::string name;
        std::vector<int> ints;
        std::string text;
    };

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    // --- IZvEngineSurface ---
    void Invalidate() override { ++invalidations; }
    void UpdateRect(const ZVRect& rect) override { Add("UpdateRect", Ints(rect)); }
    void BeginPaint() override { Add("BeginPaint", {}); }
    void EndPaint() override { Add("EndPaint", {}); }
    void SetBackgroundColor(unsigned int color) override {
        Add("SetBackgroundColor", {static_cast<int>(color)});
    }
    void SetVisible(bool value) override {
        visible = value;
        Add("SetVisible", {value ? 1 : 0});
    }
    bool IsVisible() const override { return visible; }
    void SetGeometry(const ZVRect& rect) override { Add("SetGeometry", Ints(rect)); }
    ZVRect GetScreenGeometry() const override { return screenGeometry; }

    // --- IZvKeyboardSurface ---
    void DrawPolyline(unsigned int color, const QList<QPoint>& points, int width) override;
    void DrawKeyboard(const Str& name) override { Add("DrawKeyboard", {}, name); }
    void DrawImage(const Str& name, const ZVRect& source, const ZVRect& target) override;
    void DrawKeyImage(const Str& name, const ZVRect& rect, int scaleMode, int horizontal,
                      int vertical) override;
    void DrawText(const Str& text, const ZVRect& rect, unsigned int color, const Str& family,
                  int size, int horizontal, int vertical) override;
    void DrawLine(int x1, int y1, int x2, int y2, unsigned int color, int width) override {
        Add("DrawLine", {x1, y1, x2, y2, static_cast<int>(color), width});
    }
    void DrawBorder(unsigned int color) override { Add("DrawBorder", {static_cast<int>(color)}); }
    void DrawKeyHighlight(const ZVRect& rect, int type) override;
    int Show() override {
        SetVisible(true);
        return 1;
    }
    void MapToScreen(QPoint& point) override {
        point += QPoint(screenGeometry.left, screenGeometry.top);
    }

    // --- IZvChoiceListSurface ---
    // Answers {0, 0, 10 per character, 20}.
    void MeasureText(const Str& text, int fontKind, ZVRect& extent) override;
    void DrawText(const Str& text, const ZVRect& rect, unsigned int color, unsigned int background,
                  int fontKind, int horizontal) override;
    void DrawPolygon(const QVector<QPoint>& points, unsigned int color) override;
    void DrawImage(const Str& name, int x, int y) override { Add("DrawImageAt", {x, y}, name); }
    void DrawTiledImage(const Str& name, int x, int y, int count) override {
        Add("DrawTiledImage", {x, y, count}, name);
    }

    std::vector<Call> CallsTo(const std::string& name) const;

    int invalidations = 0;
    bool visible = false;
    ZVRect screenGeometry;
    std::vector<Call> calls;

private:
    static std::vector<int> Ints(const ZVRect& rect) {
        return {rect.left, rect.top, rect.right, rect.bottom};
    }
    void Add(const char* name, std::vector<int> ints, const Str& text = Str());
};

// The application context as the UI's bridge sees it, for tests: a configuration over a data
// folder and a user folder (two fresh temporary folders unless given), the real message sink on
// the creating thread, timer manager, data path resolver and font loader, a recording dialog
// state, recorded tips, and recording surfaces for windows 0 and 1.
//
// Held through a RefPtr. Install sets it as the bridge's context; TearDown stops the timers,
// shuts the sink down and releases it again, as the application context's tear-down does (the
// bridge's reference may be the last one then).
class TestBridgeContext : public IZvBridgeContext, public IZvFontContext, public RefCounted {
public:
    struct Tip {
        std::string text;  // UTF-8
        int kind;
    };

    // Empty folders: fresh temporary ones, "data" and "user".
    explicit TestBridgeContext(const std::string& dataFolder = std::string(),
                               const std::string& userFolder = std::string());
    ~TestBridgeContext() override;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    RefPtr<MessageSink> GetMessageSink() override;
    RefPtr<TimerManager> GetTimerManager() override;
    RefPtr<ZvConfig> GetConfig() override;
    RefPtr<ZvPathResolver> GetPathResolver() override;
    RefPtr<IZvFontLoader, PointeeTraits<IRefCounted>> GetFontLoader() override;
    QRect GetScreenRect() override { return screenRect; }
    ZvDialogStateRef GetDialogState() override;
    void ShowTip(const QString& text, int kind) override;
    // The control set in keyboardControl, else the recording surface of window 0.
    ZvKeyboardSurfaceRef GetKeyboardSurface(bool create) override;
    // A new recording surface when there is none.
    ZvChoiceListSurfaceRef GetChoiceListControl() override;
    ZvChoiceListSurfaceRef FindChoiceListControl() override;
    void DestroyChoiceListControl() override;
    int IsChoiceBarShown() override { return choiceBarShown; }
    ZvAppEditorRef GetEditor() override { return editor; }
    ZvImeRef GetIme() override { return ime; }
    ZvAppFeedbackRef GetAppFeedback() override { return feedback; }
    ZvFaceRef<IZvEngine> GetEngine() override { return engine; }
    void ShowWarnEffect() override;
    void ShowTipBubble(const QString& text, const RefPtr<DispatchArg0<void>>& tap,
                       int kind) override;
    void HideTipBubble() override;
    int IsTraceVisible() override { return traceVisible; }
    void HandleCloseGesture() override;
    QFont GetFont() override { return QFont(); }
    int PixelsToPoints(int pixels) override { return pixels * 72 / 96; }

    void Install();
    void TearDown();

    // Folders ending in "/".
    const std::string& DataFolder() const { return dataFolder; }
    const std::string& UserFolder() const { return userFolder; }
    void SetScreenRect(const QRect& rect) { screenRect = rect; }
    RecordingDialogState& Dialogs() { return *dialogs; }
    // The recording surfaces: window 0 always, window 1 while the choice list is not destroyed.
    RecordingSurface& Surface(int window) { return *surfaces.at(window); }
    bool HasSurface(int window) const { return surfaces.count(window) != 0; }
    // Choice-list surfaces made after the first one.
    int ChoiceListsMade() const { return choiceListsMade; }
    std::vector<Tip> Tips() const;
    // The context's calls in order: "ShowWarnEffect", "ShowTipBubble TEXT KIND",
    // "HideTipBubble", "HandleCloseGesture". Any thread.
    std::vector<std::string> Calls() const;
    // Runs the tap handler of the last tip bubble; false when none was shown.
    bool TapTipBubble();

    // What the getters answer (none unless set); TearDown drops them.
    ZvAppEditorRef editor;
    ZvImeRef ime;
    ZvAppFeedbackRef feedback;
    ZvFaceRef<IZvEngine> engine;
    int traceVisible = 0;
    int choiceBarShown = 0;
    // The real keyboard control of a test, answered in place of the recording surface.
    ZvKeyboardSurfaceRef keyboardControl;

private:
    std::unique_ptr<TempDir> temp;
    std::string dataFolder;
    std::string userFolder;
    RefPtr<ZvConfig> config;
    RefPtr<MessageSink> sink;
    RefPtr<TimerManager> timers;
    RefPtr<ZvPathResolver> resolver;
    RefPtr<IZvFontLoader, PointeeTraits<IRefCounted>> fontLoader;
    RefPtr<RecordingDialogState> dialogs;
    std::map<int, RefPtr<RecordingSurface>> surfaces;
    QRect screenRect;
    mutable std::mutex tipMutex;
    std::vector<Tip> tips;
    std::vector<std::string> calls;
    RefPtr<DispatchArg0<void>> tipTap;
    int choiceListsMade = 0;
    bool installed = false;
    bool tornDown = false;
};

}  // namespace zorvo::test
