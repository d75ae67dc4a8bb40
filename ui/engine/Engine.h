#pragma once

#include <QHash>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>

#include "runtime/Rect.h"
#include "runtime/Str.h"
#include "ui/engine/EngineContext.h"
#include "ui/engine/Key.h"
#include "ui/engine/LangInfo.h"
#include "ui/engine/TextRange.h"
#include "ui/runtime/RefCounted.h"

class IZvKeyboard;
class IZvResource;
class IZvUserDatabase;
class IZvChoiceContext;
class IZvEditorContext;
class IZvTouchContext;
class ZvTouchInfo;

template <class I>
using ZvFaceRef = RefPtr<I, PointeeTraits<IRefCounted>>;

// The user dictionary's few UI operations.
class IZvUserDatabase : public IRefCounted {
public:
    // Adds the words of the text as user words: 1 when posted to a ready engine, else 0.
    virtual int AddWord(const Str& word) = 0;
    // The user database file: the engine's user folder and "UserData.udb".
    virtual QString GetUserDatabasePath() = 0;
    // Opens the user database file again. It waits on the dictionary's mutex: never from an
    // engine callback.
    virtual void ReloadUserDatabase() = 0;
};

// The word choice bar's taps.
class IZvChoiceContext : public IRefCounted {
public:
    // Carries out the choice with the id while the engine's choice list is active.
    virtual void SelectChoiceItem(int id) = 0;
    virtual void LongPressChoiceItem(int id) = 0;
    virtual void SelectPreEditWord(int index) = 0;
    virtual void ReservedChoice(int) = 0;
};

// The application's text field as the engine's input sees it.
class IZvEditorContext : public IRefCounted {
public:
    // The engine reports the finished input (157), refreshes from the editor (158), then the
    // keyboard follows the field's kind.
    virtual void RefreshInput() = 0;
    // Drops the composing word without committing it.
    virtual void ResetInput() = 0;
    // Commits the composing word.
    virtual void CommitInput() = 0;
    // A tap right after a letter continues the word.
    virtual void SetEditorFlag() = 0;
    // Number and phone fields (kinds 3 and 4) get keyboard 1, others keyboard 0.
    virtual void SyncKeyboardTypeWithEditor() = 0;
    virtual void OnEditorUpdate() = 0;
    virtual void OnEditorActivate() = 0;
    // The composing word's range: {0, start, length}, or {-1, 0, 0} without one.
    virtual void GetSelection(ZvTextRange& range) = 0;
};

// The engine's life cycle, settings, languages and notifications, and the other faces.
class IZvEngine : public IRefCounted {
public:
    // Results of Start.
    enum StartResult { kStarted = 0, kNoEngine = 1, kNoContext = 4 };

    virtual int Start(const ZvEngineContextRef& context) = 0;
    virtual void Stop() = 0;
    virtual bool IsStarted() = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    // 0: the configuration's choice-bar boolean (41, default false); 1: boolean 43 (default true);
    // 2: whether the engine's keyboard is an image keyboard; else 0.
    virtual int GetSetting(int kind) = 0;
    virtual void Reset() = 0;
    virtual ZvEngineContextRef GetContext() = 0;
    virtual ZvFaceRef<IZvKeyboard> GetKeyboard() = 0;
    virtual ZvFaceRef<IZvKeyboard> GetKeyboard2() = 0;
    virtual ZvFaceRef<IZvUserDatabase> GetUserDatabase() = 0;
    // The language list, made and loaded on first use.
    virtual ZvFaceRef<IZvLang> GetLanguages() = 0;
    virtual ZvFaceRef<IZvResource> GetResource() = 0;
    virtual ZvFaceRef<IZvChoiceContext> GetChoiceContext() = 0;
    virtual ZvFaceRef<IZvEditorContext> GetEditorContext() = 0;
    virtual ZvFaceRef<IZvTouchContext> GetTouchContext() = 0;
    // The help language's English name; empty without a dictionary.
    virtual Str GetHelpLanguage() = 0;
    // The current language's name; empty without a dictionary.
    virtual Str GetLanguageName() = 0;
    // Bit 1: the language database has a second word section; 2: Chinese or Japanese; 4: words
    // are space-delimited; 8: the language list's current language is neither Chinese nor
    // Japanese.
    virtual int GetLanguageCapabilities() = 0;
    // "pt-BR", "pt_BR": language and country; one part: no country; three or more: the first
    // part and no country.
    virtual void SetLocaleName(const QString& locale) = 0;
    virtual void SetLocale(const QString& language, const QString& country) = 0;
    // The installed language for the input locale (the engine's default without one).
    virtual QString GetDefaultLanguageName() = 0;
    virtual QString FindLanguageForLocale(const QString& language, const QString& country) = 0;
    virtual void NotifyKeyboardChanged() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void NotifyKeyboardEvent(intptr_t value) = 0;
};

