/*
 * Tests the call objects that carry a function or method, its stored arguments and any object it
 * needs until the call is made. A binder holds an inner call and some arguments, and its Invoke
 * passes them on; Clone gives a second binder over the same inner call. The tests follow reference
 * counts and deletions, because a call may outlive the code that made it. The last part wraps
 * calls in tasks, where Run and Cancel lead to different calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/Str.h"
#include "ui/runtime/Dispatch.h"

namespace {

// What a called function saw of a text: its characters and whether its block was its own.
struct SeenText {
    std::wstring text;
    const wchar_t* buffer;
    int32_t refs;
};

class TextRecorder {
public:
    void Take(const Str& text) {
        // The characters are copied, but the buffer is kept as a bare address, meant for comparing
        // and not for reading. The count is the one at the moment of the call.
        seen.push_back({text.GetBufferPointer(), text.GetBufferPointer(), text.GetHeader()->refs});
    }
    std::vector<SeenText> seen;
};
using TakeText = MemDispatchArg1<TextRecorder, void, const Str&>;

TEST(BoundDispatchTest, AStoredTextIsACopyOfItsOwn) {
    TextRecorder recorder;
    Str text(L"typed");
    const Str alias = text;  // the caller's block is shared
    RefPtr<DispatchArg0<void>> call =
        new BoundDispatchV<TakeText>(new TakeText(&recorder, &TextRecorder::Take), text);
    EXPECT_EQ(text.GetHeader()->refs, 2);  // the binder took no reference to it
    // The caller's text changes after it was bound, and the clone is made later still. Both calls
    // must deliver "typed" all the same.
    text.SetAt(0, L'T');
    text.Append(L" later");
    RefPtr<DispatchArg0<void>> clone = call->Clone();
    call->Invoke();
    clone->Invoke();

    ASSERT_EQ(recorder.seen.size(), 2u);
    for (const SeenText& seen : recorder.seen) {
        EXPECT_EQ(seen.text, L"typed");
        EXPECT_EQ(seen.refs, 1);  // never shared, so it may die on either thread
        // The alias still holds the block the text had when it was bound, so that address can't
        // have been reused and a different one proves a real copy.
        EXPECT_NE(seen.buffer, alias.GetBufferPointer());
    }
}

// Counts the calls it receives; every clone is a new object.
class CountingCall : public DispatchArg1<void, int> {
public:
    explicit CountingCall(int* deaths) : deaths(deaths) {}
    ~CountingCall() override { ++*deaths; }
    void Invoke(int value) override { values.push_back(value); }
    // A clone starts with no values. If the binder cloned its inner call, the two invocations
    // would not end up in one list.
    RefPtr<DispatchArg1<void, int>> Clone() const override { return new CountingCall(deaths); }
    std::vector<int> values;

private:
    int* deaths;
};

TEST(BoundDispatchTest, ClonesShareTheInnerCall) {
    int deaths = 0;
    RefPtr<CountingCall> inner = new CountingCall(&deaths);
    RefPtr<DispatchArg0<void>> bound = new BoundDispatchV<CountingCall>(inner, 7);
    RefPtr<DispatchArg0<void>> clone = bound->Clone();
    bound->Invoke();
    clone->Invoke();
    EXPECT_EQ(inner->values, (std::vector<int>{7, 7}));

    // A bare pointer, valid only while a binder holds the call. It is last read before the clone
    // is released.
    CountingCall* shared = inner.Get();
    inner.Release();
    bound.Release();
    EXPECT_EQ(deaths, 0);  // the clone still holds it
    clone->Invoke();
    EXPECT_EQ(shared->values.size(), 3u);
    clone.Release();
    EXPECT_EQ(deaths, 1);
}

// TakePair is a plain function with no object to record in, so the list is global and the test
// clears it first.
std::vector<std::pair<int, int>> pairs;
void TakePair(int first, int second) {
    pairs.emplace_back(first, second);
}

TEST(BoundDispatchTest, StoredValuesGoInTheirPlaces) {
    pairs.clear();
    using Pair = FuncDispatchArg2<void, int, int>;
    const RefPtr<Pair> inner = new Pair(&TakePair);
    // This binder stores the last argument and leaves the first to Invoke: Invoke(1) arrives as 1,
    // 2 and the clone's Invoke(3) as 3, 2. The one below stores both, so 4, 5 arrives with nothing
    // passed.
    RefPtr<DispatchArg1<void, int>> second = new BoundDispatchSecondV<Pair>(inner, 2);
    second->Invoke(1);
    second->Clone()->Invoke(3);
    RefPtr<DispatchArg0<void>> both = new BoundDispatchVV<Pair>(inner, 4, 5);
    both->Invoke();
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{1, 2}, {3, 2}, {4, 5}}));
}

class Owner : public RefCounted {
public:
    explicit Owner(int* deaths) : deaths(deaths) {}
    ~Owner() override { ++*deaths; }
    void Poke() { ++pokes; }
    int pokes = 0;

private:
    int* deaths;
};

TEST(RefPtrDispatchTest, TheCallKeepsItsObjectUntilItIsReleased) {
    int deaths = 0;
    RefPtr<Owner> owner = new Owner(&deaths);
    Owner* plain = owner.Get();
    using Poke = RefPtrDispatchArg0<RefPtr<Owner>, void>;
    RefPtr<DispatchArg0<void>> call = new Poke(owner, &Owner::Poke);
    RefPtr<DispatchArg0<void>> clone = call->Clone();
    // From here only the two calls hold the owner, each by a reference of its own. Releasing one
    // leaves it alive, and releasing the other deletes it.
    owner.Release();
    call->Invoke();
    clone->Invoke();
    EXPECT_EQ(plain->pokes, 2);
    call.Release();
    EXPECT_EQ(deaths, 0);
    clone.Release();
    EXPECT_EQ(deaths, 1);
}

// --- tasks ---

int mainCalls = 0;
int cancelCalls = 0;
void CountMain() {
    ++mainCalls;
}
void CountCancel() {
    ++cancelCalls;
}

TEST(DispatchTaskTest, RunAndCancelCallTheirOwnCalls) {
    const RefPtr<DispatchArg0<void>> main = new FuncDispatchArg0<void>(&CountMain);
    const RefPtr<DispatchArg0<void>> cancel = new FuncDispatchArg0<void>(&CountCancel);
    // A task makes at most one of its two calls. Cancelling never falls back to the main call,
    // even when there is no cancel call to make.
    const struct {
        const char* name;
        bool withCancelCall;
        bool cancelled;
        int mainCalls;
        int cancelCalls;
    } rows[] = {
        {"run", true, false, 1, 0},
        {"cancelled with a cancel call", true, true, 0, 1},
        {"cancelled without a cancel call", false, true, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The counters are global because the counted functions are plain ones, so each row has to
        // reset them.
        mainCalls = cancelCalls = 0;
        RefPtr<Task> task = new DispatchTask(main, row.withCancelCall ? cancel : nullptr);
        if (row.cancelled) {
            task->Cancel();
        } else {
            task->Run();
        }
        EXPECT_EQ(mainCalls, row.mainCalls);
        EXPECT_EQ(cancelCalls, row.cancelCalls);
    }
}

// A cancelled call's stored record stays with whoever made it: the binder frees nothing.
struct Record {
    int value;
};
int recordsTaken = 0;
// The called function takes ownership and deletes the record, so the record's fate depends on
// whether the call was made.
void TakeRecord(Record* record) {
    recordsTaken += record->value;
    delete record;
}

TEST(DispatchTaskTest, ACancelledCallLeavesItsRecordAlone) {
    recordsTaken = 0;
    using Take = FuncDispatchArg1<void, Record*>;
    auto* record = new Record{5};
    {
        // The block ends the task's life before the checks, so they cover the destruction of the
        // binder as well as Cancel.
        RefPtr<Task> task =
            new DispatchTask(new BoundDispatchV<Take>(new Take(&TakeRecord), record));
        task->Cancel();
    }
    EXPECT_EQ(recordsTaken, 0);
    EXPECT_EQ(record->value, 5);  // still alive
    delete record;
}

}  // namespace
