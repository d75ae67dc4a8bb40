#pragma once

#include "runtime/EngineServices.h"

// The host services on the C library and the bridge functions of the engine facade. The Qt
// build's factory makes OSImplQt, which also shows tips of the UI requests.
class OSImpl : public ZVOS {
public:
    // Reads the keyboard-area size once.
    OSImpl();

    // The keyboard area's size, asked again while it is 0.
    int GetScreenHeight() override;
    int GetScreenWidth() override;
    void SetActiveFlag() override;
    void GetDateTimeText(Str& out) override;
    void GetLocalDateTime(ZVDateRecord& date) override;
    bool LoadFont(const Str& family) override;
    bool UnloadFont(const Str& family) override;
    void ReportStatistics(const Str& report, const Str& detail) override;
    int ShowDialog(const Str& text, const Str& title, int cookie) override;
    void ShowProperties() override;
    void HostNotifyA() override {}
    int MapControlChar(int character) override;
    bool FileExists(const Str& name) override;
    void ResetHelpPages() override;
    void HostNotifyB() override {}
    int HostQueryA() override { return 0; }
    void ClearActiveFlag() override;
    void Sleep(int ms) override;
    // 0 on the UI thread, 1 on the analyzer thread, -2 (the shared ring) on any other.
    int GetThreadIndex() override;
    void HostNotifyC() override {}
    void GetLocalTime(ZVTimeRecord& time) override;
    void HostNotifyD() override {}
    void ReportCandidate(int /*positionFlags*/, int /*index*/, int /*count*/, const Str& /*text*/,
                         int /*value*/) override {}
    void HostNotifyE() override {}
    void ShowMessage(const Str& text) override;

    // The process-wide flag of SetActiveFlag and ClearActiveFlag, which no engine operation reads.
    static bool IsActiveFlagSet();

    static constexpr int kUiThreadIndex = 0;
    static constexpr int kAnalyzerThreadIndex = 1;
    static constexpr int kNoThreadIndex = -2;

private:
    void ReadKeyboardArea();

    int keyboardWidth = 0;
    int keyboardHeight = 0;
};

class OSImplQt : public OSImpl {
public:
    // A tip banner (ShowEngineTip).
    void HandleUiRequest(const Str& text, int kind) override;
};
