#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CPE {

class IDictLookup;
class ILog;

// The word ids before a text position, nearest first.
class IContextManager {
public:
    class IContext {
    public:
        virtual ~IContext() = default;
        virtual int GetCount() const = 0;
        // k = GetCount() - 1 is the word nearest the position, k = 0 the farthest id.
        virtual uint32_t GetWordId(int k) const = 0;
    };

    virtual ~IContextManager() = default;
    // At most maxWords blank-delimited tokens before the position, then id 2 when the scan
    // reached the start of the text first. A position beyond the text gives an empty context.
    virtual std::unique_ptr<IContext> GetContext(const std::wstring& text, int position,
                                                 int otherEnd, int maxWords) = 0;
    // Every word of the text.
    virtual std::unique_ptr<IContext> GetTextContext(const std::wstring& text) = 0;
    // Keeps the new paragraph text and cursor; when the change from the kept text is
    // significant, sets changed and hands the kept text over in oldText (left alone otherwise).
    virtual void UpdateContext(const std::wstring& text, int cursor, int otherEnd, bool* changed,
                               std::wstring* oldText) = 0;
    // The context before the kept cursor (an empty text before the first update).
    virtual std::unique_ptr<IContext> GetCurrentContext(int maxWords) = 0;
    // Whether the edit spans two or more words, or cleared the paragraph.
    virtual bool IsSignificantChange(const std::wstring& oldText, const std::wstring& newText) = 0;
};

class ContextItem : public IContextManager::IContext {
public:
    int GetCount() const override { return int(ids.size()); }
    uint32_t GetWordId(int k) const override;
    void Append(uint32_t id) { ids.push_back(id); }
    // Oldest first, as the model trains on them.
    std::vector<uint32_t> OldestFirst() const { return {ids.rbegin(), ids.rend()}; }

private:
    std::vector<uint32_t> ids;  // nearest first
};

class ContextManager : public IContextManager {
public:
    ContextManager(IDictLookup* lookup, ILog* log) : lookup(lookup), log(log) {}

    std::unique_ptr<IContext> GetContext(const std::wstring& text, int position, int otherEnd,
                                         int maxWords) override;
    std::unique_ptr<IContext> GetTextContext(const std::wstring& text) override;
    void UpdateContext(const std::wstring& text, int cursor, int otherEnd, bool* changed,
                       std::wstring* oldText) override;
    std::unique_ptr<IContext> GetCurrentContext(int maxWords) override;
    bool IsSignificantChange(const std::wstring& oldText, const std::wstring& newText) override;

    // Word characters: letters, digits and a few marks ('.' among them); the rest separate.
    static bool IsWordChar(wchar_t c);

private:
    void AddToken(ContextItem& item, const std::wstring& text, int start, int end);

    IDictLookup* lookup;
    ILog* log;
    bool hasText = false;  // before the first update the kept text counts as empty
    std::wstring text;
    int cursor = 0;
    int otherEnd = 0;  // kept, not read
};

}  // namespace CPE
