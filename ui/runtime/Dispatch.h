#pragma once

#include <type_traits>
#include <utility>

#include "runtime/Str.h"
#include "ui/runtime/RefCounted.h"

// Bound calls: counted callables made from a function, an object and member function, or a
// counted object and member function, and binders that freeze arguments into them. A callable
// never changes after construction; it is made on one thread and invoked on another, never on two
// at once.

template <class R>
class DispatchArg0 : public RefCounted {
public:
    using Result = R;
    virtual R Invoke() = 0;
    // A new callable of the same kind; a binder's copy shares the inner callable.
    virtual RefPtr<DispatchArg0> Clone() const = 0;
};

template <class R, class A>
class DispatchArg1 : public RefCounted {
public:
    using Result = R;
    using Argument = A;
    virtual R Invoke(A a) = 0;
    virtual RefPtr<DispatchArg1> Clone() const = 0;
};

template <class R, class A1, class A2>
class DispatchArg2 : public RefCounted {
public:
    using Result = R;
    using First = A1;
    using Second = A2;
    virtual R Invoke(A1 a1, A2 a2) = 0;
    virtual RefPtr<DispatchArg2> Clone() const = 0;
};

// --- plain functions ---

template <class R>
class FuncDispatchArg0 : public DispatchArg0<R> {
public:
    using Function = R (*)();
    explicit FuncDispatchArg0(Function function) : function(function) {}
    R Invoke() override { return function(); }
    RefPtr<DispatchArg0<R>> Clone() const override { return new FuncDispatchArg0(function); }

private:
    Function function;
};

template <class R, class A>
class FuncDispatchArg1 : public DispatchArg1<R, A> {
public:
    using Function = R (*)(A);
    explicit FuncDispatchArg1(Function function) : function(function) {}
    R Invoke(A a) override { return function(std::forward<A>(a)); }
    RefPtr<DispatchArg1<R, A>> Clone() const override { return new FuncDispatchArg1(function); }

private:
    Function function;
};

template <class R, class A1, class A2>
class FuncDispatchArg2 : public DispatchArg2<R, A1, A2> {
public:
    using Function = R (*)(A1, A2);
    explicit FuncDispatchArg2(Function function) : function(function) {}
    R Invoke(A1 a1, A2 a2) override { return function(std::forward<A1>(a1), std::forward<A2>(a2)); }
    RefPtr<DispatchArg2<R, A1, A2>> Clone() const override {
        return new FuncDispatchArg2(function);
    }

private:
    Function function;
};

// --- member functions on a plain object pointer ---
//
// The object is not kept alive: it owns, directly or through its owner, whatever holds the call.

template <class C, class R>
class MemDispatchArg0 : public DispatchArg0<R> {
public:
    using Method = R (C::*)();
    MemDispatchArg0(C* object, Method method) : object(object), method(method) {}
    R Invoke() override { return (object->*method)(); }
    RefPtr<DispatchArg0<R>> Clone() const override { return new MemDispatchArg0(object, method); }

private:
    C* object;
    Method method;
};

template <class C, class R, class A>
class MemDispatchArg1 : public DispatchArg1<R, A> {
public:
    using Method = R (C::*)(A);
    MemDispatchArg1(C* object, Method method) : object(object), method(method) {}
    R Invoke(A a) override { return (object->*method)(std::forward<A>(a)); }
    RefPtr<DispatchArg1<R, A>> Clone() const override {
        return new MemDispatchArg1(object, method);
    }

private:
    C* object;
    Method method;
};

template <class C, class R, class A1, class A2>
class MemDispatchArg2 : public DispatchArg2<R, A1, A2> {
public:
    using Method = R (C::*)(A1, A2);
    MemDispatchArg2(C* object, Method method) : object(object), method(method) {}
    R Invoke(A1 a1, A2 a2) override {
        return (object->*method)(std::forward<A1>(a1), std::forward<A2>(a2));
    }
    RefPtr<DispatchArg2<R, A1, A2>> Clone() const override {
        return new MemDispatchArg2(object, method);
    }

private:
    C* object;
    Method method;
};

// --- member functions on a counted object ---
//
// The object lives until the call is released: for calls that may run after their maker let go.

template <class P, class R>
class RefPtrDispatchArg0 : public DispatchArg0<R> {
public:
    using Object = typename P::Element;
    using Method = R (Object::*)();
    RefPtrDispatchArg0(const P& object, Method method) : object(object), method(method) {}
    R Invoke() override { return (object.Get()->*method)(); }
    RefPtr<DispatchArg0<R>> Clone() const override {
        return new RefPtrDispatchArg0(object, method);
    }

private:
    P object;
    Method method;
};

