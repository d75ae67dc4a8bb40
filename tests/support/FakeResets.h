#pragma once

// The link-time fakes of a test binary each register how they return to their defaults, so that
// one reset restores every fake the binary links, whichever they are.
namespace zorvo::test {

// When a fake's reset runs among the others: fakes whose state refers to another fake's go first
// (the services that write files before the folders are made anew).
enum class ResetOrder { kServices = 0, kBridge = 1 };

// Registers a reset; call it from a static initializer of the fake.
void AddFakeReset(ResetOrder order, void (*reset)());
// Runs every registered reset, services first.
void ResetFakes();

}  // namespace zorvo::test

// Restores the defaults of every fake linked into the binary around a test.
class FakeBridgeScope {
public:
    FakeBridgeScope() { zorvo::test::ResetFakes(); }
    ~FakeBridgeScope() { zorvo::test::ResetFakes(); }
    FakeBridgeScope(const FakeBridgeScope&) = delete;
    FakeBridgeScope& operator=(const FakeBridgeScope&) = delete;
};
