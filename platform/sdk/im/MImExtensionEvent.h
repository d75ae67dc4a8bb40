#pragma once

// An event outside the fixed request operations, handed to MAbstractInputMethod::imExtensionEvent.
class MImExtensionEvent {
public:
    enum Type { None = 0, Update = 1 };

    explicit MImExtensionEvent(Type type) : type_(type) {}
    virtual ~MImExtensionEvent() = default;
    Type type() const { return type_; }

private:
    Type type_;
};