// The engine's current keyboard: type, orientation, letter case, hit test, key rectangles and
// scaling, its observers and its key objects.
class IZvKeyboard : public IRefCounted {
public:
    static constexpr int kNoKey = 255;

    virtual int GetKeyboardType() = 0;
    virtual void SetKeyboardType(int type) = 0;
    // A new value tells the engine (event 149), then the observers; an equal one does nothing.
    virtual void SetOrientation(int orientation) = 0;
    // -1 before the first start.
    virtual int GetOrientation() = 0;
    // 0 none, 1 shift, 2 caps lock, 3 and 4 the further sticky modifiers (4 with shift).
    virtual int GetShiftState() = 0;
    virtual void ReservedOne(int) = 0;
    virtual void ReservedTwo(int) = 0;
    // An engine length in screen units.
    virtual int ScaleX(short length) = 0;
    virtual int ScaleY(short length) = 0;
    virtual QSize GetKeyUnitSize() = 0;
    virtual QSize GetKeySizeHint() = 0;
    // An observer is listed once: adding it again moves it to the end.
    virtual void AddKeyboardObserver(IZvKeyboardObserver* observer) = 0;
    virtual void RemoveKeyboardObserver(IZvKeyboardObserver* observer) = 0;
    virtual void ClearKeyboardObservers() = 0;
    virtual int8_t GetGridLines() = 0;
    // Outlines the keyboard's regions while set; redraws the keyboard.
    virtual void SetGridLines(int8_t on) = 0;
    // Replaces (and releases) an object filed under the same index.
    virtual void AddKeyObject(const RefPtr<ZvKey>& key) = 0;
    virtual void RemoveKeyObject(unsigned int index) = 0;
    virtual RefPtr<ZvKey> FindKeyObject(unsigned int index) = 0;
    // The key at a screen point; kNoKey when none.
    virtual int KeyAt(const QPoint& point) = 0;
    // The key's rectangle in screen units; the zero rectangle for kNoKey or without a keyboard.
    virtual ZVRect GetKeyRect(int index) = 0;
};

// The entry of every touch of an engine-drawn surface.
class IZvTouchContext : public IRefCounted {
public:
    // window 0 the keyboard, 1 the choice list; type 0 down, 1 move, 2 up.
    virtual void Touch(int window, int type, const ZvTouchInfo& sample) = 0;
};

