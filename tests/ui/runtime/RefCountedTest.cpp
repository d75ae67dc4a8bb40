#include <gtest/gtest.h>

#include "ui/runtime/RefCounted.h"

namespace {

// Counts its deaths, so that a test sees when and how often it was deleted.
class Probe : public RefCounted {
public:
    explicit Probe(int* deaths) : deaths(deaths) {}
    Probe(const Probe& other) = default;
    ~Probe() override { ++*deaths; }

    RefPtr<Probe> child;

private:
    int* deaths;
};

TEST(RefPtrTest, TheLastReleaseDeletesInsideTheCall) {
    int deaths = 0;
    RefPtr<Probe> first = new Probe(&deaths);
    RefPtr<Probe> second = first;
    first.Release();
    EXPECT_EQ(deaths, 0);
    EXPECT_FALSE(first);
    second.Release();
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(second);
    second.Release();  // null: nothing
    EXPECT_EQ(deaths, 1);

    // An assignment drops the old object inside the assignment.
    RefPtr<Probe> held = new Probe(&deaths);
    held = new Probe(&deaths);
    EXPECT_EQ(deaths, 2);
    held = nullptr;
    EXPECT_EQ(deaths, 3);
}

TEST(RefPtrTest, AssigningTheSameObjectKeepsItsCount) {
    int deaths = 0;
    RefPtr<Probe> held = new Probe(&deaths);
    RefPtr<Probe> other = held;
    const RefPtr<Probe>& self = held;
    held = self;
    held = other;
    held = held.Get();
    EXPECT_EQ(deaths, 0);
    other.Release();
    EXPECT_EQ(deaths, 0);
    held.Release();  // the count is back at one reference
    EXPECT_EQ(deaths, 1);
}

TEST(RefPtrTest, PointersMadeFromOnePlainPointerShareOneCount) {
    int deaths = 0;
    Probe* plain = new Probe(&deaths);
    RefPtr<Probe> first(plain);
    RefPtr<Probe> second(plain);
    first.Release();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(second.Get(), plain);
    second.Release();
    EXPECT_EQ(deaths, 1);
}

TEST(RefPtrTest, AnObjectNeverHeldIsNeverDeleted) {
    int deaths = 0;
    {
        Probe onStack(&deaths);
        RefPtr<Probe> nothing;
        nothing.Release();
    }
    EXPECT_EQ(deaths, 1);  // by its scope only

    // A copy of a held object is a new object with a count of its own.
    RefPtr<Probe> held = new Probe(&deaths);
    RefPtr<Probe> copy = new Probe(*held);
    copy.Release();
    EXPECT_EQ(deaths, 2);
    held.Release();
    EXPECT_EQ(deaths, 3);
}

// The old object's child is counted before the old object goes, so taking it over keeps it.
TEST(RefPtrTest, AssigningWhatOnlyTheOldObjectHoldsKeepsIt) {
    int deaths = 0;
    RefPtr<Probe> held = new Probe(&deaths);
    held->child = new Probe(&deaths);
    Probe* child = held->child.Get();
    held = held->child;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(held.Get(), child);
    held.Release();
    EXPECT_EQ(deaths, 2);
}

TEST(RefPtrTest, APointerToTheBaseSharesTheCount) {
    int deaths = 0;
    RefPtr<Probe> derived = new Probe(&deaths);
    RefPtr<RefCounted> base = derived;
    derived.Release();
    EXPECT_EQ(deaths, 0);
    base.Release();
    EXPECT_EQ(deaths, 1);
}

// --- interfaces ---

class IZvAnswer : public IRefCounted {
public:
    virtual int Answer() = 0;
};
using AnswerPtr = RefPtr<IZvAnswer, PointeeTraits<IRefCounted>>;

// The counted base first, as the application context lists it.
class CountFirst : public RefCounted, public IZvAnswer {
public:
    explicit CountFirst(int* deaths) : deaths(deaths) {}
    ~CountFirst() override { ++*deaths; }
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }
    int Answer() override { return 1; }

private:
    int* deaths;
};

// The interface first, as the font loader lists it.
class InterfaceFirst : public IZvAnswer, public RefCounted {
public:
    explicit InterfaceFirst(int* deaths) : deaths(deaths) {}
    ~InterfaceFirst() override { ++*deaths; }
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }
    int Answer() override { return 2; }

private:
    int* deaths;
};

template <class Object>
void ExpectOneCount(const char* name, int answer) {
    SCOPED_TRACE(name);
    for (const bool interfaceLast : {false, true}) {
        SCOPED_TRACE(interfaceLast ? "interface released last" : "class released last");
        int deaths = 0;
        RefPtr<Object> object = new Object(&deaths);
        AnswerPtr face(object.Get());
        EXPECT_EQ(face->Answer(), answer);
        if (interfaceLast) {
            object.Release();
            EXPECT_EQ(deaths, 0);
            face.Release();
        } else {
            face.Release();
            EXPECT_EQ(deaths, 0);
            object.Release();
        }
        EXPECT_EQ(deaths, 1);
    }
}

TEST(RefPtrTest, InterfaceAndClassPointersShareOneCount) {
    ExpectOneCount<CountFirst>("counted base first", 1);
    ExpectOneCount<InterfaceFirst>("interface first", 2);
}

}  // namespace