template <class P, class R, class A>
class RefPtrDispatchArg1 : public DispatchArg1<R, A> {
public:
    using Object = typename P::Element;
    using Method = R (Object::*)(A);
    RefPtrDispatchArg1(const P& object, Method method) : object(object), method(method) {}
    R Invoke(A a) override { return (object.Get()->*method)(std::forward<A>(a)); }
    RefPtr<DispatchArg1<R, A>> Clone() const override {
        return new RefPtrDispatchArg1(object, method);
    }

private:
    P object;
    Method method;
};

// --- binders ---

// What a binder stores for a parameter type: its value type (a Str for Str const&, a QString for
// QString const&, a pointer unchanged and not owned). Keep makes the stored copy; Pass gives the
// value handed to the inner call.
template <class T>
struct BoundValue {
    static T Keep(const T& value) { return value; }
    static T& Pass(T& value) { return value; }
};

// Str counts are plain: the binder keeps a block of its own and hands each call a fresh one, so
// that no block it touches is shared and it may be released on either thread.
template <>
struct BoundValue<Str> {
    static Str Keep(const Str& value) { return Copy(value); }
    static Str Pass(const Str& value) { return Copy(value); }
    static Str Copy(const Str& value) {
        return Str(value.GetBufferPointer(), value.GetLength(), 0, (value.GetFlags() & 1) != 0);
    }
};

template <class A>
using BoundStorage = std::remove_cv_t<std::remove_reference_t<A>>;

// A one-argument call with its argument stored.
template <class D>
class BoundDispatchV : public DispatchArg0<typename D::Result> {
public:
    using R = typename D::Result;
    using Stored = BoundStorage<typename D::Argument>;

    BoundDispatchV(const RefPtr<D>& inner, const Stored& value)
        : inner(inner), value(BoundValue<Stored>::Keep(value)) {}
    R Invoke() override { return inner->Invoke(BoundValue<Stored>::Pass(value)); }
    RefPtr<DispatchArg0<R>> Clone() const override { return new BoundDispatchV(inner, value); }

private:
    RefPtr<D> inner;
    Stored value;
};

// A two-argument call with both arguments stored.
template <class D>
class BoundDispatchVV : public DispatchArg0<typename D::Result> {
public:
    using R = typename D::Result;
    using Stored1 = BoundStorage<typename D::First>;
    using Stored2 = BoundStorage<typename D::Second>;

    BoundDispatchVV(const RefPtr<D>& inner, const Stored1& first, const Stored2& second)
        : inner(inner),
          first(BoundValue<Stored1>::Keep(first)),
          second(BoundValue<Stored2>::Keep(second)) {}
    R Invoke() override {
        return inner->Invoke(BoundValue<Stored1>::Pass(first), BoundValue<Stored2>::Pass(second));
    }
    RefPtr<DispatchArg0<R>> Clone() const override {
        return new BoundDispatchVV(inner, first, second);
    }

private:
    RefPtr<D> inner;
    Stored1 first;
    Stored2 second;
};

// A two-argument call with its second argument stored: the caller's argument goes first.
template <class D>
class BoundDispatchSecondV : public DispatchArg1<typename D::Result, typename D::First> {
public:
    using R = typename D::Result;
    using A1 = typename D::First;
    using Stored2 = BoundStorage<typename D::Second>;

    BoundDispatchSecondV(const RefPtr<D>& inner, const Stored2& second)
        : inner(inner), second(BoundValue<Stored2>::Keep(second)) {}
    R Invoke(A1 a1) override {
        return inner->Invoke(std::forward<A1>(a1), BoundValue<Stored2>::Pass(second));
    }
    RefPtr<DispatchArg1<R, A1>> Clone() const override {
        return new BoundDispatchSecondV(inner, second);
    }

private:
    RefPtr<D> inner;
    Stored2 second;
};

// --- tasks ---

// Counted work for the message sink: Run on the sink's thread, or Cancel instead once the sink is
// shut down.
class Task : public RefCounted {
public:
    virtual void Run() = 0;
    virtual void Cancel() = 0;
};

// Runs a bound call; a cancelled one runs its cancel call, when it has one, and else nothing (so
// whatever the main call's stored pointer owns is not freed).
class DispatchTask : public Task {
public:
    explicit DispatchTask(const RefPtr<DispatchArg0<void>>& main,
                          const RefPtr<DispatchArg0<void>>& cancel = nullptr)
        : main(main), cancel(cancel) {}

    void Run() override {
        if (main) {
            main->Invoke();
        }
    }
    void Cancel() override {
        if (cancel) {
            cancel->Invoke();
        }
    }

private:
    // Released in reverse order: the cancel call, then the main call.
    RefPtr<DispatchArg0<void>> main;
    RefPtr<DispatchArg0<void>> cancel;
};