// The UI's one handle on the engine: one counted object behind its faces, so that a reference to
// any face counts the one engine. UI thread only; it takes no lock, and the events it posts run
// inside the call.
//
// The queries that read the running engine answer empty (0, kNoKey, the zero rectangle) and post
// nothing while it is not started: the controls still call them while the UI is torn down.
class ZvEngine : public RefCounted,
                 public IZvEngine,
                 public IZvUserDatabase,
                 public IZvKeyboard,
                 public IZvChoiceContext,
                 public IZvEditorContext,
                 public IZvTouchContext {
public:
    ZvEngine();
    ~ZvEngine() override;
    ZvEngine(const ZvEngine&) = delete;
    ZvEngine& operator=(const ZvEngine&) = delete;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    // --- IZvEngine ---
    int Start(const ZvEngineContextRef& context) override;
    void Stop() override;
    bool IsStarted() override { return started; }
    void Hide() override;
    void Show() override;
    int GetSetting(int kind) override;
    void Reset() override;
    ZvEngineContextRef GetContext() override { return context; }
    ZvFaceRef<IZvKeyboard> GetKeyboard() override { return this; }
    ZvFaceRef<IZvKeyboard> GetKeyboard2() override { return this; }
    ZvFaceRef<IZvUserDatabase> GetUserDatabase() override { return this; }
    ZvFaceRef<IZvLang> GetLanguages() override;
    ZvFaceRef<IZvResource> GetResource() override;
    ZvFaceRef<IZvChoiceContext> GetChoiceContext() override { return this; }
    ZvFaceRef<IZvEditorContext> GetEditorContext() override { return this; }
    ZvFaceRef<IZvTouchContext> GetTouchContext() override { return this; }
    Str GetHelpLanguage() override;
    Str GetLanguageName() override;
    int GetLanguageCapabilities() override;
    void SetLocaleName(const QString& locale) override;
    void SetLocale(const QString& language, const QString& country) override;
    QString GetDefaultLanguageName() override;
    QString FindLanguageForLocale(const QString& language, const QString& country) override;
    void NotifyKeyboardChanged() override;
    void SetVisible(bool visible) override;
    void NotifyKeyboardEvent(intptr_t value) override;
    // Every observer's OnOrientationChanged.
    virtual void NotifyOrientationChanged();

    // --- IZvKeyboard ---
    int GetKeyboardType() override;
    void SetKeyboardType(int type) override;
    void SetOrientation(int value) override;
    int GetOrientation() override { return orientation; }
    int GetShiftState() override;
    void ReservedOne(int) override {}
    void ReservedTwo(int) override {}
    int ScaleX(short length) override;
    int ScaleY(short length) override;
    QSize GetKeyUnitSize() override;
    QSize GetKeySizeHint() override;
    void AddKeyboardObserver(IZvKeyboardObserver* observer) override;
    void RemoveKeyboardObserver(IZvKeyboardObserver* observer) override;
    void ClearKeyboardObservers() override { keyboardObservers.clear(); }
    int8_t GetGridLines() override { return gridLines; }
    void SetGridLines(int8_t on) override;
    void AddKeyObject(const RefPtr<ZvKey>& key) override;
    void RemoveKeyObject(unsigned int index) override { keyObjects.remove(index); }
    RefPtr<ZvKey> FindKeyObject(unsigned int index) override { return keyObjects.value(index); }
    int KeyAt(const QPoint& point) override;
    ZVRect GetKeyRect(int index) override;

    // --- IZvTouchContext ---
    void Touch(int window, int type, const ZvTouchInfo& sample) override;

    // --- IZvUserDatabase ---
    int AddWord(const Str& word) override;
    QString GetUserDatabasePath() override;
    void ReloadUserDatabase() override;

    // --- IZvChoiceContext ---
    void SelectChoiceItem(int id) override;
    void LongPressChoiceItem(int) override {}
    void SelectPreEditWord(int) override {}
    void ReservedChoice(int) override {}

    // --- IZvEditorContext ---
    void RefreshInput() override;
    void ResetInput() override;
    void CommitInput() override;
    void SetEditorFlag() override;
    void SyncKeyboardTypeWithEditor() override;
    void OnEditorUpdate() override;
    void OnEditorActivate() override;
    void GetSelection(ZvTextRange& range) override;

    // What tests and tools read of the facade.
    int GetKeyboardObserverCount() const { return keyboardObservers.size(); }
    int GetKeyObjectCount() const { return keyObjects.size(); }

private:
    // The input locale as (language, country), or more parts for a name with several "_";
    // empty when the context names none.
    QStringList InputLocale();
    // Calls the operation on a copy of the observer list, first registered first.
    template <class Call>
    void TellObservers(Call call);

    QList<IZvKeyboardObserver*> keyboardObservers;
    ZvEngineContextRef context;
    ZvLangRef languages;
    ZvFaceRef<IZvResource> resource;
    QHash<unsigned int, RefPtr<ZvKey>> keyObjects;
    int8_t gridLines = 0;
    int orientation = -1;
    bool started = false;
};
